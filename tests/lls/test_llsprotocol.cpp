/*
 * Checks the LLS frame codec: the Dallas CRC-8, and the builders for read-data, read-parameter and
 * write-parameter requests. It also covers PIN masking in logged hex and the PIN field and
 * PIN-change encodings. Further cases cover the little-endian number handling in t_param_value and
 * the parameter names. The rest decode data replies, parameter replies, calibration-table parts
 * and firmware identification. u8 and make_value turn QByteArray test data into the pointer and
 * t_param_value forms the codec takes.
 */
#include "lls/llsprotocol.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zm;

namespace {
// Only a view: the pointer stays valid only while b is alive and unmodified.
const uint8_t* u8(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// Sets len to the byte count and copies the bytes to the start of value. Callers here pass at most
// 32 bytes.
t_param_value make_value(uint16_t idx, const QByteArray& bytes) {
    t_param_value pv;
    pv.idx = idx;
    pv.len = static_cast<uint8_t>(bytes.size());
    memcpy(pv.value, bytes.constData(), static_cast<size_t>(bytes.size()));
    return pv;
}
} // namespace

class LLSProtocolTest : public QObject {
    Q_OBJECT
  private slots:
    void crc8_vectors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("crc");
        // An empty input gives 0, so the CRC starts from zero. The two read-data vectors are the
        // CRC bytes that build_lls_read_data appends below. fromHex skips the space inside the
        // data-reply vector.
        QTest::newRow("empty") << QByteArray() << 0x00;
        QTest::newRow("read data addr 1") << QByteArray::fromHex("310106") << 0x6C;
        QTest::newRow("read data addr 2") << QByteArray::fromHex("310206") << 0x39;
        QTest::newRow("data reply") << QByteArray::fromHex("3e0506191002 3412") << 0xF1;
    }
    void crc8_vectors() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, crc);
        QCOMPARE(int(crc8_dallas(u8(bytes), static_cast<size_t>(bytes.size()))), crc);
    }

    void read_requests() {
        // A read-data request is 0x31, the address and 0x06, followed by the CRC of those three
        // bytes.
        QCOMPARE(build_lls_read_data(1), QByteArray::fromHex("3101066c"));
        QCOMPARE(build_lls_read_data(2), QByteArray::fromHex("31020639"));
        // A parameter read is 48 bytes. It starts with the 31 addr f0 header, then nine zero
        // bytes, then the index in byte 12 (0x13 = 19). Zeros follow, and the CRC sits in byte 47.
        const QByteArray expected = QByteArray::fromHex("3105f0") + QByteArray(9, '\0') +
                                    QByteArray::fromHex("13") + QByteArray(34, '\0') +
                                    QByteArray::fromHex("9a");
        QCOMPARE(expected.size(), 48);
        QCOMPARE(build_lls_read_param(5, 19), expected);
    }

    void write_request_layout() {
        t_param_value pv = make_value(11, QByteArray::fromHex("0500"));
        pv.pin = "1234";
        // The PIN "1234" goes as ASCII into bytes 3..10, padded with zeros. Byte 12 holds index
        // 0x0b, byte 13 the length 2, and byte 14 is 1. The value 05 00 starts at byte 15, with
        // zero padding up to the CRC in byte 47.
        QCOMPARE(build_lls_write_param(5, pv),
                 QByteArray::fromHex("3105f03132333400000000000b0201050000000000000000"
                                     "0000000000000000000000000000000000000000000000ec"));
    }

    // A sensor echoing a write (or a request seen on the line) must not put the PIN into debug.log.
    void pin_masked_in_logged_bytes_data() {
        // After a 31 or 3e byte, an address and f0, the next eight bytes are printed as "**".
        // Masking still applies when the frame ends inside those eight bytes, and also when other
        // bytes come first. Frames with 06 in the command position are printed unchanged.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");
        QTest::newRow("echoed write")
            << QByteArray::fromHex("3e05f03634303237313533000b") << "3e:05:f0:**:**:**:**:**:**:**:**:00:0b";
        QTest::newRow("request, cut inside the pin")
            << QByteArray::fromHex("3105f0363430") << "31:05:f0:**:**:**";
        QTest::newRow("after other bytes")
            << QByteArray::fromHex("aa3e01f0313233343536373800") << "aa:3e:01:f0:**:**:**:**:**:**:**:**:00";
        QTest::newRow("data reply untouched")
            << QByteArray::fromHex("3e010614e803c8007a") << "3e:01:06:14:e8:03:c8:00:7a";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void pin_masked_in_logged_bytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        QCOMPARE(lls_log_hex(bytes), logged);
    }

    void pin_field_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QByteArray>("field");
        // The PIN field is the UTF-8 of the PIN, cut or zero-padded to exactly eight bytes.
        QTest::newRow("four ascii") << "1234" << QByteArray::fromHex("3132333400000000");
        QTest::newRow("ten chars cut to eight") << "0123456789" << QByteArray("01234567");
        QTest::newRow("empty") << "" << QByteArray(8, '\0');
        // Eight characters whose UTF-8 is longer than eight bytes: only the first eight bytes go out.
        QTest::newRow("cyrillic") << QString::fromUtf8("пинкодаб") << QString::fromUtf8("пинк").toUtf8();
    }
    // Besides the field itself, this checks where a write puts everything. Byte 11 is zero, byte
    // 13 is the length 2 and byte 14 is 1. The value e8 03 is followed by zero, and byte 47 is the
    // CRC of bytes 0..46.
    void pin_field() {
        QFETCH(QString, pin);
        QFETCH(QByteArray, field);
        QCOMPARE(lls_pin_field(pin), field);
        t_param_value pv = make_value(3, QByteArray::fromHex("e803"));
        pv.pin = pin;
        const QByteArray f = build_lls_write_param(9, pv);
        QCOMPARE(f.mid(3, 8), field);
        QCOMPARE(int(f[11]), 0);
        QCOMPARE(int(f[13]), 2);
        QCOMPARE(int(f[14]), 1);
        QCOMPARE(f.mid(15, 3), QByteArray::fromHex("e80300"));
        QCOMPARE(uint8_t(f[47]), crc8_dallas(u8(f), 47));
    }

    void pin_change_value() {
        // The first argument becomes the value and the second goes into the frame's PIN field. The
        // value is written to index 26 (PIN_CHANGE_IDX) with len 9, which counts a trailing zero
        // after the eight characters.
        const t_param_value pv = lls_pin_change_value("87654321", "11112222");
        QCOMPARE(int(pv.idx), 26);
        QCOMPARE(int(pv.len), 9);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pv.value), 10), QByteArray("87654321\0\0", 10));
        const QByteArray f = build_lls_write_param(5, pv);
        QCOMPARE(f.mid(3, 8), QByteArray("11112222"));
        QCOMPARE(int(uint8_t(f[12])), 26);
        // Bytes 13..24 of the frame are the length 9, the flag 1, then the nine value bytes and
        // the following zero padding.
        QCOMPARE(f.mid(13, 12), QByteArray("\x09\x01"
                                           "87654321\0\0",
                                           12));
    }

    // number() reads 1, 2 or 4 bytes as little-endian unsigned. Any other length gives -1. Because
    // the result is a qint64, 0xF2345678 and 0xFFFFFFFF stay positive.
    void numeric_value_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("number");
        QTest::newRow("u8") << QByteArray::fromHex("ff") << qint64(255);
        QTest::newRow("u16") << QByteArray::fromHex("3412") << qint64(0x1234);
        QTest::newRow("u32 top bit") << QByteArray::fromHex("785634f2") << qint64(0xF2345678);
        QTest::newRow("u32 all ones") << QByteArray::fromHex("ffffffff") << qint64(0xFFFFFFFF);
        QTest::newRow("len 3") << QByteArray::fromHex("010203") << qint64(-1);
        QTest::newRow("len 0") << QByteArray() << qint64(-1);
    }
    void numeric_value() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, number);
        QCOMPARE(make_value(0, bytes).number(), number);
    }

    // set_number writes only len bytes, little-endian. With len 2, 0x12345678 leaves 78 56 and the
    // third byte (0xAA) stays as it was. With len 1, 300 keeps only its low byte, 300 − 256 = 44.
    void set_number_keeps_length() {
        t_param_value pv = make_value(0, QByteArray::fromHex("0000"));
        pv.value[2] = 0xAA;
        pv.set_number(0x12345678);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pv.value), 3), QByteArray::fromHex("7856aa"));
        pv.len = 4;
        pv.set_number(115200);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pv.value), 4), QByteArray::fromHex("00c20100"));
        QCOMPARE(pv.number(), qint64(115200));
        pv.len = 1;
        pv.set_number(300);
        QCOMPARE(pv.number(), qint64(44));
    }

    // Indexes 0..25 have names. The PIN-change index 26 and negative indexes give an empty string.
    void names() {
        QCOMPARE(lls_param_name(0), QString("usart_speed"));
        QCOMPARE(lls_param_name(4), QString("period_min"));
        QCOMPARE(lls_param_name(19), QString("get_timer_freq"));
        QCOMPARE(lls_param_name(25), QString("get_fw_version"));
        QVERIFY(lls_param_name(PIN_CHANGE_IDX).isEmpty());
        QVERIFY(lls_param_name(-1).isEmpty());
        QCOMPARE(int(PIN_CHANGE_IDX), 26);
    }

    void read_data_reply() {
        // The data reply is 3e, the address and 06, then a signed temperature byte (0x19 = 25).
        // Level follows as little-endian 0x0210 = 528, then frequency 0x1234 = 4660, then the CRC.
        const QByteArray r = QByteArray::fromHex("3e050619100234 12f1");
        t_lls_data d;
        QVERIFY(decode_lls_read_data(u8(r), r.size(), &d));
        QCOMPARE(int(d.address), 5);
        QCOMPARE(int(d.temperature), 25);
        QCOMPARE(int(d.level), 528);
        QCOMPARE(int(d.frequency), 4660);
        // The temperature byte is signed: 0xf6 decodes as −10.
        const QByteArray cold = QByteArray::fromHex("3e0506f60000000000");
        QVERIFY(decode_lls_read_data(u8(cold), 9, &d));
        QCOMPARE(int(d.temperature), -10);
        // Nine bytes are needed, so eight are refused. A reply with 07 in the command position is
        // refused too.
        QVERIFY(!decode_lls_read_data(u8(r), 8, &d));
        const QByteArray other = QByteArray::fromHex("3e0507191002341200");
        QVERIFY(!decode_lls_read_data(u8(other), other.size(), &d));
    }

    void param_reply() {
        // The parameter reply is 48 bytes. Index 0x13 = 19 is in byte 12 and length 4 in byte 13.
        // The status byte 14 is 0, and the value 40 42 0f 00 decodes little-endian to 1000000.
        QByteArray r = QByteArray::fromHex("3e05f000000000000000000013040040420f00") + QByteArray(28, '\0') +
                       QByteArray::fromHex("6c");
        QCOMPARE(r.size(), 48);
        t_param_value pv;
        pv.pin = "x";
        pv.changed = 1;
        uint8_t status = 0xEE;
        QCOMPARE(decode_lls_param_reply(u8(r), r.size(), &pv, &status), ParamReply::Ok);
        QCOMPARE(int(pv.idx), 19);
        QCOMPARE(int(pv.len), 4);
        QCOMPARE(pv.number(), qint64(1000000));
        // Decoding clears pin and changed, which were preset above, so a decoded value carries
        // none of the state of a pending write.
        QVERIFY(pv.pin.isEmpty());
        QCOMPARE(int(pv.changed), 0);
        QCOMPARE(int(status), 0);

        QCOMPARE(decode_lls_param_reply(u8(r), 47, &pv, &status), ParamReply::Short);
        // A value too long to keep still reports the status, which may be a PIN rejection.
        r[13] = 33;
        r[14] = 0x55;
        QCOMPARE(decode_lls_param_reply(u8(r), r.size(), &pv, &status), ParamReply::ValueTooLong);
        QCOMPARE(int(pv.idx), 19); // untouched
        QCOMPARE(int(status), 0x55);
        // Length 32 is accepted. value[31] comes from byte 46, which is zero here.
        r[13] = 32;
        status = 0;
        QCOMPARE(decode_lls_param_reply(u8(r), r.size(), &pv, &status), ParamReply::Ok);
        QCOMPARE(int(status), 0x55);
        QCOMPARE(int(pv.value[31]), 0);
        // 06 in the command position marks a data reply, which is not a parameter reply.
        r[2] = 0x06;
        QCOMPARE(decode_lls_param_reply(u8(r), r.size(), &pv, &status), ParamReply::NotParam);
    }

    void calibration_part() {
        // Records 0..2 filled, the rest empty.
        QByteArray v = QByteArray::fromHex("0a006400"
                                           "e8032c01"
                                           "feff0000");
        // Records of all-0xFF bytes count as empty. A value of 0xFFFE, as in record 2, does not.
        v += QByteArray(20, '\xff');
        t_ct_record rec[8];
        decode_ct_part(make_value(7, v), rec);
        QCOMPARE(int(rec[0].value), 10);
        QCOMPARE(int(rec[0].volume), 100);
        QCOMPARE(int(rec[1].value), 1000);
        QCOMPARE(int(rec[1].volume), 300);
        QCOMPARE(int(rec[2].value), 0xFFFE);
        QVERIFY(!rec[2].empty());
        for (int k = 3; k < 8; ++k)
            QVERIFY(rec[k].empty());
        // A short value does not invent zero records past its length.
        decode_ct_part(make_value(7, QByteArray::fromHex("0000050000")), rec);
        QVERIFY(!rec[0].empty());
        QCOMPARE(int(rec[0].value), 0);
        for (int k = 1; k < 8; ++k)
            QVERIFY(rec[k].empty());
    }

    void firmware_identification_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The value is a four-byte preamble, a twelve-byte name that ends at its first zero or
        // fills all twelve, then minor and major version bytes. These print as "major.minor
        // (name)": 07 03 gives 3.7 and 0c 0a gives 10.12.
        QTest::newRow("short name") << QByteArray::fromHex("5678cefa") +
                                           QByteArray("LLS-C\0\0\0\0\0\0\0", 12) + QByteArray::fromHex("0703")
                                    << "3.7 (LLS-C)";
        QTest::newRow("twelve chars, no zero")
            << QByteArray::fromHex("5678cefa") + QByteArray("ABCDEFGHIJKL") + QByteArray::fromHex("0c0a")
            << "10.12 (ABCDEFGHIJKL)";
        // A preamble differing in its last byte, or a value too short to hold the name and
        // version, gives the error text.
        QTest::newRow("bad preamble") << QByteArray::fromHex("5678cefb") + QByteArray(14, 'A') << "Ошибка";
        QTest::newRow("too short") << QByteArray::fromHex("5678cefa") + QByteArray("LLS\0", 4) << "Ошибка";
    }
    void firmware_identification() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(lls_fw_version_text(make_value(25, bytes)), text);
    }
};

ZM_TEST(LLSProtocolTest)
#include "test_llsprotocol.moc"
