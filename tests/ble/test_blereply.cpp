// Data replies of a BLE device: the text lines the parameter dialog shows, the calibration table parts
// and the base station's peer list parts, decoded from literal blocks.
#include "ble/blereply.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zm;

namespace {
// Every widget value a reply sets, as "name=value"; unset widgets do not appear.
QStringList shown(const t_ble_reply_fields& f) {
    // Entries are appended in this fixed widget order, not in the order of the reply's fields, so
    // every expected list in the test rows follows this same order.
    QStringList out;
    // Each helper skips an unset optional, so a widget the reply leaves alone is absent, while one
    // set to an empty string still shows as "name=".
    auto text = [&out](const char* n, const std::optional<QString>& v) {
        if (v)
            out << QString("%1=%2").arg(n, *v);
    };
    auto num = [&out](const char* n, const std::optional<int>& v) {
        if (v)
            out << QString("%1=%2").arg(n).arg(*v);
    };
    // Booleans print as "on" or "off", so the expected lists read like checkbox states.
    auto check = [&out](const char* n, const std::optional<bool>& v) {
        if (v)
            out << QString("%1=%2").arg(n, *v ? "on" : "off");
    };
    text("le_dut_len", f.le_dut_len);
    text("le_freq_min", f.le_freq_min);
    text("le_freq_max", f.le_freq_max);
    text("le_level_min", f.le_level_min);
    text("le_level_max", f.le_level_max);
    check("cb_escort_emu", f.cb_escort_emu);
    text("lbl_empty_state", f.lbl_empty_state);
    text("lbl_full_state", f.lbl_full_state);
    num("sb_r_avg_rate", f.sb_r_avg_rate);
    num("cb_avg_mode", f.cb_avg_mode);
    text("le_temp_c", f.le_temp_c);
    num("cb_tc_method", f.cb_tc_method);
    text("le_escort_id", f.le_escort_id);
    text("lbl_uptime", f.lbl_uptime);
    text("lbl_fw_version", f.lbl_fw_version);
    text("lbl_hw_version", f.lbl_hw_version);
    text("lbl_cur_level", f.lbl_cur_level);
    text("lbl_cur_period", f.lbl_cur_period);
    text("lbl_cur_freq", f.lbl_cur_freq);
    text("lbl_cur_temp", f.lbl_cur_temp);
    text("lbl_cur_battery", f.lbl_cur_battery);
    text("le_ble_base_rs485_port_speed", f.le_ble_base_rs485_port_speed);
    text("le_ble_base_rs232_port_speed", f.le_ble_base_rs232_port_speed);
    check("cb_use_rs232", f.cb_use_rs232);
    return out;
}

// Builds a data block as the adapter delivers it: the two bytes aa bb, one type byte at offset 2,
// then the body. Data of only two bytes has no type byte and is classed Short in
// reply_form_and_text.
QByteArray block(int type, const QByteArray& body) {
    return QByteArray::fromHex("aabb") + char(type) + body;
}

// The pointer is valid only while the array lives. With a temporary, as in u8(block(3, body)), it
// lasts to the end of the full expression, which covers the decode call it is passed to.
const uint8_t* u8(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}
} // namespace

class BLEReplyTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the reply text, the device type passed to the parser, whether the key was
    // recognised, the widget values set, the log lines, and whether a short-reply notice is
    // expected.
    void text_replies_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("short_reply");
        const QStringList none;
        // This row and the next are consistent with bit 0 marking the empty level calibrated, bit
        // 1 the full level, and bit 2 adding the error log line. Here 5 = 4 + 1, and in the next
        // row 2 sets only the full level.
        QTest::newRow("PRMS, state bits 5")
            << "REPLY:PRMS,700,1000,20000,0,4095,1,5" << 0 << true
            << QStringList{"le_dut_len=700",
                           "le_freq_min=1000",
                           "le_freq_max=20000",
                           "le_level_min=0",
                           "le_level_max=4095",
                           "cb_escort_emu=on",
                           "lbl_empty_state=ДУТ ОТКАЛИБРОВАН на пустой уровень",
                           "lbl_full_state=ДУТ НЕ ОТКАЛИБРОВАН на полный уровень"}
            << QStringList{"Установлен флаг ошибки ДУТа"} << false;
        // "------PRMS" parses like "REPLY:PRMS", so the six characters before the key are not
        // checked. The non-numeric field "x" becomes 0, and type 2 accepts PRMS like type 0.
        QTest::newRow("PRMS, state bits 2, emulation 2 is off, junk is 0")
            << "------PRMS,x,1,2,3,4,2,2" << 2 << true
            << QStringList{"le_dut_len=0",
                           "le_freq_min=1",
                           "le_freq_max=2",
                           "le_level_min=3",
                           "le_level_max=4",
                           "cb_escort_emu=off",
                           "lbl_empty_state=ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень",
                           "lbl_full_state=ДУТ ОТКАЛИБРОВАН на полный уровень"}
            << none << false;
        // PRMS is refused for types 1 and 4. The text is still accepted (succeeded stays true),
        // but no field is set.
        QTest::newRow("PRMS from a sensor tag is not parsed")
            << "REPLY:PRMS,1,2,3,4,5,1,7" << 1 << false << none << none << false;
        QTest::newRow("PRMS from a tracker is not parsed")
            << "REPLY:PRMS,1,2,3,4,5,1,7" << 4 << false << none << none << false;
        // An out-of-range index does not stick to the last item: mode 5, with only two items,
        // falls back to item 0. The temperature value 735 passes through as text.
        QTest::newRow("PRM1: index 5 of two items selects item 0")
            << "REPLY:PRM1,12,5,735,2" << 0 << true
            << QStringList{"sb_r_avg_rate=12", "cb_avg_mode=0", "le_temp_c=735", "cb_tc_method=2"} << none
            << false;
        // For type 3, method 3 is one past the three items 0 to 2 and falls back to 0, as does the
        // negative mode -1. With type 0 in the previous row, method 2 was kept.
        QTest::newRow("PRM1: method 3 of three items, negative mode")
            << "REPLY:PRM1,0,-1,337,3" << 3 << true
            << QStringList{"sb_r_avg_rate=0", "cb_avg_mode=0", "le_temp_c=337", "cb_tc_method=0"} << none
            << false;
        // The firmware label joins fields 3 and 4 as text, so 2 and 15 give "2.15" and not a
        // rounded number. The hardware field, space included, is taken verbatim.
        QTest::newRow("TVER: version 2.15") << "REPLY:TVER,42,3600,2,15,HW 1.0a" << 0 << true
                                            << QStringList{"le_escort_id=42", "lbl_uptime=3600",
                                                           "lbl_fw_version=2.15", "lbl_hw_version=HW 1.0a"}
                                            << none << false;
        // TVER is refused for type 3 here and for type 4 in the next row.
        QTest::newRow("TVER from a base station is not parsed")
            << "REPLY:TVER,1,2,3,4,5" << 3 << false << none << none << false;
        QTest::newRow("TVER from a tracker is not parsed")
            << "REPLY:TVER,1,2,3,4,5" << 4 << false << none << none << false;
        // The temperature is divided by 100, and the result drops trailing zeros: 2150 gives
        // "21.5", not "21.50".
        QTest::newRow("CDAT: 2150 is 21.5")
            << "REPLY:CDAT,1500,640,15625,2150,87" << 0 << true
            << QStringList{"lbl_cur_level=1500", "lbl_cur_period=640", "lbl_cur_freq=15625",
                           "lbl_cur_temp=21.5", "lbl_cur_battery=87"}
            << none << false;
        // The sign survives the scaling (-305 gives -3.05). Non-numeric "a" and "b" and the empty
        // period field each become 0. Type 1 accepts CDAT.
        QTest::newRow("CDAT: -305 is -3.05, not a number is 0")
            << "REPLY:CDAT,a,,3,-305,b" << 1 << true
            << QStringList{"lbl_cur_level=0", "lbl_cur_period=0", "lbl_cur_freq=3", "lbl_cur_temp=-3.05",
                           "lbl_cur_battery=0"}
            << none << false;
        // SPED is parsed for a base station (type 3). The flag 1 ticks the RS-232 checkbox.
        QTest::newRow("SPED") << "REPLY:SPED,19200,9600,1" << 3 << true
                              << QStringList{"le_ble_base_rs485_port_speed=19200",
                                             "le_ble_base_rs232_port_speed=9600", "cb_use_rs232=on"}
                              << none << false;
        // A reply with fewer fields than expected still counts as parsed. Only the fields present
        // are set, and short_reply carries a notice.
        QTest::newRow("short PRMS: fields present only")
            << "REPLY:PRMS,700,1000" << 0 << true << QStringList{"le_dut_len=700", "le_freq_min=1000"} << none
            << true;
        // With the minor version missing, the firmware label is not set at all. The preceding
        // fields still are.
        QTest::newRow("TVER without minor version keeps the version label")
            << "REPLY:TVER,42,3600,2" << 0 << true << QStringList{"le_escort_id=42", "lbl_uptime=3600"}
            << none << true;
        // A bare key is recognised but sets nothing, and it is flagged short.
        QTest::newRow("key alone") << "REPLY:CDAT" << 0 << true << none << none << true;
        // An unknown key such as a write echo is neither an error nor parsed: succeeded stays true
        // and parsed is false.
        QTest::newRow("echo of a write is accepted unparsed")
            << "REPLY:CMIN,OK" << 0 << false << none << none << false;
        // Field 0 must be long enough to hold the prefix and the key. "PRMS" alone is too short
        // and is not parsed.
        QTest::newRow("field 0 shorter than 7: partial key")
            << "PRMS,1,2,3,4,5,1,5" << 0 << false << none << none << false;
        QTest::newRow("key is case-sensitive")
            << "REPLY:prms,1,2,3,4,5,1,5" << 0 << false << none << none << false;
        // Empty input is accepted unparsed rather than failed.
        QTest::newRow("empty text") << "" << 0 << false << none << none << false;
    }
    // Every row above succeeds with no message box. Error words are covered separately in
    // error_words_fail_the_reply.
    void text_replies() {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(bool, parsed);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, log);
        QFETCH(bool, short_reply);
        const t_ble_text_reply r = parse_ble_text_reply(text, type);
        QVERIFY(r.succeeded);
        QVERIFY(r.box_title.isEmpty());
        QCOMPARE(r.parsed, parsed);
        QCOMPARE(shown(r.fields), fields);
        QCOMPARE(r.log, log);
        // Only whether the short-reply text is empty is checked, not its wording.
        QCOMPARE(!r.short_reply.isEmpty(), short_reply);
    }

    // Each row pairs a reply holding an error word with the message box title and text the parser
    // must produce.
    void error_words_fail_the_reply_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("password") << "REPLY:PRMS,ERROR_PASSWORD"
                                  << "Ошибка пароля"
                                  << "Неправильный пароль. Проверьте пароли и попробуйте еще раз";
        // The error word fails the reply whatever the key, and extra fields after it do not
        // matter.
        QTest::newRow("permission, any key")
            << "REPLY:SMPW,ERROR_PESMISSION,1"
            << "Ошибка прав доступа"
            << "Ошибка прав доступа. Проверьте мастер-пароль и попробуйте еще раз";
    }
    void error_words_fail_the_reply() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Device type 0 is used throughout, because the error check does not depend on a
        // recognised key.
        const t_ble_text_reply r = parse_ble_text_reply(text, 0);
        QVERIFY(!r.succeeded);
        QCOMPARE(r.box_title, title);
        QCOMPARE(r.box_text, message);
        // A failed reply sets no widget, even for a key that would otherwise be parsed.
        QVERIFY(shown(r.fields).isEmpty());
        // Only the exact word counts.
        QVERIFY(parse_ble_text_reply("REPLY:PRMS,ERROR_PASSWORDX", 0).succeeded);
        // Matching is case-sensitive.
        QVERIFY(parse_ble_text_reply("REPLY:PRMS,error_password", 0).succeeded);
        // The word counts only as the first field after the key. In a later position it is
        // ordinary data.
        QVERIFY(parse_ble_text_reply("REPLY:PRMS,1,ERROR_PASSWORD", 0).succeeded);
    }

    // Each row gives a raw block, the form expected from ble_reply_form, and, for the Text form,
    // the text extracted.
    void reply_form_and_text_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("text");
        QTest::newRow("two bytes: no type") << QByteArray::fromHex("0102") << int(BleReplyForm::Short) << "";
        // Types 2 and 3 are calibration-table parts. The rows pin 16 and 31 as the ends of the
        // peer-part range.
        QTest::newRow("type 2") << block(2, {}) << int(BleReplyForm::CtPart) << "";
        QTest::newRow("type 3") << block(3, {}) << int(BleReplyForm::CtPart) << "";
        QTest::newRow("type 16") << block(16, {}) << int(BleReplyForm::PeerPart) << "";
        QTest::newRow("type 31") << block(31, {}) << int(BleReplyForm::PeerPart) << "";
        // Type 32 is text, and the text ends at the first NUL, so "ab\0cd" yields "ab".
        QTest::newRow("type 32 is text")
            << block(32, QByteArray("ab\0cd", 5)) << int(BleReplyForm::Text) << "ab";
        // Type 1 is also text. Without a NUL, everything after the three header bytes is taken.
        QTest::newRow("text without NUL stops at the block's end")
            << block(1, "REPLY:TVER,1") << int(BleReplyForm::Text) << "REPLY:TVER,1";
    }
    void reply_form_and_text() {
        QFETCH(QByteArray, data);
        QFETCH(int, form);
        QFETCH(QString, text);
        // The enum is compared as int so that the data column can hold a plain int.
        QCOMPARE(int(ble_reply_form(u8(data), data.size())), form);
        if (form == int(BleReplyForm::Text))
            QCOMPARE(ble_reply_text(u8(data), data.size()), text);
    }

    // Each slot is four bytes, read as a 16-bit little-endian reading followed by a 16-bit volume.
    // So b0 04 gives 0x04b0 = 1200 and 23 00 gives 35.
    void calibration_parts() {
        // Second half of the table (type 3): first slot empty, then 1200 -> 35 l, then the rest empty.
        QByteArray body = QByteArray::fromHex("ffff0000"
                                              "b0042300");
        // Slots 2 to 13 are all ones, so the body holds 14 slots of 4 bytes, 56 bytes in all.
        for (int i = 2; i < 14; ++i)
            body += QByteArray::fromHex("ffffffff");
        t_ble_ct_part part;
        QString error;
        // 59 is the 3 header bytes plus 14 slots of 4 bytes. Type 3 is taken as part 2.
        QVERIFY(decode_ble_ct_part(u8(block(3, body)), 59, &part, &error));
        QCOMPARE(part.part, 2);
        QCOMPARE(part.title(), QString("Калибровочная таблица, часть 2"));
        QCOMPARE(part.points.size(), 14);
        // A reading of 0xffff with volume 0 counts as an empty point.
        QVERIFY(part.points[0].empty());
        // Part 2 numbers its points from 14, so slot k gets index 14 + k, and the last slot, 13,
        // gets 27.
        QCOMPARE(part.points[0].index, 14);
        QCOMPARE(part.points[1].index, 15);
        QCOMPARE(int(part.points[1].reading), 1200);
        QCOMPARE(int(part.points[1].volume), 35);
        QCOMPARE(ble_ct_point_log(part.points[1]), QString("freq: 1200; level: 35"));
        // The log prints the raw values even for an all-ones slot.
        QCOMPARE(ble_ct_point_log(part.points[13]), QString("freq: 65535; level: 65535"));
        QCOMPARE(part.points[13].index, 27);

        // The first half (type 2) starts at index 0 even with an empty first slot: it clears the table.
        QVERIFY(decode_ble_ct_part(u8(block(2, body)), 59, &part, &error));
        QCOMPARE(part.part, 1);
        QCOMPARE(part.points[0].index, 0);
        QVERIFY(part.points[0].empty());

        // One byte short: nothing decoded, a reason given, the output untouched.
        t_ble_ct_part untouched;
        // At 58 bytes the last slot is incomplete, so the whole part is rejected. The error text
        // names the length received, and the output object keeps its empty state.
        QVERIFY(!decode_ble_ct_part(u8(block(2, body)), 58, &untouched, &error));
        QVERIFY(error.contains("58"));
        QVERIFY(untouched.points.isEmpty());
    }

    // Reading the 28 bytes against the checks below: 11..66 is the MAC, 34 12 is upd 0x1234, 01 is
    // bound, 07 is the address, e8 03 is 1000, 10 27 is 10000, 7b ff is -133, and 50 is 80.
    void peer_parts() {
        // Even part 2 (type 18): a fuel sensor peer and a free slot.
        const QByteArray fuel = QByteArray::fromHex("112233445566"
                                                    "c4"
                                                    "3412"
                                                    "5600"
                                                    "00"
                                                    "01"
                                                    "07"
                                                    "0000"
                                                    "e803"
                                                    "1027"
                                                    "7bff"
                                                    "50"
                                                    "0000000000");
        // Each peer record is 28 bytes, so a part of two records is 3 + 56 = 59 bytes.
        QCOMPARE(fuel.size(), 28);
        // A MAC of all ff bytes marks a free slot, whatever follows.
        const QByteArray free_slot = QByteArray(6, '\xff') + QByteArray(22, '\0');
        t_ble_peer_part part;
        QString error;
        const QByteArray data = block(18, fuel + free_slot);
        QVERIFY(decode_ble_peer_part(u8(data), data.size(), &part, &error));
        // Type 18 is part 2, and being even it is decoded. Its first entry gets index 2 and the
        // second index 3.
        QCOMPARE(part.part, 2);
        QVERIFY(!part.odd);
        QCOMPARE(part.log(), QString("Данные датчиков. Часть 2"));
        QCOMPARE(part.entries.size(), 2);
        const t_ble_peer_entry& e = part.entries[0];
        QCOMPARE(e.index, 2);
        QVERIFY(!e.empty);
        QCOMPARE(e.index_log(), QString("Получены данные датчиков. индекс: 2"));
        // In the log, rssi -60 is the byte c4 read as signed (196 - 256). update_time 5640756 is
        // 0x00561234, the four bytes 34 12 56 00 read little-endian, while rec.upd below holds
        // only 0x1234.
        QCOMPARE(e.record_log(),
                 QString("MAC: 66:55:44:33:22:11; rssi: -60; update_time: 5640756; binding: 7"));
        // The MAC text lists the bytes in reverse of their order in the record.
        QCOMPARE(e.rec.mac_text, QString("66:55:44:33:22:11"));
        QCOMPARE(e.rec.type_name, QString("ЗМД"));
        QCOMPARE(int(e.rec.upd), 0x1234);
        QCOMPARE(int(e.rec.bound), 1);
        QCOMPARE(int(e.rec.bound_address), 7);
        QCOMPARE(int(e.rec.lvl), 1000);
        QCOMPARE(int(e.rec.freq), 10000);
        // The bytes 7b ff read as a signed 16-bit value 0xff7b give -133.
        QCOMPARE(int(e.rec.tmp), -133);
        QCOMPARE(int(e.rec.battery), 80);
        QCOMPARE(part.entries[1].index, 3);
        QVERIFY(part.entries[1].empty);

        // A record cut short: nothing decoded.
        t_ble_peer_part untouched;
        // One byte short, the second record is cut, so the whole part fails and no entry is kept.
        QVERIFY(!decode_ble_peer_part(u8(data), data.size() - 1, &untouched, &error));
        QVERIFY(untouched.entries.isEmpty());
        QVERIFY(!error.isEmpty());

        // Odd part 17: skipped whatever it holds, even when short.
        QVERIFY(decode_ble_peer_part(u8(block(17, {})), 3, &part, &error));
        QVERIFY(part.odd);
        QCOMPARE(part.part, 1);
        QVERIFY(part.entries.isEmpty());
        QCOMPARE(part.log(), QString("Пропускаем нечетный индекс 1"));
    }
};
ZM_TEST(BLEReplyTest)
#include "test_blereply.moc"
