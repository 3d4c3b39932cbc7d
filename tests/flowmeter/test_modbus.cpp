// The Modbus RTU codec and the one-transaction client, with literal frames: the expected bytes never
// come from the code under test.
#include "flowmeter/dfmtestutil.h"
#include "flowmeter/modbusclient.h"
#include "flowmeter/modbuscodec.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zmtest;

namespace {
// Reinterprets the array's storage without copying, so the pointer is valid only while the
// QByteArray lives unchanged.
const uint8_t* bytes(const QByteArray& a) {
    return reinterpret_cast<const uint8_t*>(a.constData());
}
// Copies the request into a QByteArray so it compares directly against the literal hex rows.
QByteArray frame_bytes(const t_modbus_codec::Request& f) {
    return QByteArray(reinterpret_cast<const char*>(f.data()), static_cast<int>(f.size()));
}
// Registers 0x0102 and 0x0304, with a correct CRC.
const QByteArray kTwoRegs = QByteArray::fromHex("ff0404010203044544");
// A well-formed frame (CRC added) as a "feed:" step.
QString feed(const char* hex) {
    // Adds the tests' CRC to a hand-written frame, so the client sees a correct frame whose
    // contents alone decide how it is handled.
    return "feed:" + QString(dfmtest::with_crc(QByteArray::fromHex(hex)).toHex());
}
// 16 registers, as the flow meter's blocks come.
QString sixteen_regs(const char* unit_and_function) {
    // The byte count 0x20 (32) is followed by 64 hex digits '7', that is 32 bytes of 0x77. Every
    // register therefore reads 0x7777, and the caller supplies the unit and function, such as
    // "ff04".
    return feed((QByteArray(unit_and_function) + "20" + QByteArray(64, '7')).constData());
}
} // namespace

class ModbusCodecTest : public QObject {
    Q_OBJECT
  private slots:
    void crc16_check_values() {
        // Over zero bytes crc16 returns its initial value 0xFFFF, which the "crc of nothing" row
        // below relies on.
        QCOMPARE(t_modbus_codec::crc16(nullptr, 0), uint16_t(0xFFFF));
        const QByteArray check("123456789"); // the catalogue's check input for CRC-16/MODBUS
        QCOMPARE(t_modbus_codec::crc16(bytes(check), 9), uint16_t(0x4B37));
    }

    void requests_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("word");
        QTest::addColumn<QByteArray>("expected");
        // Read frames are unit ff, function 04, start register big-endian (1000 is 03e8), quantity
        // 0010, then the two CRC bytes.
        QTest::newRow("read 16 from 1000") << true << 1000 << 16 << QByteArray::fromHex("ff0403e800106468");
        QTest::newRow("read 16 from 2000") << true << 2000 << 16 << QByteArray::fromHex("ff0407d00010e495");
        QTest::newRow("read 16 from 3000") << true << 3000 << 16 << QByteArray::fromHex("ff040bb800106619");
        // A write frame has function 06, register 2002 as 07d2 and value 5555 as 15b3.
        QTest::newRow("write 5555 to 2002")
            << false << 2002 << 5555 << QByteArray::fromHex("ff0607d215b3727c");
    }
    void requests() {
        QFETCH(bool, read);
        QFETCH(int, reg);
        QFETCH(int, word);
        QFETCH(QByteArray, expected);
        const auto f = read ? t_modbus_codec::read_request(255, 4, uint16_t(reg), uint16_t(word))
                            : t_modbus_codec::write_request(255, 6, uint16_t(reg), uint16_t(word));
        QCOMPARE(frame_bytes(f), expected);
    }

    void seal_writes_crc_low_byte_first() {
        QByteArray f = QByteArray::fromHex("ff0607d215b30000");
        // Sealing an eight-byte buffer overwrites its last two bytes with the CRC of the six
        // before them, low byte first (72 then 7c). A one-byte buffer is refused and left as it
        // was.
        QVERIFY(t_modbus_codec::seal(reinterpret_cast<uint8_t*>(f.data()), 8));
        QCOMPARE(f, QByteArray::fromHex("ff0607d215b3727c"));
        uint8_t one = 0x5A;
        QVERIFY(!t_modbus_codec::seal(&one, 1));
        QCOMPARE(one, uint8_t(0x5A));
    }

    void check_reply_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("data_len");
        QTest::addColumn<int>("exception_code"); // -1: not an exception
        using C = t_modbus_codec::Check;
        // data_len 4 counts only the register bytes 01 02 03 04, after the unit, function and byte
        // count.
        QTest::newRow("two registers") << kTwoRegs << int(C::Ok) << 4 << -1;
        QTest::newRow("crc bytes swapped")
            << QByteArray::fromHex("ff0404010203044445") << int(C::BadCrc) << 0 << -1;
        QTest::newRow("one byte") << QByteArray::fromHex("ff") << int(C::TooShort) << 0 << -1;
        QTest::newRow("empty") << QByteArray() << int(C::TooShort) << 0 << -1;
        // Function 0x84 is 0x04 with the high bit set, which marks an exception carrying code 2.
        // Status stays Ok because status describes the framing and CRC, while the exception flag
        // is separate.
        QTest::newRow("exception 2") << QByteArray::fromHex("ff8402a331") << int(C::Ok) << 0 << 2;
        // The byte count claims 32 bytes, four arrived: only those four may be read.
        QTest::newRow("byte count past the payload")
            << QByteArray::fromHex("ff042000010002444d") << int(C::Ok) << 4 << -1;
        // A CRC that checks over a payload too short for a header: no register in it.
        QTest::newRow("unit and crc only") << QByteArray::fromHex("ffff00") << int(C::Ok) << 0 << -1;
        // Two bytes ff ff are exactly the CRC of an empty message (see crc16_check_values), so
        // this frame passes the check with no header and no data.
        QTest::newRow("crc of nothing") << QByteArray::fromHex("ffff") << int(C::Ok) << 0 << -1;
    }
    void check_reply() {
        QFETCH(QByteArray, payload);
        QFETCH(int, status);
        QFETCH(int, data_len);
        QFETCH(int, exception_code);
        const auto r = t_modbus_codec::check_reply(bytes(payload), size_t(payload.size()));
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.data_len, data_len);
        // The exception flag is always compared, and the code only when the row expects an
        // exception.
        QCOMPARE(r.exception, exception_code >= 0);
        if (exception_code >= 0)
            QCOMPARE(int(r.exception_code), exception_code);
    }
};
ZM_TEST(ModbusCodecTest)

