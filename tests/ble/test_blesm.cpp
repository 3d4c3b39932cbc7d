// The BLE link state machine driven step by step: what goes to the adapter and what is reported, for
// sequences of requests, link records and ticks that come close together.
#include "ble/t_ble_sm.h"
#include "devices/zmbasedevice.h"
#include "link/tcbaseexchanger.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zmtest;

namespace {
const QByteArray kMac = QByteArray::fromHex("112233445566");

// Records every frame and every outcome as text: "tx <len> <hex, trailing zeros cut>", "res <n> [hex]".
struct Probe {
    t_ble_sm sm;
    QStringList events;
    Probe() {
        // Frames are fixed-length buffers padded with zeros. Trailing zeros are cut before
        // printing, so expectations never end in 00, even where a frame's own last data byte is
        // zero.
        QObject::connect(&sm, &t_ble_sm::send_ble_request, [this](uint8_t* d, uint8_t len) {
            QByteArray b(reinterpret_cast<const char*>(d), len);
            while (b.endsWith('\0'))
                b.chop(1);
            // The length comes before the hex, so "tx 42" is a full frame and "tx 2 823c" a
            // two-byte one.
            events << QString("tx %1 %2").arg(len).arg(QString(b.toHex()));
        });
        // A non-ok outcome that carries data is flagged, so rows also check that failures report
        // nothing but their code.
        QObject::connect(&sm, &t_ble_sm::on_complete, [this](t_sm_res res, uint8_t* d, uint8_t len) {
            QString e = QString("res %1").arg(int(res));
            if (res == sm_res_ok)
                e += " " + QString(QByteArray(reinterpret_cast<const char*>(d), len).toHex());
            else if (d || len)
                e += " unexpected data";
            events << e;
        });
    }
    // Builds a 63-byte record as it arrives from the adapter: byte 0 is 14, byte 1 the kind, the
    // body from byte 2. It is then decoded and fed to the machine as the form would.
    void record(int kind, const QByteArray& body) {
        QByteArray p(63, '\0');
        p[0] = 14;
        p[1] = char(kind);
        p.replace(2, body.size(), body);
        const zm::t_ble_cfg_data_struct rec =
            zm::decode_ble_cfg(reinterpret_cast<const uint8_t*>(p.constData()));
        sm.on_ble_packet(&rec);
    }
    // Steps: mark (a "|" among the events), connect, disconnect, abandon, cmd:TEXT, delayed:TEXT, tick or
    // tickN, state:N (kind 2), data:HEX (kind 3 with its length), raw3:HEX (kind 3 body as given), kind:N.
    void run(const QStringList& steps) {
        for (const QString& s : steps) {
            // section(':', 1) returns everything after the first colon (the end defaults to the
            // last section), so command text keeps any further colons. For steps without one it is
            // empty.
            const QString arg = s.section(':', 1);
            if (s == "mark")
                events << "|";
            else if (s == "connect")
                sm.do_connect(kMac, 1);
            else if (s == "disconnect")
                sm.do_disconnect();
            else if (s == "abandon")
                sm.abandon();
            else if (s.startsWith("cmd:"))
                sm.send_cmd(arg);
            else if (s.startsWith("delayed:"))
                sm.send_delayed(arg);
            else if (s.startsWith("tick")) {
                // "tick" is one tick and "tick11" eleven.
                const int n = s == "tick" ? 1 : s.mid(4).toInt();
                for (int i = 0; i < n; ++i)
                    sm.on_tick();
            } else if (s.startsWith("state:"))
                record(2, QByteArray(1, char(0x81)) + char(arg.toInt()));
            else if (s.startsWith("data:")) {
                const QByteArray d = QByteArray::fromHex(arg.toLatin1());
                // data: prepends the true length. raw3: leaves the length byte to the step, so a
                // row can send a length that does not match.
                record(3, char(d.size()) + d);
            } else if (s.startsWith("raw3:"))
                record(3, QByteArray::fromHex(arg.toLatin1()));
            else if (s.startsWith("kind:"))
                record(arg.toInt(), QByteArray::fromHex("0101"));
            else
                QFAIL(qPrintable("unknown step " + s));
        }
    }
};

// The connect frame: 81, the six MAC bytes, then the address-type argument 1 passed by the connect
// step.
const QString kConnect = "tx 42 81112233445566"
                         "01";
const QString kCdat = "tx 42 830a41542b434441543d3f"; // "AT+CDAT=?" and its NUL
const QString kPrms = "tx 42 830a41542b50524d533d3f"; // "AT+PRMS=?"
// The two-byte frame the machine sends when state 5 arrives for a waiting command.
const QString kRead = "tx 2 823c";
} // namespace

