// The BLE link session on its own, without a form or a dialog: what goes to the adapter and what the
// session reports for sequences of user actions, link records and ticks that come close together.
#include "ble/blelinksession.h"
#include "link/adapterpacket.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zmtest;

namespace {
const QByteArray kMac = QByteArray::fromHex("112233445566");

// The dialog as the session sees it: a fixed connection sequence, and a device that refuses any reply
// starting with "ERR".
struct FakeClient : BleLinkSession::Client {
    QVector<QString> sequence;
    QStringList* events = nullptr;
    QVector<QString> connect_sequence() const override { return sequence; }
    bool accept_text_reply(const QString& text, int, int) override {
        *events << "text " + text;
        return !text.startsWith("ERR");
    }
};

struct Rig {
    FakeClient client;
    BleLinkSession session{&client};
    QStringList events;

    Rig() {
        client.events = &events;
        client.sequence = {"AT+A", "AT+B"};
        // Frames as they leave in PKT_BLE_TX packets: the op code, and a write's command text.
        session.set_sender([this](uint8_t* p, uint8_t len) {
            if (len < 8 || p[0] != zm::PKT_BLE_TX)
                return false;
            const uint8_t* f = p + 5; // after the type and the magic
            switch (f[0]) {
            case 0x81:
                events << "tx connect " + QByteArray(reinterpret_cast<const char*>(f + 1), 6).toHex();
                break;
            case 0x82:
                events << "tx read";
                break;
            case 0x83:
                events << "tx " + QString::fromLatin1(reinterpret_cast<const char*>(f + 2), f[1] - 1);
                break;
            case 0x84:
                events << "tx disconnect";
                break;
            default:
                events << "tx ?";
                break;
            }
            return true;
        });
        QObject::connect(&session, &BleLinkSession::controls_enabled,
                         [this](bool on) { events << QString("controls %1").arg(on ? "on" : "off"); });
        QObject::connect(&session, &BleLinkSession::sending,
                         [this](const QString& c) { events << "sending " + c; });
        QObject::connect(&session, &BleLinkSession::connected, [this] { events << "connected"; });
        QObject::connect(&session, &BleLinkSession::failed, [this](t_sm_res r, const QString& c) {
            events << QString("failed %1 %2").arg(int(r)).arg(c);
        });
        QObject::connect(&session, &BleLinkSession::acknowledged,
                         [this](const QString& c) { events << "ack " + c; });
        QObject::connect(&session, &BleLinkSession::ct_part_received,
                         [this](const zm::t_ble_ct_part& p) { events << QString("ct part %1").arg(p.part); });
        QObject::connect(&session, &BleLinkSession::peer_part_received, [this](const zm::t_ble_peer_part& p) {
            events << QString("peer part %1 (%2)").arg(p.part).arg(p.entries.size());
        });
    }
    void record(int kind, const QByteArray& body) {
        QByteArray p(63, '\0');
        p[0] = 14;
        p[1] = char(kind);
        p.replace(2, body.size(), body);
        session.on_ble_data(zm::decode_ble_cfg(reinterpret_cast<const uint8_t*>(p.constData())));
    }
    // A reply block as a kind-3 record: its length, then the block (type byte 2, text from byte 3).
    void reply(const QByteArray& block) { record(3, char(block.size()) + block); }
    // Steps: connect, disconnect, release, single:CMD, seq:A,B (read:A,B reads the device), tickN, up,
    // down, avail (link states 1, 2, 5), ok:TEXT (a text reply), or a mark "|" among the events.
    void run(const QString& script) {
        for (const QString& raw : script.split(" / ")) {
            const QString s = raw.trimmed();
            const QString arg = s.section(':', 1);
            if (s == "mark")
                events << "|";
            else if (s == "connect")
                session.connect_device(kMac, 1);
            else if (s == "disconnect")
                session.disconnect_device();
            else if (s == "release")
                session.release();
            else if (s.startsWith("single:"))
                session.send_command(arg);
            else if (s.startsWith("seq:") || s.startsWith("read:"))
                session.run_sequence(arg.split(',').toVector(), s.startsWith("read:"));
            else if (s.startsWith("tick"))
                for (int i = 0, n = s == "tick" ? 1 : s.mid(4).toInt(); i < n; ++i)
                    session.tick();
            else if (s == "up" || s == "down" || s == "avail")
                record(2, QByteArray(1, '\x81') + char(s == "up" ? 1 : s == "down" ? 2 : 5));
            else if (s.startsWith("ok:"))
                reply(QByteArray("\x00\x00\x01", 3) + arg.toLatin1() + '\0');
            else
                QFAIL(qPrintable("unknown step " + s));
        }
    }
    QString after_mark() const {
        const int m = events.lastIndexOf("|");
        return events.mid(m + 1).join(" ; ");
    }
};
} // namespace