class ModbusClientTest : public QObject {
    Q_OBJECT
  private slots:
    // Steps: "open:<reg>[x<quantity>]" a read of unit 255, function 4 sent (2 registers unless said),
    // "wait:<ms>" time passes, "tick" the idle expiry, "feed:<hex>" a received payload, "state" notes
    // whether a read is still open. Each delivery is noted as "<start_reg>/<register bytes>".
    void transactions_data() {
        // start is the clock value in milliseconds at which the first step runs, so a row can
        // place the read anywhere in the day.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("deliveries");
        QTest::addColumn<QStringList>("logs");
        // kTwoRegs answers the default open: unit 255, function 4, two registers, four data bytes.
        const QString reply = "feed:" + QString(kTwoRegs.toHex());
        // The first copy closes the read after 120 ms with four register bytes. The second finds
        // nothing open and is logged as expired.
        QTest::newRow("answered once, the duplicate expired")
            << qint64(1000) << "open:1000 wait:120 " + reply + " " + reply << QStringList{"1000/4"}
            << QStringList{"Modbus packet parse OK. Len: 4; time: 120; start_reg: 1000",
                           "Modbus transaction expired (modbus_req_time==0)"};
        QTest::newRow("no read sent") << qint64(1000) << reply << QStringList{}
                                      << QStringList{"Modbus transaction expired (modbus_req_time==0)"};
        // At exactly 500 ms the tick leaves the read open, while the next row's 501 ms forgets it,
        // so the limit includes 500.
        QTest::newRow("still open at 500 ms")
            << qint64(1000) << "open:2000 wait:500 tick " + reply << QStringList{"2000/4"} << QStringList{};
        QTest::newRow("forgotten after 501 ms")
            << qint64(1000) << "open:2000 wait:501 tick " + reply << QStringList{}
            << QStringList{"Modbus transaction expired (modbus_req_time==0)"};
        // The second open replaces the first and restarts the timer. The tick comes 800 ms after
        // the first open but only 300 ms after the second, so the reply answers register 2000.
        QTest::newRow("a late reply answers the newer read")
            << qint64(1000) << "open:1000 wait:500 open:2000 wait:300 tick " + reply << QStringList{"2000/4"}
            << QStringList{"time: 300; start_reg: 2000"};
        // A one-byte payload is logged as too short but leaves the read open, so the following
        // good reply still answers it.
        QTest::newRow("one byte leaves it open")
            << qint64(1000) << "open:3000 feed:ff " + reply << QStringList{"3000/4"}
            << QStringList{"Invalid modbus packet len: 1"};
        QTest::newRow("swapped crc leaves it open")
            << qint64(1000) << "open:3000 feed:ff0404010203044445 " + reply << QStringList{"3000/4"}
            << QStringList{"Invalid modbus crc"};
        // An exception closes the read with zero register bytes, so the reply after it finds
        // nothing open.
        QTest::newRow("exception reply closes it with no registers")
            << qint64(1000) << "open:3000 feed:ff8402a331 " + reply << QStringList{"3000/0"}
            << QStringList{"Modbus exception 2 at register 3000",
                           "Modbus transaction expired (modbus_req_time==0)"};
        QTest::newRow("byte count past the payload")
            << qint64(1000) << "open:1000x16 feed:ff042000010002444d" << QStringList{"1000/4"}
            << QStringList{"Modbus packet parse OK. Len: 32"};
        // The clock is monotonic: a read sent just before midnight is answered 200 ms later, not -86 s.
        QTest::newRow("across midnight") << qint64(86399900) << "open:1000 wait:200 tick " + reply
                                         << QStringList{"1000/4"} << QStringList{"time: 200;"};

        // Only the reply that carries what the open read asked for answers it; every other frame on the
        // line gets one log line and leaves the read open for its own reply.
        const QString poll16 = sixteen_regs("ff04");
        // The echo's third byte is the register's high byte 07, which the client reads as a byte
        // count. The log therefore shows byte count 7 against the 32 a sixteen-register read asks
        // for.
        QTest::newRow("write echo during a poll")
            << qint64(1000) << "open:2000x16 " + feed("ff0607d0002a") + " wait:100 " + poll16
            << QStringList{"2000/32"}
            << QStringList{"Modbus reply does not answer the open read (unit 255, function 6, byte count 7; "
                           "asked unit 255, function 4, byte count 32): dropped",
                           "Modbus packet parse OK. Len: 32; time: 100; start_reg: 2000"};
        QTest::newRow("wrong function") << qint64(1000) << "open:1000x16 " + sixteen_regs("ff03") + " state"
                                        << QStringList{"open"} << QStringList{"function 3, byte count 32"};
        QTest::newRow("wrong unit") << qint64(1000) << "open:1000x16 " + sixteen_regs("0104") + " state"
                                    << QStringList{"open"} << QStringList{"(unit 1, function 4"};
        QTest::newRow("wrong byte count")
            << qint64(1000) << "open:1000x16 feed:" + QString(kTwoRegs.toHex()) + " state"
            << QStringList{"open"} << QStringList{"byte count 4; asked"};
        QTest::newRow("exception reply to a write")
            << qint64(1000) << "open:1000x16 " + feed("ff8602") + " state " + poll16
            << QStringList{"open", "1000/32"} << QStringList{"function 134, byte count 2"};
        QTest::newRow("exception reply from another unit")
            << qint64(1000) << "open:1000x16 " + feed("018402") + " state" << QStringList{"open"}
            << QStringList{"(unit 1, function 132"};
        QTest::newRow("late reply to a shorter read")
            << qint64(1000) << "open:2000x1 wait:100 open:1000x16 " + feed("ff04020011") + " " + poll16
            << QStringList{"1000/32"}
            << QStringList{"byte count 2; asked unit 255, function 4, byte count 32"};
    }
    void transactions() {
        QFETCH(qint64, start);
        QFETCH(QString, steps);
        QFETCH(QStringList, deliveries);
        QFETCH(QStringList, logs);
        LogCapture cap;
        t_modbus_client client;
        // The client never reads a clock itself: every call takes now, which only wait steps
        // advance.
        qint64 now = start;
        QStringList got;
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            const QString arg = step.section(':', 1);
            if (step.startsWith("open:")) {
                const QStringList reg_quantity = arg.split('x');
                // value(1, "2") supplies a quantity of two registers when the step has no "x".
                client.open(255, 4, uint16_t(reg_quantity[0].toInt()),
                            uint16_t(reg_quantity.value(1, "2").toInt()), now);
            } else if (step == "state") {
                got << (client.is_open() ? "open" : "closed");
            } else if (step.startsWith("wait:")) {
                now += arg.toInt();
            } else if (step == "tick") {
                client.expire(now);
            } else {
                const QByteArray p = QByteArray::fromHex(arg.toLatin1());
                // feed returns true only for a frame that answers the open read, and that answer
                // must also leave no read open.
                if (client.feed(bytes(p), p.size(), now)) {
                    QVERIFY(!client.is_open());
                    got << QString("%1/%2").arg(client.reply().start_reg).arg(client.reply().reg_bytes);
                }
            }
        }
        QCOMPARE(got, deliveries);
        for (const QString& l : logs)
            QVERIFY2(cap.contains(l), qPrintable(l));
    }

    void reply_words_as_received() {
        t_modbus_client client;
        // Opened at time 1 and answered at time 2, so the read is well within its limit.
        client.open(255, 4, 1000, 2, 1);
        QVERIFY(client.feed(bytes(kTwoRegs), kTwoRegs.size(), 2));
        const auto* b = reinterpret_cast<const uint8_t*>(client.reply().words);
        // words holds the register bytes in wire order, high byte first in each register, not
        // converted to host order.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b), 4), QByteArray::fromHex("01020304"));
    }
};
ZM_TEST(ModbusClientTest)
#include "test_modbus.moc"
