/*
 * Checks the fixed-size byte layouts that the link code builds and parses for the adapter, against
 * hand-written hex. Builders are tested on where each field lands, little-endian for multi-byte
 * numbers, and on zero-filled tails; decoders are tested on field offsets and on clamping any
 * length or count byte so that reading stays inside the packet. Text reports are checked for how
 * long commands are cut and where received text stops.
 */
#include "link/adapterpacket.h"
#include "support/test_registry.h"

#include <QTest>
#include <algorithm>
#include <cstring>

using namespace zm;

namespace {
QByteArray bytes(const uint8_t* p, int n) {
    return QByteArray(reinterpret_cast<const char*>(p), n);
}
} // namespace

class AdapterPacketTest : public QObject {
    Q_OBJECT
  private slots:
    void crc16_vectors() {
        const QByteArray check("123456789");
        QCOMPARE(crc16_ccitt_false(reinterpret_cast<const uint8_t*>(check.constData()), check.size()),
                 0x29B1);
        // An empty input returns the initial value untouched, so zero length must be accepted with
        // a null pointer.
        QCOMPARE(crc16_ccitt_false(nullptr, 0), 0xFFFF);
    }

    void bus_request_layout() {
        const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
        t_bus_request r;
        r.packet_type = PKT_RS232_TX;
        r.mode = 2;
        r.reply_wait = 0x1234;
        r.len = 3;
        r.data = data;
        const Packet p = build_bus_request(r);
        // Byte 0 is the packet type, byte 1 the mode, bytes 2-3 reply_wait little-endian (0x1234
        // as 34 12), byte 4 the length, then the data; everything from byte 8 on must stay zero.
        QCOMPARE(bytes(p.data(), 9), QByteArray::fromHex("0202341203aabbcc00"));
        QVERIFY(std::all_of(p.begin() + 8, p.end(), [](uint8_t b) { return b == 0; }));
    }

    void ble_frame_cuts_payload_and_covers_46_bytes() {
        uint8_t payload[50];
        for (int i = 0; i < 50; ++i)
            payload[i] = static_cast<uint8_t>(0x80 + i);
        const Packet p = build_ble_tx_frame(payload, sizeof(payload));
        QCOMPARE(bytes(p.data(), 5), QByteArray::fromHex("0fefbefe15"));
        // Only 42 of the 50 payload bytes fit after the five-byte head; the remaining eight are
        // dropped.
        QCOMPARE(bytes(p.data() + 5, 42), bytes(payload, 42));
        // The CRC covers bytes 1..46, leaving out byte 0, and is stored low byte first at 47 and
        // 48.
        const uint16_t crc = crc16_ccitt_false(p.data() + 1, 46);
        QCOMPARE(int(p[47]), crc & 0xFF);
        QCOMPARE(int(p[48]), crc >> 8);
        // A short payload still has its CRC over the whole zero-padded 42-byte field.
        const Packet s = build_ble_tx_frame(payload, 2);
        QCOMPARE(int(s[7]), 0);
        const uint16_t crc2 = crc16_ccitt_false(s.data() + 1, 46);
        QCOMPARE(int(s[47] | (s[48] << 8)), int(crc2));
        // A CRC over only the six used bytes would differ, which proves the padding is included.
        QVERIFY(crc2 != crc16_ccitt_false(s.data() + 1, 6));
    }

    void can_tx_clips_count_to_four() {
        t_can_frame frames[6];
        for (int i = 0; i < 6; ++i) {
            frames[i].id = 0x11223344u + i;
            frames[i].len = 8;
            frames[i].data[0] = static_cast<uint8_t>(i);
        }
        // Six frames are offered but only four are written: 3 + 4 * 13 = 55 bytes fit the packet,
        // while a fifth would need 68.
        const Packet p = build_can_tx(frames, 4, 6);
        QCOMPARE(int(p[0]), 7);
        QCOMPARE(int(p[1]), 4);
        QCOMPARE(int(p[2]), 4);
        QCOMPARE(bytes(p.data() + 3, 6), QByteArray::fromHex("443322110800"));
        // The fourth frame starts at 3 + 3 * 13 = 42, with id 0x11223347 little-endian, length 8
        // and data[0] = 3.
        QCOMPARE(bytes(p.data() + 3 + 3 * 13, 6), QByteArray::fromHex("473322110803"));
        QVERIFY(std::all_of(p.begin() + 55, p.end(), [](uint8_t b) { return b == 0; }));
    }

    void config_records() {
        const Packet w = build_config_write(3, 0x0001C200);
        // The value 0x0001C200 (115200) goes into bytes 2-5, low byte first.
        QCOMPARE(bytes(w.data(), 6), QByteArray::fromHex("0a0300c20100"));
        const Packet r = build_config_read(6);
        QCOMPARE(bytes(r.data(), 3), QByteArray::fromHex("090600"));
        const QByteArray v = QByteArray::fromHex("0b0280250000") + QByteArray(57, '\0');
        const auto cv = decode_config_value(reinterpret_cast<const uint8_t*>(v.constData()));
        QCOMPARE(int(cv.param_id), 2);
        QCOMPARE(cv.value, 9600u);
    }