class BLEStateMachineTest : public QObject {
    Q_OBJECT
  private slots:
    void sequences_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("events");
        // Result codes, as the rows show them: 0 ok with data, 1 timeout, 2 link lost, 3
        // connected, 4 not connected, 5 busy, 6 command too long.
        const QStringList up{"connect", "state:1"};
        const QStringList upEv{kConnect, "res 3"};

        QTest::newRow("connect: 40 ticks still wait")
            << QStringList{"connect", "tick40"} << QStringList{kConnect};
        // The connect's timeout falls on the 41st tick, one after the 40 that still wait.
        QTest::newRow("connect: times out on the 41st tick")
            << QStringList{"connect", "tick41"} << QStringList{kConnect, "res 1"};
        QTest::newRow("connected, then a command goes out")
            << up + QStringList{"cmd:AT+CDAT=?"} << upEv + QStringList{kCdat};
        QTest::newRow("command before any link: refused, nothing sent")
            << QStringList{"cmd:AT+CDAT=?"} << QStringList{"res 4"};
        // The link check comes first: during the first connect a command is "not connected", not "busy".
        QTest::newRow("command while the first connect waits: not connected, the connect goes on")
            << QStringList{"connect", "cmd:AT+CDAT=?", "state:1"} << QStringList{kConnect, "res 4", "res 3"};
        // With the link already up, the link check passes and the pending reconnect makes the
        // command busy instead.
        QTest::newRow("command while a reconnect waits: busy, the connect goes on")
            << up + QStringList{"connect", "cmd:AT+CDAT=?", "state:1"}
            << upEv + QStringList{kConnect, "res 5", "res 3"};
        // The busy refusal leaves the waiting PRMS in place, and the data answers it.
        QTest::newRow("command while a command waits: busy")
            << up + QStringList{"cmd:AT+PRMS=?", "cmd:AT+CDAT=?", "data:01"}
            << upEv + QStringList{kPrms, "res 5", "res 0 01"};
        QTest::newRow("second connect while the first waits: busy")
            << QStringList{"connect", "connect", "tick41"} << QStringList{kConnect, "res 5", "res 1"};
        QTest::newRow("answer: data ready, read, data")
            << up + QStringList{"cmd:AT+CDAT=?", "state:5", "data:aabb01414243"}
            << upEv + QStringList{kCdat, kRead, "res 0 aabb01414243"};
        QTest::newRow("command: 10 ticks wait, the 11th times out")
            << up + QStringList{"cmd:AT+CDAT=?", "tick10", "mark", "tick"}
            << upEv + QStringList{kCdat, "|", "res 1"};
        // Eight ticks, then state 5, then ten more: 18 in all without a timeout, because state 5
        // restarts the count.
        QTest::newRow("data ready restarts the time-out")
            << up + QStringList{"cmd:AT+CDAT=?", "tick8", "state:5", "tick10", "data:01", "tick"}
            << upEv + QStringList{kCdat, kRead, "res 0 01"};
        QTest::newRow("data ready restarts the time-out: 11 ticks after it")
            << up + QStringList{"cmd:AT+CDAT=?", "tick8", "state:5", "tick11"}
            << upEv + QStringList{kCdat, kRead, "res 1"};
        // Data or state 5 during a connect is neither an answer nor a read trigger; only state 1
        // ends the connect.
        QTest::newRow("data while a connect waits: not an answer")
            << QStringList{"connect", "data:0102", "state:5", "state:1"} << QStringList{kConnect, "res 3"};
        // After the timeout the command is gone, so late data and state 5 produce nothing, not
        // even a read frame.
        QTest::newRow("data after a time-out is ignored")
            << up + QStringList{"cmd:AT+CDAT=?", "tick11", "data:0102", "state:5"}
            << upEv + QStringList{kCdat, "res 1"};
        QTest::newRow("link lost during a command, then no link")
            << up + QStringList{"cmd:AT+CDAT=?", "state:4", "cmd:AT+CDAT=?"}
            << upEv + QStringList{kCdat, "res 2", "res 4"};
        QTest::newRow("connected report for a waiting command")
            << up + QStringList{"cmd:AT+CDAT=?", "state:1"} << upEv + QStringList{kCdat, "res 3"};
        QTest::newRow("delayed: fourth tick sends, answer arrives")
            << up + QStringList{"delayed:AT+CDAT=?", "tick4", "state:5", "data:05"}
            << upEv + QStringList{kCdat, kRead, "res 0 05"};
        // Three ticks send nothing, the fourth sends, nine more wait, and the next times out: the
        // sending tick is the first of the eleven.
        QTest::newRow("delayed: the sending tick counts; the 10th after it times out (11 in all)")
            << up + QStringList{"delayed:AT+CDAT=?", "tick3", "mark", "tick", "mark", "tick9", "mark", "tick"}
            << upEv + QStringList{"|", kCdat, "|", "|", "res 1"};
        // The delayed command silently ends the waiting PRMS. data:01, arriving before the delayed
        // send, produces nothing, and data:02 after it answers CDAT.
        QTest::newRow("delayed replaces a waiting command; the late answer serves the new one")
            << up + QStringList{"cmd:AT+PRMS=?", "delayed:AT+CDAT=?", "data:01", "tick4", "data:02"}
            << upEv + QStringList{kPrms, kCdat, "res 0 02"};
        QTest::newRow("delayed with the link down: refusal and time-out in one tick")
            << QStringList{"delayed:AT+CDAT=?", "tick3", "mark", "tick"}
            << QStringList{"|", "res 4", "res 1"};
        // The delayed command drops the waiting connect without reporting it. On its fourth tick,
        // with no link, it reports 4 and then 1 together.
        QTest::newRow("delayed while a connect waits: the connect is abandoned")
            << QStringList{"connect", "delayed:AT+CDAT=?", "tick4"}
            << QStringList{kConnect, "res 4", "res 1"};
        // The second delayed command restarts the four-tick count and the first is never sent.
        QTest::newRow("two delayed: the second replaces the first")
            << up + QStringList{"delayed:AT+PRMS=?", "tick2", "delayed:AT+CDAT=?", "tick3", "mark", "tick"}
            << upEv + QStringList{"|", kCdat};
        QTest::newRow("disconnect: state 2")
            << up + QStringList{"disconnect", "state:2"} << upEv + QStringList{"tx 42 84", "res 2"};
        QTest::newRow("disconnect: state 4")
            << up + QStringList{"disconnect", "state:4"} << upEv + QStringList{"tx 42 84", "res 2"};
        // A disconnect is sent even with no link and waits for a state report like a command,
        // timing out on the eleventh tick.
        QTest::newRow("disconnect with no link is allowed; 11 ticks time it out")
            << QStringList{"disconnect", "tick10", "mark", "tick"} << QStringList{"tx 42 84", "|", "res 1"};
        // Leaving the dialog: nothing of what was running is reported or sent, and the disconnect goes out.
        QTest::newRow("abandon a delayed command: it never goes out; disconnect accepted")
            << up + QStringList{"delayed:AT+CDAT=?", "tick2", "abandon", "disconnect", "tick4", "state:2"}
            << upEv + QStringList{"tx 42 84", "res 2"};
        QTest::newRow("abandon a waiting command: its late answer is not taken")
            << up + QStringList{"cmd:AT+CDAT=?", "abandon", "disconnect", "state:5", "data:01", "state:2"}
            << upEv + QStringList{kCdat, "tx 42 84", "res 2"};
        QTest::newRow("abandon a connect: no time-out reported later")
            << QStringList{"connect", "abandon", "tick41"} << QStringList{kConnect};
        // State 1 while idle only marks the link up, so the command is sent. State 2 ends it with
        // res 2, and the next command is refused.
        QTest::newRow("link reports while idle change only the link flag")
            << QStringList{"state:1", "cmd:AT+CDAT=?", "state:2", "tick11", "cmd:AT+CDAT=?"}
            << QStringList{kCdat, "res 2", "res 4"};
        QTest::newRow("unknown kinds and states are ignored")
            << QStringList{"connect", "kind:1", "kind:9", "state:3", "state:0", "state:5"}
            << QStringList{kConnect};
        // 0x3d = 61 exceeds the 60 data bytes left after the kind and length bytes, so that record
        // is dropped. The empty data record then answers with no payload.
        QTest::newRow("data record claiming more than a record holds is ignored")
            << up + QStringList{"cmd:AT+CDAT=?", "raw3:3d01", "data:"} << upEv + QStringList{kCdat, "res 0 "};
        // 8 + 8 + 24 = 40 characters plus NUL exceed the limit, so the refusal reports 6 and the
        // waiting CDAT is not disturbed.
        QTest::newRow("a command too long for the frame is refused; the waiting one goes on")
            << up +
                   QStringList{"cmd:AT+CDAT=?", "delayed:AT+PRMS=12345678,700,1000,20000,0,4095,1", "data:07"}
            << upEv + QStringList{kCdat, "res 6", "res 0 07"};
        // 39 characters plus NUL give 0x28 = 40, the largest text that fits, making a 42-byte
        // frame with 83 and the length byte.
        QTest::newRow("longest command fits")
            << up + QStringList{"cmd:AT+PRMS=1234567,700,1000,20000,0,4095,1"}
            << upEv + QStringList{"tx 42 8328" +
                                  QString(QByteArray("AT+PRMS=1234567,700,1000,20000,0,4095,1").toHex())};
        // The length check comes before the link check, so the refusal is 6, not 4.
        QTest::newRow("too long: refused even with the link down, nothing sent")
            << QStringList{"cmd:AT+PRMS=12345678,700,1000,20000,0,4095,1"} << QStringList{"res 6"};
    }
    void sequences() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, events);
        Probe p;
        p.run(steps);
        QCOMPARE(p.events, events);
    }

    void logged_commands_hide_the_password() {
        LogCapture cap;
        Probe p;
        p.run({"connect", "state:1", "delayed:AT+PRMS=9172,700,1000,20000,0,4095,1", "tick4"});
        // The log masks the password field but keeps the other values.
        QVERIFY(cap.contains("Send delayed: AT+PRMS=****,700,1000,20000,0,4095,1"));
        // SUPW masks both the password and the next field.
        p.run({"delayed:AT+SUPW=9172,secret99999999999999999999999999,"});
        QVERIFY(cap.contains("AT+SUPW=****,****,"));
        // No log line at all, including ones not checked above, may contain either secret.
        for (const QString& l : cap.lines()) {
            QVERIFY2(!l.contains("9172"), qPrintable(l));
            QVERIFY2(!l.contains("secret"), qPrintable(l));
        }
        // The frame itself carries the password unchanged.
        QVERIFY(p.events.contains("tx 42 8325" +
                                  QString(QByteArray("AT+PRMS=9172,700,1000,20000,0,4095,1").toHex())));
    }

    // The frame as it reaches the adapter: wrapped by the device form with magic and CRC-16/CCITT-FALSE.
    void write_frame_on_the_wire() {
        // Captures what the form hands to the exchanger instead of sending it to a device.
        struct Recorder : tcBaseExchanger {
            QList<QByteArray> sent;
            int SendRaw(uint8_t, uint8_t* data, uint8_t len) override {
                sent << QByteArray(reinterpret_cast<const char*>(data), len);
                return len;
            }
        } ex;
        ZMBaseDevice form;
        form.set_exchanger(&ex);
        // The form gets the exchanger and an on_hid_connect call before any frame is sent through
        // it.
        form.on_hid_connect();
        t_ble_sm sm;
        QObject::connect(&sm, &t_ble_sm::send_ble_request,
                         [&form](uint8_t* d, uint8_t len) { form.send_ble_frame(d, len); });
        // A kind-2 record with state 1 at byte 3 marks the link up, so send_cmd is not refused.
        // Byte 2 is left 0 here, unlike Probe's 0x81.
        QByteArray rec(63, '\0');
        rec[0] = 14;
        rec[1] = 2;
        rec[3] = 1;
        const zm::t_ble_cfg_data_struct up =
            zm::decode_ble_cfg(reinterpret_cast<const uint8_t*>(rec.constData()));
        sm.on_ble_packet(&up);
        sm.send_cmd("AT+CDAT=?");
        QCOMPARE(ex.sent.size(), 1);
        // The whole wire image is compared as hex: the leading bytes, the command frame with its
        // zero padding, and the two CRC bytes at the end. Any change in padding length or in the
        // CRC input shows up here.
        QCOMPARE(ex.sent[0].toHex(),
                 QByteArray("0fefbefe15830a41542b434441543d3f") + QByteArray(62, '0') + QByteArray("2e72"));
    }
};
ZM_TEST(BLEStateMachineTest)
#include "test_blesm.moc"
