// The flow meter's conversation without its form: what each tick, write and received payload puts on the
// line and which decoded values come out. Frames are literal bytes or built with the tests' own CRC.
#include "common/clock.h"
#include "flowmeter/dfmtestutil.h"
#include "flowmeter/flowmetersession.h"
#include "link/adapterpacket.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zmtest;

namespace {
// Prints a missing value as "-" so an absent field still keeps its place in the recorded line. The
// two overloads cover the 32-bit and 16-bit fields of the blocks.
QString opt(const std::optional<uint32_t>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}
QString opt(const std::optional<uint16_t>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}

// A sixteen-register reply of unit 255, function 4, register i holding `first` + i.
QString block_reply(int first) {
    QVector<uint16_t> regs;
    for (int i = 0; i < 16; ++i)
        regs << uint16_t(first + i);
    // The "feed:" prefix makes the result a ready step for Recorder::run. For example,
    // block_reply(1) carries registers 1 to 16, CRC included.
    return "feed:" + QString(dfmtest::read_reply(regs).toHex());
}
// Appends the tests' CRC to a hand-written frame and returns plain hex with no step prefix, so it
// can appear both in a step and in an expected "tx" line.
QString hex_with_crc(const char* hex) {
    return QString(dfmtest::with_crc(QByteArray::fromHex(hex)).toHex());
}

// Records the RS485 frames a session sends and the values it hands out, one line each.
struct Recorder {
    FlowMeterSession session;
    // Holds one line per frame sent or signal emitted, in the order they happened; setting link_up
    // to false makes the sender refuse every packet.
    QStringList out;
    bool link_up = true;

    Recorder() {
        // The sender accepts only RS485 transmit packets of at least five bytes while link_up
        // holds. It records packet[4] bytes starting at offset 5, so byte 4 is taken as the frame
        // length and bytes 0 to 4 as the adapter header. A false return is what the unplugged row
        // expects to surface as "sent 0".
        session.set_sender([this](uint8_t* packet, uint8_t len) {
            if (len < 5 || packet[0] != zm::PKT_RS485_TX || !link_up)
                return false;
            out << "tx " + QByteArray(reinterpret_cast<const char*>(packet + 5), packet[4]).toHex();
            return true;
        });
        QObject::connect(&session, &FlowMeterSession::reply_received,
                         [this](quint16 reg, const QByteArray& r) {
                             // Notes the register and the payload size in bytes, so sixteen
                             // registers read from 1000 give "reply 1000/32".
                             out << QString("reply %1/%2").arg(reg).arg(r.size());
                         });
        QObject::connect(&session, &FlowMeterSession::data_block, [this](const zm::dfm::DataBlock& b) {
            // Fields print in a fixed order, and "-" marks a field the reply was too short to
            // carry.
            out << QString("data %1 %2 %3,%4,%5 %6 %7 %8 %9")
                       .arg(opt(b.current), opt(b.reverse), opt(b.counter[0]), opt(b.counter[1]),
                            opt(b.counter[2]), opt(b.litres), opt(b.temp_ext), opt(b.temp_int),
                            opt(b.momentary));
        });
        QObject::connect(
            &session, &FlowMeterSession::settings_block, [this](const zm::dfm::SettingsBlock& b) {
                out << QString("settings %1 %2 %3").arg(opt(b.netaddress), opt(b.fw_version), opt(b.ppl));
            });
        QObject::connect(&session, &FlowMeterSession::adc_block, [this](const zm::dfm::AdcBlock& b) {
            QStringList ch;
            for (const auto& c : b.channel)
                ch << (c ? QString("%1/%2").arg(c->first).arg(c->second) : QStringLiteral("-"));
            out << "adc " + ch.join(' ');
        });
    }

    // "tick", "wait:<ms>", "feed:<hex>", "suspend", "resume", "unplug", "address:<n>", "ppl:<n>", "reboot".
    void run(const QString& steps) {
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            // section(':', 1) takes everything after the first colon, and is empty for steps such
            // as "tick" that have none.
            const QString arg = step.section(':', 1);
            if (step == "tick") {
                session.tick();
            } else if (step.startsWith("wait:")) {
                // Advances the manual clock installed by init, so poll intervals and read expiry
                // run without real sleeping.
                zm::testing::advance_clock(arg.toInt());
            } else if (step.startsWith("feed:")) {
                const QByteArray p = QByteArray::fromHex(arg.toLatin1());
                session.on_rs485_data(reinterpret_cast<const uint8_t*>(p.constData()), p.size());
            } else if (step.startsWith("rs232:")) {
                const QByteArray p = QByteArray::fromHex(arg.toLatin1());
                // Feeds the same hex through the RS232 entry point instead of the RS485 one.
                session.on_rs232_data(reinterpret_cast<const uint8_t*>(p.constData()), p.size());
            } else if (step == "suspend" || step == "resume") {
                session.set_suspended(step == "suspend");
            } else if (step == "unplug") {
                link_up = false;
            } else if (step.startsWith("address:")) {
                // The write's bool result prints as 1 or 0, recorded after any tx line the write
                // produced.
                out << QString("sent %1").arg(session.write_address(uint16_t(arg.toInt())));
            } else if (step.startsWith("ppl:")) {
                out << QString("sent %1").arg(session.write_ppl(uint16_t(arg.toInt())));
            } else if (step == "reboot") {
                out << QString("sent %1").arg(session.send_reboot());
            } else {
                // QFAIL returns from run, so a misspelt step ends the row instead of being
                // silently skipped.
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }
};
} // namespace

class FlowMeterSessionTest : public QObject {
    Q_OBJECT
  private slots:
    // Every row runs on the manual clock and the real one is restored afterwards, so the 500 ms
    // limits depend only on wait steps.
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    void steps_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("log");