class BleLinkSessionTest : public QObject {
    Q_OBJECT
  private slots:
    // Each script ends with a mark; the events after it are compared.
    void steps_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // The connection sequence: each command on the fourth tick after the previous answer, the
        // controls come on once the last one was answered.
        QTest::newRow("connection sequence")
            << "connect / mark / up / tick3 / tick / avail / ok:A1 / tick4 / avail / ok:B1"
            << "connected ; sending AT+A ; tx AT+A ; tx read ; text A1 ; ack AT+A ; sending AT+B ; tx AT+B ; "
               "tx read ; text B1 ; ack AT+B ; controls on";
        QTest::newRow("refused reply stops the sequence")
            << "connect / up / tick4 / avail / ok:A1 / mark / seq:X,Y,Z / tick4 / avail / ok:ERR / tick20"
            << "controls off ; sending X ; tx X ; tx read ; text ERR ; controls on";
        // A single command answered after a sequence stopped early never moves that sequence on.
        QTest::newRow("single after a time-out")
            << "connect / up / mark / tick4 / tick11 / single:AT+CDAT=? / avail / ok:D / tick20"
            << "tx AT+A ; failed 1 AT+A ; tx AT+CDAT=? ; tx read ; text D ; ack AT+CDAT=?";
        // A single command while a sequence command waits is refused as its own; the sequence goes on.
        QTest::newRow("single refused while busy")
            << "connect / up / tick4 / mark / single:AT+F / avail / ok:A1 / tick4"
            << "failed 5 AT+F ; tx read ; text A1 ; ack AT+A ; sending AT+B ; tx AT+B";
        QTest::newRow("single without a link") << "mark / single:AT+F / tick20"
                                               << "failed 4 AT+F";
        // Answers to a single command enable the controls only once a sequence read the device.
        QTest::newRow("single before the device was read")
            << "connect / up / tick4 / avail / ok:ERR / mark / single:AT+F / avail / ok:F1"
            << "tx AT+F ; tx read ; text F1 ; ack AT+F";
        QTest::newRow("single after the device was read")
            << "connect / up / tick4 / avail / ok:A1 / tick4 / avail / ok:B1 / mark / single:AT+F / avail / "
               "ok:F1"
            << "tx AT+F ; tx read ; text F1 ; ack AT+F ; controls on";
        // The dialog closed while a command waited to go out: only the disconnect leaves.
        QTest::newRow("release drops the waiting command")
            << "connect / up / tick2 / mark / release / tick2 / down / tick20"
            << "tx disconnect ; failed 2 AT+A";
        // A connect answered after the dialog closed: nobody will use the link, it goes at once.
        QTest::newRow("late connected after release") << "connect / release / mark / up"
                                                      << "tx disconnect";
        QTest::newRow("link lost mid-sequence") << "connect / up / tick4 / mark / down / tick20 / avail"
                                                << "failed 2 AT+A";
        QTest::newRow("command too long")
            << "connect / up / tick4 / avail / ok:A1 / tick4 / avail / ok:B1 / mark / "
               "seq:AT+0123456789012345678901234567890123456789 / tick4"
            << "controls off ; sending AT+0123456789012345678901234567890123456789 ; "
               "failed 6 AT+0123456789012345678901234567890123456789 ; controls on";
    }
    void steps() {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        LogCapture log;
        Rig rig;
        rig.run(script);
        QCOMPARE(rig.after_mark(), expected);
    }

    // Table and peer parts go out as decoded values and count as answered; a table part is no text.
    void reply_parts() {
        LogCapture log;
        Rig rig;
        rig.client.sequence = {"AT+CT1", "AT+PEER"};
        rig.run("connect / up / tick4 / avail / mark");
        QByteArray ct(3 + 14 * 4, '\0');
        ct[2] = 2;
        rig.reply(ct);
        rig.run("tick4 / avail");
        QByteArray peers(3 + 2 * 28, '\xff');
        peers[0] = peers[1] = 0;
        peers[2] = 16;
        rig.reply(peers);
        QCOMPARE(rig.after_mark(),
                 QString("ct part 1 ; ack AT+CT1 ; sending AT+PEER ; tx AT+PEER ; tx read ; "
                         "peer part 0 (2) ; ack AT+PEER ; controls on"));
    }
};

ZM_TEST(BleLinkSessionTest)
#include "test_blelinksession.moc"
