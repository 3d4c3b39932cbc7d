/*
 * Checks the firmware protocol's framing helpers against fixed bytes: image validation, header and
 * data message framing, the 276-byte block message, the 63-byte chunk packet, and 246-byte
 * segments with their split into HID reports. Images come from fwtest::image, so any expected
 * slice can be compared straight with the image.
 */
#include "firmware/fwprotocol.h"
#include "fwtestutil.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zm;

namespace {
QByteArray bytes(const uint8_t* p, int n) {
    return QByteArray(reinterpret_cast<const char*>(p), n);
}
const uint8_t* u8(const QByteArray& a) {
    return reinterpret_cast<const uint8_t*>(a.constData());
}
} // namespace

class FwProtocolTest : public QObject {
    Q_OBJECT
  private slots:
    // The header is 31 bytes. An image of 30 bytes or fewer gives ShorterThanHeader even with a
    // good preamble, and 31 is the smallest accepted size.
    void image_check_data() {
        QTest::addColumn<QByteArray>("img");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QByteArray() << int(FwImageCheck::Empty);
        QTest::newRow("preamble only") << fwtest::image(4) << int(FwImageCheck::ShorterThanHeader);
        QTest::newRow("30 bytes") << fwtest::image(30) << int(FwImageCheck::ShorterThanHeader);
        QTest::newRow("31 bytes") << fwtest::image(31) << int(FwImageCheck::Ok);
        QByteArray swapped = fwtest::image(64);
        swapped.replace(0, 4, QByteArray::fromHex("face7856")); // big-endian by mistake
        QTest::newRow("byte order") << swapped << int(FwImageCheck::BadPreamble);
    }
    void image_check() {
        QFETCH(QByteArray, img);
        QFETCH(int, expected);
        QCOMPARE(int(check_fw_image(u8(img), size_t(img.size()))), expected);
    }

    void fw_message_layout() {
        const QByteArray img = fwtest::image(32);
        // The header message is 40 bytes: the prefix 3b98adfd, the total length 0x0028
        // little-endian, command 0x90, the 31 header bytes and two trailing bytes. A data message
        // uses command 0x91, so one data byte (0xdc, image byte 31) frames to 10.
        QCOMPARE(
            build_fw_message(FW_CMD_HEADER, u8(img), 31),
            QByteArray::fromHex("3b98adfd2800905678cefa1f262d343b424950575e656c737a81888f969da4abb2b9c0c7ced5"
                                "5628"));
        QCOMPARE(build_fw_message(FW_CMD_DATA, u8(img) + 31, 1), QByteArray::fromHex("3b98adfd0a0091dca556"));
        // The largest block frames to 269 bytes; one byte more cannot be framed at all.
        const QByteArray big(261, 'x');
        QCOMPARE(build_fw_message(FW_CMD_DATA, u8(big), 260).size(), 269);
        QVERIFY(build_fw_message(FW_CMD_DATA, u8(big), 261).isEmpty());
    }

    void block_message_keeps_stale_tail() {
        const QByteArray img = fwtest::image(300);
        t_fw_block_message m;
        m.set_block(u8(img), 300, 0);
        // The 17-byte head holds the total length 0x0114 = 276, the block number (0000 here, 0100
        // next) and the image size 2c01 = 300 little-endian. Then come the 256-byte area and, at
        // 273, a zero and two check bytes.
        QCOMPARE(bytes(m.bytes().data(), 17), QByteArray::fromHex("3b98adfd140101737a000000002c010000"));
        QCOMPARE(bytes(m.bytes().data() + 17, 256), img.left(256));
        QCOMPARE(bytes(m.bytes().data() + 273, 3), QByteArray::fromHex("00d08e"));

        m.set_block(u8(img), 300, 256);
        QCOMPARE(bytes(m.bytes().data(), 17), QByteArray::fromHex("3b98adfd140101737a000100002c010000"));
        QCOMPARE(bytes(m.bytes().data() + 17, 44), img.mid(256, 44));
        // Bytes 44..255 of the area still hold the first block: the device's CRC covers them.
        QCOMPARE(bytes(m.bytes().data() + 17 + 44, 212), img.mid(44, 212));
        QCOMPARE(bytes(m.bytes().data() + 273, 3), QByteArray::fromHex("00b843"));
    }

    void chunk_packet_layout() {
        const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
        const Packet p = build_fw_chunk_packet(data, 3);
        // Byte 4 is the payload length, 3 here, and the payload starts at byte 5. The rest of the
        // 63 bytes stays zero.
        QCOMPARE(bytes(p.data(), 9), QByteArray::fromHex("0102000003aabbcc00"));
        QCOMPARE(bytes(p.data() + 8, 55), QByteArray(55, '\0'));
    }

    void segment_layout() {
        const QByteArray img = fwtest::image(241);
        const FwSegment first = build_fw_segment(0, u8(img), 240);
        // A segment is its offset as four little-endian bytes, two bytes that change with the
        // contents, then 240 data bytes. A short last segment is zero-padded, and the end marker
        // has offset ffffffff and no data.
        QCOMPARE(bytes(first.data(), 6), QByteArray::fromHex("00000000cb10"));
        QCOMPARE(bytes(first.data() + 6, 240), img.left(240));

        const FwSegment last = build_fw_segment(240, u8(img) + 240, 1);
        QCOMPARE(bytes(last.data(), 7), QByteArray::fromHex("f0000000473a") + img.mid(240, 1));
        QCOMPARE(bytes(last.data() + 7, 239), QByteArray(239, '\0'));

        const FwSegment end = build_fw_segment(FW_END_SEGMENT_OFFSET, nullptr, 0);
        QCOMPARE(bytes(end.data(), 6), QByteArray::fromHex("ffffffff7159"));
        QCOMPARE(bytes(end.data() + 6, 240), QByteArray(240, '\0'));
    }

    void segment_reports_split_at_62() {
        FwSegment s;
        for (int i = 0; i < FW_SEGMENT_SIZE; ++i)
            s[size_t(i)] = uint8_t(i);
        for (int part = 0; part < 4; ++part) {
            const HidReport r = build_fw_segment_report(s, part);
            QCOMPARE(int(r[0]), 8);
            QCOMPARE(int(r[1]), part);
            // Because s[i] == i, the payload byte at index 2 equals part * 62. So each report
            // carries 62 segment bytes after the two header bytes 8 and part.
            QCOMPARE(int(r[2]), part * 62);
        }
        const HidReport last = build_fw_segment_report(s, 3);
        // Part 3 starts at byte 186 and holds only the 60 bytes left, so index 61 is byte 245 and
        // the last two bytes are zero.
        QCOMPARE(int(last[61]), 245); // the segment's final byte
        QCOMPARE(bytes(last.data() + 62, 2), QByteArray(2, '\0'));
        QCOMPARE(int(build_fw_segment_report(s, 2)[63]), 185);
    }
};

ZM_TEST(FwProtocolTest)
#include "test_fwprotocol.moc"