    void adapter_info_decoding() {
        QByteArray p(63, '\0');
        p[0] = 13;
        p.replace(1, 2, QByteArray::fromHex("d204"));     // 1234 -> 12.34 V
        p.replace(5, 2, QByteArray::fromHex("3200"));     // 50
        p.replace(7, 4, QByteArray::fromHex("40420f00")); // 1000000
        p.replace(11, 12, QByteArray("Dec 12 2026XY"));   // no zero inside the 12 bytes
        p[23] = 2;
        p[24] = 7;
        p.replace(25, 4, QByteArray::fromHex("00c20100")); // 115200
        p.replace(29, 4, QByteArray::fromHex("80250000")); // 9600
        p[33] = 4;
        const auto a = decode_adapter_info(reinterpret_cast<const uint8_t*>(p.constData()));
        QCOMPARE(int(a.v_in), 1234);
        QCOMPARE(int(a.freq), 50);
        QCOMPARE(a.counter, 1000000u);
        // With no zero inside the 12-byte field, the decoder takes all 12 bytes as the date.
        QCOMPARE(a.fw_date, QString("Dec 12 2026X"));
        QCOMPARE(int(a.fw_major), 2);
        QCOMPARE(int(a.fw_minor), 7);
        QCOMPARE(a.rs232_speed, 115200u);
        QCOMPARE(a.rs485_speed, 9600u);
        QCOMPARE(can_speed_text(a.can_speed), QString("500 kbps"));
        QCOMPARE(can_speed_text(0), QString("------"));
        QCOMPARE(can_speed_text(5), QString("1000 kbps"));
        // A speed code outside the table is shown as its number, not rejected.
        QCOMPARE(can_speed_text(6), QString("? (6)"));
    }

    void bus_data_length_is_clamped() {
        QByteArray p(63, '\x11');
        p[0] = 6;
        p[4] = static_cast<char>(200);
        auto d = decode_bus_data(reinterpret_cast<const uint8_t*>(p.constData()));
        // A length of 200 is cut to 58, the bytes left after the five-byte head of a 63-byte
        // packet, and the cut is reported in clamped.
        QCOMPARE(int(d.len), 58);
        QVERIFY(d.clamped);
        p[4] = 58;
        d = decode_bus_data(reinterpret_cast<const uint8_t*>(p.constData()));
        QCOMPARE(int(d.len), 58);
        QVERIFY(!d.clamped);
    }

    void can_data_count_never_reads_past_packet() {
        QByteArray p(63, '\0');
        p[0] = 3;
        p[1] = static_cast<char>(255);
        const auto d = decode_can_data(reinterpret_cast<const uint8_t*>(p.constData()));
        // A count of 255 is capped at 4, the most 13-byte frames that fit after the three-byte
        // head.
        QCOMPARE(int(d.count), 4);
        t_can_frame f;
        f.id = 0x1AB;
        f.len = 2;
        f.data[0] = 0xDE;
        f.data[1] = 0xAD;
        // All eight data bytes are printed whatever len says, with the id in eight upper-case hex
        // digits.
        QCOMPARE(format_can_frame(f), QString("000001AB: 2: DE:AD:00:00:00:00:00:00"));
    }

    void text_report_limits_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("copied");
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("short") << 5 << 5 << false;
        QTest::newRow("63 fills the body") << 63 << 63 << false;
        // Above 63 characters the text is cut to 61, not 63, and the caller's flag is set.
        QTest::newRow("64 is cut to 61") << 64 << 61 << true;
        QTest::newRow("100 is cut to 61") << 100 << 61 << true;
    }
    void text_report_limits() {
        QFETCH(int, length);
        QFETCH(int, copied);
        QFETCH(bool, tooLong);
        const QString cmd(length, QChar('A'));
        bool flagged = false;
        const auto r = build_text_report(cmd, &flagged);
        QCOMPARE(int(r[0]), 6);
        QCOMPARE(flagged, tooLong);
        int n = 0;
        while (n < 63 && r[1 + n] == 'A')
            ++n;
        QCOMPARE(n, copied);
        // A command shorter than the body must be followed by a zero so the receiver can find its
        // end.
        if (copied < 63)
            QCOMPARE(int(r[1 + copied]), 0);
    }

    void received_text_stops_at_zero_or_end() {
        uint8_t r[64];
        std::memset(r, 'x', sizeof(r));
        r[0] = 6;
        // Text starts at byte 1, so a 64-byte report with no zero gives 63 characters.
        QCOMPARE(report_text(r, 64).size(), 63);
        r[5] = 0;
        QCOMPARE(report_text(r, 64), QString("xxxx"));
        // The length given also bounds the read: 3 bytes leave two characters after the type byte.
        QCOMPARE(report_text(r, 3), QString("xx"));
    }
};
ZM_TEST(AdapterPacketTest)
#include "test_adapterpacket.moc"