        // Successive ticks poll 1000, 2000 and 3000, and the fourth wraps back to 1000. Registers
        // 15 and 16 give momentary as 15 + 16 * 65536 = 1048591. The block starting at 0x0201 =
        // 513 gives netaddress 513, fw_version 516 and ppl 517.
        QTest::newRow("three blocks in turn, each decoded")
            << "tick " + block_reply(1) + " wait:500 tick " + block_reply(0x0201) + " wait:500 tick " +
                   block_reply(100) + " wait:500 tick"
            << QStringList{"tx ff0403e800106468", "reply 1000/32",
                           // low word first: registers 1, 2 hold 1 + 2 * 65536
                           "data 131073 262147 393221,524295,655369 786443 12 14 1048591",
                           "tx ff0407d00010e495", "reply 2000/32", "settings 513 516 517",
                           "tx ff040bb800106619", "reply 3000/32", "adc 100/101 102/103 104/105",
                           "tx ff0403e800106468"}
            << "";
        // A value needs all its registers: five of the sixteen claimed give two 32-bit values, nothing past
        // them.
        QTest::newRow("short reply decodes what came")
            << "tick feed:" + hex_with_crc("ff042000010000000200000003")
            << QStringList{"tx ff0403e800106468", "reply 1000/10", "data 1 2 -,-,- - - - -"} << "";
        // Three ticks with no wait each send the next poll, and each new read replaces the open
        // one, so only the 3000 read is answered. The exception closes it with zero bytes, so
        // every ADC channel is "-", and the following block reply finds nothing open.
        QTest::newRow("exception reply decodes nothing")
            << "wait:0 tick wait:0 tick wait:0 tick feed:" + hex_with_crc("ff8402") + " " + block_reply(0)
            << QStringList{"tx ff0403e800106468", "tx ff0407d00010e495", "tx ff040bb800106619",
                           "reply 3000/0", "adc - - -"}
            << "Modbus transaction expired (modbus_req_time==0)";
        // mid(5) strips "feed:", so the same frame arrives over RS232. Registers 0 and 1 give
        // current as 0 + 1 * 65536 = 65536.
        QTest::newRow("rs232 payloads are replies too")
            << "tick rs232:" + block_reply(0).mid(5)
            << QStringList{"tx ff0403e800106468", "reply 1000/32",
                           "data 65536 196610 327684,458758,589832 720906 11 13 983054"}
            << "";
        // While suspended nothing is polled, and an open read still runs out: the transfer's reply
        // limit is the same.
        QTest::newRow("suspended: no poll, the read still expires")
            << "tick suspend wait:501 tick " + block_reply(0) + " resume tick"
            << QStringList{"tx ff0403e800106468", "tx ff0407d00010e495"}
            << "Modbus transaction expired (modbus_req_time==0)";
        // After 600 ms the second tick sends the 2000 poll, which replaces the 1000 read. The
        // block of registers 0 to 15 is therefore decoded as settings: 0, 3 and 4.
        QTest::newRow("the next tick's poll renews a late read")
            << "tick wait:600 tick " + block_reply(0)
            << QStringList{"tx ff0403e800106468", "tx ff0407d00010e495", "reply 2000/32", "settings 0 3 4"}
            << "";
        // A write between a poll and its reply: its echo is no answer, the poll's reply still is.
        QTest::newRow("address write during a poll")
            << "tick address:7 feed:" + hex_with_crc("ff0607d00007") + " " + block_reply(0)
            << QStringList{"tx ff0403e800106468", "tx " + hex_with_crc("ff0607d00007"), "sent 1",
                           "reply 1000/32", "data 65536 196610 327684,458758,589832 720906 11 13 983054"}
            << "Modbus reply does not answer the open read (unit 255, function 6";
        // ppl 1230 is 0x04ce written to register 0x07d4 (2004). The reboot writes 0x15b3 (5555) to
        // 0x07d2 (2002), the same frame the codec test checks.
        QTest::newRow("pulses per litre and reboot writes")
            << "ppl:1230 reboot"
            << QStringList{"tx " + hex_with_crc("ff0607d404ce"), "sent 1", "tx ff0607d215b3727c", "sent 1"}
            << "";
        // With the sender refusing, no tx line appears. The tick's poll is only logged, and the
        // address write returns false.
        QTest::newRow("unplugged: poll and write not sent")
            << "unplug tick address:9" << QStringList{"sent 0"} << "Modbus request error";
    }
    void steps() {
        QFETCH(QString, steps);
        QFETCH(QStringList, expected);
        QFETCH(QString, log);
        // The capture is made before the Recorder so it sees every message. A non-empty log column
        // is checked as a substring anywhere in the captured output.
        LogCapture cap;
        Recorder r;
        r.run(steps);
        QCOMPARE(r.out, expected);
        if (!log.isEmpty())
            QVERIFY2(cap.contains(log), qPrintable(log));
    }
};
ZM_TEST(FlowMeterSessionTest)
#include "test_flowmetersession.moc"
