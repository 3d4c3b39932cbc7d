/*
 * Runs both firmware transfer routines through fwtest::Recorder, whose sender records packets
 * rather than sending them. send_fw_image sends a 31-byte header message, then data messages of up
 * to 260 image bytes. send_fw_image_blocks sends 276-byte messages with 256 image bytes each.
 * Every message is cut into 63-byte packets of up to 58 payload bytes, with a 35 ms pause after
 * each. The tests check event order, the reassembled stream, log lines, and how bad images or
 * refused packets end a transfer.
 */
#include "firmware/fwsender.h"
#include "fwtestutil.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using fwtest::events;
using fwtest::Recorder;

namespace {
// One 276-byte block message: four full chunks and 44 bytes, each chunk followed by its pause.
const char* kBlock = "c58 w35 c58 w35 c58 w35 c58 w35 c44 w35 ";
// Appends what follows a block's last chunk. events splits on spaces, so kBlock's trailing space
// keeps the tokens apart.
QStringList block_events(const QString& after_each) {
    return events(kBlock + after_each);
}
} // namespace

class FwSenderTest : public QObject {
    Q_OBJECT
  private slots:
    void chunking_data() {
        QTest::addColumn<int>("len");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << 0 << QStringList();
        QTest::newRow("58") << 58 << events("c58 w35");
        QTest::newRow("59") << 59 << events("c58 w35 c1 w35");
        // A full framed data message of 269 bytes splits as 4 × 58 = 232 plus 37.
        QTest::newRow("269") << 269 << events("c58 w35 c58 w35 c58 w35 c58 w35 c37 w35");
    }
    void chunking() {
        QFETCH(int, len);
        QFETCH(QStringList, expected);
        // Nonzero, changing bytes, so the reassembled stream must match the message byte for byte.
        QByteArray msg(len, '\0');
        for (int i = 0; i < len; ++i)
            msg[i] = char(i + 1);
        Recorder rec;
        QVERIFY(
            zm::send_fw_chunks(rec.sender(), reinterpret_cast<const uint8_t*>(msg.constData()), size_t(len)));
        QCOMPARE(rec.events, expected);
        QCOMPARE(rec.stream, msg);
        for (const QByteArray& p : rec.packets) {
            QCOMPARE(p.size(), 63);
            QCOMPARE(p.left(4), QByteArray::fromHex("01020000")); // RS485, firmware chunk, no reply wait
        }
    }

