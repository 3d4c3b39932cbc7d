// The base station's RS485 frames and its peer record, byte for byte.
#include "blebase/blebaseprotocol.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zm;

namespace {
// Peer 0 of 3: MAC 11 22 33 44 55 66, RSSI -60, bound to 7, upd 0x1234, type 0, level 1000,
// frequency 10000, temperature FE FF (-2), battery 55, CRC 47.
const QByteArray kPeer = QByteArray::fromHex("3e01f80003112233445566c40107341200e8031027feff3747");

// Views a byte array's bytes as the unsigned pointer the decoders take. The pointer is valid only
// while the array lives unchanged.
const uint8_t* u8(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}
} // namespace

class BLEBaseProtocolTest : public QObject {
    Q_OBJECT
  private slots:
    // A peer request is five bytes: 31, address 00, command F8, the peer index, then a check byte.
    // That is why the last byte differs for each index.
    void peer_requests_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("0") << 0 << QByteArray::fromHex("3100f80028");
        QTest::newRow("1") << 1 << QByteArray::fromHex("3100f80176");
        QTest::newRow("2") << 2 << QByteArray::fromHex("3100f80294");
        QTest::newRow("5") << 5 << QByteArray::fromHex("3100f80517");
    }
    void peer_requests() {
        QFETCH(int, index);
        QFETCH(QByteArray, frame);
        QCOMPARE(build_base_peer_request(uint8_t(index)), frame);
    }

    // A bind or unbind frame is 48 bytes. It holds 31 00 F0, nine zero bytes, the parameter at
    // byte 12 (04 bind, 05 unbind), 07 and 01 at bytes 13 and 14, the MAC as given at 15..20 and
    // the address at 21. Then come 25 zero bytes and a check byte at 47: 3 + 9 + 10 + 25 + 1 = 48.
    void bind_and_unbind_frames_data() {
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("bind to 7") << int(BASE_PARAM_BIND) << 7
                                   << QByteArray::fromHex("3100f0") + QByteArray(9, '\0') +
                                          QByteArray::fromHex("04070111223344556607") + QByteArray(25, '\0') +
                                          QByteArray::fromHex("1a");
        QTest::newRow("unbind from 9") << int(BASE_PARAM_UNBIND) << 9
                                       << QByteArray::fromHex("3100f0") + QByteArray(9, '\0') +
                                              QByteArray::fromHex("05070111223344556609") +
                                              QByteArray(25, '\0') + QByteArray::fromHex("a2");
    }
    void bind_and_unbind_frames() {
        QFETCH(int, param);
        QFETCH(int, address);
        QFETCH(QByteArray, frame);
        // Checks the expected data itself, so a mistyped row fails here rather than as a hex
        // mismatch.
        QCOMPARE(frame.size(), 48);
        QCOMPARE(
            build_base_bind(uint8_t(param), QByteArray::fromHex("112233445566"), uint8_t(address)).toHex(),
            frame.toHex());
    }

    // A MAC of five bytes, or of none, gives an empty frame rather than a short or padded one.
    void bind_needs_six_mac_bytes() {
        QVERIFY(build_base_bind(BASE_PARAM_BIND, QByteArray::fromHex("1122334455"), 1).isEmpty());
        QVERIFY(build_base_bind(BASE_PARAM_BIND, QByteArray(), 1).isEmpty());
    }

    // Expected reply length by command byte. A command not listed, such as 07, gets 4.
    void reply_lengths_data() {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("len");
        QTest::newRow("param") << 0xF0 << 48;
        QTest::newRow("read data") << 0x06 << 9;
        QTest::newRow("F7") << 0xF7 << 17;
        QTest::newRow("peer: 25, not the sensors' 5") << 0xF8 << 25;
        QTest::newRow("other") << 0x07 << 4;
    }
    void reply_lengths() {
        QFETCH(int, cmd);
        QFETCH(int, len);
        QCOMPARE(base_reply_len(uint8_t(cmd)), len);
    }

    // kPeer decodes field by field: byte 11, C4, is -60; bytes 14-15, 34 12, are little-endian
    // 0x1234 = 4660; E8 03 is 1000, 10 27 is 10000, FE FF is -2 and 37 is 55.
    void peer_reply() {
        const auto f = decode_base_peer_frame(u8(kPeer), kPeer.size());
        QVERIFY(f);
        QCOMPARE(int(f->idx), 0);
        QCOMPARE(int(f->count), 3);
        const t_ble_base_data_rec& r = f->rec;
        QCOMPARE(r.mac, QByteArray::fromHex("112233445566"));
        // mac_text and name both reverse the received bytes. The log line below prints upd in
        // decimal, 4660.
        QCOMPARE(r.mac_text, QString("66:55:44:33:22:11"));
        QCOMPARE(r.name, QString("BLE_BASE_665544332211"));
        QVERIFY(r.type_name.isEmpty());
        QCOMPARE(int(r.rssi), -60);
        QCOMPARE(int(r.bound), 1);
        QCOMPARE(int(r.bound_address), 7);
        QCOMPARE(int(r.upd), 0x1234);
        QCOMPARE(int(r.type), 0);
        QCOMPARE(int(r.lvl), 1000);
        QCOMPARE(int(r.freq), 10000);
        QCOMPARE(int(r.tmp), -2);
        QCOMPARE(int(r.battery), 55);
        // The log shows the MAC as received, the opposite of the table.
        QCOMPARE(base_peer_log_line(*f), QString("idx: 0/3; mac: 11:22:33:44:55:66; rssi: -60; upd: 4660; "
                                                 "type: 0; lvl: 1000; freq: 10000; tmp: -2; battery: 55"));
    }

    // Each of these is refused: a 24-byte buffer, a command byte other than F8, a null pointer,
    // and a 25-byte peer frame offered as a bind reply.
    void short_or_foreign_replies_are_refused() {
        QVERIFY(!decode_base_peer_frame(u8(kPeer), 24));
        QVERIFY(!t_ble_base_data_rec::from_peer_frame(u8(kPeer), 24));
        QByteArray other = kPeer;
        other[2] = char(0xF0);
        QVERIFY(!decode_base_peer_frame(u8(other), other.size()));
        QVERIFY(!decode_base_peer_frame(nullptr, 25));
        QVERIFY(!decode_base_bind_reply(u8(kPeer), kPeer.size()));
    }

    // A default record already has a zero MAC, with its text and name built from it, and zero
    // readings.
    void empty_record() {
        const t_ble_base_data_rec r;
        QCOMPARE(r.mac, QByteArray(6, '\0'));
        QCOMPARE(r.mac_text, QString("00:00:00:00:00:00"));
        QCOMPARE(r.name, QString("BLE_BASE_000000000000"));
        QCOMPARE(int(r.lvl) + int(r.freq) + int(r.tmp) + int(r.battery) + int(r.rssi) + int(r.bound), 0);
    }

    // The BLE-side record: fields by sensor type.
    void ble_side_records_data() {
        // A 28-byte record from the BLE side: MAC at 0..5, signed RSSI at 6 (B0 is -80),
        // little-endian upd at 7..8, type at 11, bound flag at 12 and address at 13. Where the
        // readings sit depends on the type.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("type_name");
        // Type 0 reads level at 16..17, frequency at 18..19, temperature at 20..21 and battery at
        // 22: E8 03 is 1000, 10 27 is 10000, 7B FF is -133 and 50 is 80.
        QTest::addColumn<QList<int>>("values"); // rssi, upd, type, bound, address, lvl, freq, tmp, battery
        //                              mac           rssi upd  9-10 type bnd adr 14-15 16..27
        QTest::newRow("fuel sensor") << QByteArray::fromHex("a1a2a3a4a5a6"
                                                            "b0"
                                                            "0a00"
                                                            "ffff"
                                                            "00"
                                                            "01"
                                                            "05"
                                                            "ffff"
                                                            "e803"
                                                            "1027"
                                                            "7bff"
                                                            "50"
                                                            "0000000000")
                                     << "ЗМД" << QList<int>{-80, 10, 0, 1, 5, 1000, 10000, -133, 80};
        // Type 2 reads level at 17..18 (64 00 is 100), battery at 19 (5A is 90), temperature as
        // one signed byte at 20, and frequency at 22..23 (30 75 is 30000).
        QTest::newRow("ESCORT: byte 20 = F6 is -10")
            << QByteArray::fromHex("a1a2a3a4a5a6"
                                   "b0"
                                   "0a00"
                                   "0000"
                                   "02"
                                   "00"
                                   "00"
                                   "0000"
                                   "00"
                                   "6400"
                                   "5a"
                                   "f6"
                                   "00"
                                   "3075"
                                   "0000"
                                   "0000")
            << "ЭСКОРТ" << QList<int>{-80, 10, 2, 0, 0, 100, 30000, -10, 90};
        // Type 7 gets no name and no readings. Its level, frequency, temperature and battery bytes
        // match the fuel row's, yet all decode as 0, while RSSI 05 gives 5 and address FE gives
        // 254.
        QTest::newRow("unknown type: readings stay 0") << QByteArray::fromHex("a1a2a3a4a5a6"
                                                                              "05"
                                                                              "0100"
                                                                              "0000"
                                                                              "07"
                                                                              "01"
                                                                              "fe"
                                                                              "0000"
                                                                              "e803"
                                                                              "1027"
                                                                              "7bff"
                                                                              "50"
                                                                              "0000000000")
                                                       << "" << QList<int>{5, 1, 7, 1, 254, 0, 0, 0, 0};
    }
    void ble_side_records() {
        QFETCH(QByteArray, record);
        QFETCH(QString, type_name);
        QFETCH(QList<int>, values);
        QCOMPARE(record.size(), 28);
        const auto r = t_ble_base_data_rec::from_ble_record(u8(record), record.size());
        QVERIFY(r);
        QCOMPARE(r->mac_text, QString("A6:A5:A4:A3:A2:A1"));
        QCOMPARE(r->type_name, type_name);
        QCOMPARE((QList<int>{r->rssi, r->upd, r->type, r->bound, r->bound_address, r->lvl, r->freq, r->tmp,
                             r->battery}),
                 values);
        // One byte short of 28 is refused.
        QVERIFY(!t_ble_base_data_rec::from_ble_record(u8(record), 27));
    }

    // The reply is built from a request frame, with byte 0 set to 3E as in peer replies and byte
    // 14 set to the status, 0x55. Byte 12 gives param_idx 5, and bytes 15..21 give the MAC and
    // address 9.
    void bind_reply() {
        QByteArray f = build_base_bind(BASE_PARAM_UNBIND, QByteArray::fromHex("112233445566"), 9);
        f[0] = char(0x3E);
        f[14] = char(0x55);
        const auto r = decode_base_bind_reply(u8(f), f.size());
        QVERIFY(r);
        QCOMPARE(int(r->param_idx), 5);
        QCOMPARE(int(r->status), 0x55);
        QVERIFY(r->has_value);
        QCOMPARE(r->mac, QByteArray::fromHex("112233445566"));
        QCOMPARE(int(r->address), 9);
        f[13] = 0; // no value: MAC and address are not read
        QVERIFY(!decode_base_bind_reply(u8(f), f.size())->has_value);
        // A 47-byte buffer is refused outright.
        QVERIFY(!decode_base_bind_reply(u8(f), 47));
    }
};
ZM_TEST(BLEBaseProtocolTest)
#include "test_blebaseprotocol.moc"