    void header_and_data_messages_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("expected");
        // A 200 ms wait follows each message. A 31-byte image has no data, so the transfer ends
        // after the header.
        QTest::newRow("31: header only") << 31 << events("c40 w35 w200");
        QTest::newRow("32: one data byte, then erase")
            << 32 << events("c40 w35 w200 c10 w35 w200 p31/32 w2000");
        // 292 - 31 = 261 data bytes: one full 260-byte message (269 framed, in 4 × 58 + 37 chunks)
        // and one single byte at offset 291.
        QTest::newRow("292: full block, erase once, last byte")
            << 292
            << events("c40 w35 w200 c58 w35 c58 w35 c58 w35 c58 w35 c37 w35 w200 p31/292 w2000 "
                      "c10 w35 w200 p291/292");
    }
    void header_and_data_messages() {
        QFETCH(int, size);
        QFETCH(QStringList, expected);
        const QByteArray img = fwtest::image(size);
        Recorder rec;
        const zm::FwSendResult res = zm::send_fw_image(rec.sender(), img, rec.progress());
        QVERIFY(res.ok);
        QVERIFY(res.error.isEmpty());
        QCOMPARE(rec.events, expected);
        // Each message carries its slice of the image between the 7 leading and the 2 CRC bytes.
        QCOMPARE(rec.stream.mid(7, 31), img.left(31));
        // pos walks the stream message by message, starting after the 40-byte header. Each
        // message's length sits at pos + 4 and command 0x91 at pos + 6.
        int pos = 40;
        for (int off = 31; off < size; off += 260) {
            const int block = qMin(260, size - off);
            const int len = block + 9; // little-endian: a full block's 269 is 0D 01
            QCOMPARE(rec.stream.mid(pos + 4, 3),
                     QByteArray(1, char(len & 0xFF)) + QByteArray(1, char(len >> 8)) + '\x91');
            QCOMPARE(rec.stream.mid(pos + 7, block), img.mid(off, block));
            pos += block + 9;
        }
        // For 292 bytes the total is 40 + 269 + 10 = 319, so no stray bytes follow the last
        // message.
        QCOMPARE(rec.stream.size(), pos);
    }

    void header_and_data_bytes_and_logs() {
        zmtest::LogCapture log;
        Recorder rec;
        QVERIFY(zm::send_fw_image(rec.sender(), fwtest::image(32)).ok);
        QCOMPARE(rec.stream,
                 QByteArray::fromHex("3b98adfd2800905678cefa1f262d343b424950575e656c737a81888f969da4a"
                                     "bb2b9c0c7ced55628"
                                     "3b98adfd0a0091dca556"));
        // The log follows the event order: the preamble check, each message's length before its
        // chunk, then the erase notice once.
        QCOMPARE(log.lines(), QStringList({"Preamble OK", "Sending fw_data block. Len: 40",
                                           "Sending chunk. Len: 40", "Sending fw_data block. Len: 10",
                                           "Sending chunk. Len: 10", "Wait flash erase..."}));
    }

    void blocks_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QByteArrayList>("heads"); // bytes 0..16 of each message
        QTest::addColumn<QByteArrayList>("crcs");
        // 600 bytes make blocks at 0, 256 and 512. The heads differ only in block number (0000,
        // 0100, 0200), and 5802 is 600 little-endian. The erase wait follows the second block's
        // progress report.
        QTest::newRow("600") << 600
                             << block_events("w200 p0/600") + block_events("w200 p256/600 w2000") +
                                    block_events("w200 p512/600")
                             << QByteArrayList{QByteArray::fromHex("3b98adfd140101737a0000000058020000"),
                                               QByteArray::fromHex("3b98adfd140101737a0001000058020000"),
                                               QByteArray::fromHex("3b98adfd140101737a0002000058020000")}
                             << QByteArrayList{QByteArray::fromHex("0b3a"), QByteArray::fromHex("63f7"),
                                               QByteArray::fromHex("0064")};
        QTest::newRow("300") << 300 << block_events("w200 p0/300") + block_events("w200 p256/300 w2000")
                             << QByteArrayList{QByteArray::fromHex("3b98adfd140101737a000000002c010000"),
                                               QByteArray::fromHex("3b98adfd140101737a000100002c010000")}
                             << QByteArrayList{QByteArray::fromHex("d08e"), QByteArray::fromHex("b843")};
    }
    void blocks() {
        QFETCH(int, size);
        QFETCH(QStringList, expected);
        QFETCH(QByteArrayList, heads);
        QFETCH(QByteArrayList, crcs);
        const QByteArray img = fwtest::image(size);
        Recorder rec;
        QVERIFY(zm::send_fw_image_blocks(rec.sender(), img, rec.progress()).ok);
        QCOMPARE(rec.events, expected);
        QCOMPARE(rec.stream.size(), 276 * heads.size());
        for (int i = 0; i < heads.size(); ++i) {
            const QByteArray m = rec.stream.mid(276 * i, 276);
            QCOMPARE(m.left(17), heads[i]);
            // A last block comes only partly from the image, so only its first size - 256 * i
            // bytes are compared; for 300 that is 44.
            QCOMPARE(m.mid(17, 256).left(qMin(256, size - 256 * i)), img.mid(256 * i, 256));
            QCOMPARE(m.mid(273, 3), QByteArray(1, 0) + crcs[i]);
        }
    }

    void short_last_block_keeps_previous_bytes() {
        const QByteArray img = fwtest::image(600);
        Recorder rec;
        QVERIFY(zm::send_fw_image_blocks(rec.sender(), img).ok);
        const QByteArray last = rec.stream.mid(2 * 276, 276);
        // 600 - 512 = 88 new bytes. The other 168 still hold the block at 256, from image byte 344
        // onward.
        QCOMPARE(last.mid(17, 88), img.mid(512, 88));
        QCOMPARE(last.mid(17 + 88, 168), img.mid(256 + 88, 168));
    }

    void unsendable_image_sends_nothing_data() {
        QTest::addColumn<QByteArray>("img");
        QTest::addColumn<QString>("error");
        QByteArray wrong = fwtest::image(600);
        // Zeroing byte 3 breaks the preamble 56 78 CE FA.
        wrong[3] = 0x00;
        QTest::newRow("wrong preamble") << wrong << "HID_HEADER_PREAMBLE_ERROR";
        QTest::newRow("empty") << QByteArray() << "Firmware image is empty";
        QTest::newRow("shorter than header")
            << fwtest::image(30) << "Firmware image shorter than its header: 30 bytes";
    }
    void unsendable_image_sends_nothing() {
        QFETCH(QByteArray, img);
        QFETCH(QString, error);
        zmtest::LogCapture log;
        for (bool blocks : {false, true}) {
            Recorder rec;
            const zm::FwSendResult res = blocks ? zm::send_fw_image_blocks(rec.sender(), img, rec.progress())
                                                : zm::send_fw_image(rec.sender(), img, rec.progress());
            QVERIFY(!res.ok);
            QCOMPARE(res.error, error);
            // The image is checked before anything goes out, so neither mode sends a packet, waits
            // or reports progress.
            QVERIFY(rec.events.isEmpty());
        }
        // log spans both modes, so neither of them wrote the preamble line.
        QVERIFY(!log.contains("Preamble OK"));
    }

    void refused_packet_stops_transfer_data() {
        QTest::addColumn<bool>("blocks");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("refuse_from");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("tail");
        // refuse_from is the number of packets accepted before the refusal. 0 refuses the header's
        // only packet.
        QTest::newRow("header") << false << 32 << 0 << "Error send fw data at offset: 0" << events("refused");
        // The header takes 1 packet and the first data message 5. The second message, at offset
        // 291, gets one packet through before index 7 is refused.
        QTest::newRow("second data message") << false << 600 << 7 << "Error send fw data at offset: 291"
                                             << events("p31/600 w2000 c58 w35 refused");
        // The first block takes packets 0..4. The second block, at offset 256, sends packet 5, and
        // packet 6 is refused.
        QTest::newRow("second block") << true << 600 << 6 << "Error send fw data at offset: 256"
                                      << events("w200 p0/600 c58 w35 refused");
    }
    void refused_packet_stops_transfer() {
        QFETCH(bool, blocks);
        QFETCH(int, size);
        QFETCH(int, refuse_from);
        QFETCH(QString, error);
        QFETCH(QStringList, tail);
        zmtest::LogCapture log;
        Recorder rec;
        rec.refuse_from = refuse_from;
        const QByteArray img = fwtest::image(size);
        const zm::FwSendResult res = blocks ? zm::send_fw_image_blocks(rec.sender(), img, rec.progress())
                                            : zm::send_fw_image(rec.sender(), img, rec.progress());
        QVERIFY(!res.ok);
        QCOMPARE(res.error, error);
        QCOMPARE(rec.packets.size(), refuse_from);
        // The events end at "refused", with no pause, wait or progress after it. The error names
        // the offset of the message that failed.
        QCOMPARE(rec.events.mid(rec.events.size() - tail.size()), tail);
        QVERIFY(log.lines().contains(error));
    }
};

ZM_TEST(FwSenderTest)
#include "test_fwsender.moc"
