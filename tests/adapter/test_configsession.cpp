// The adapter configuration chain without its form: which request each tick and answer sends, which
// answers count, and when the chain resends and gives up.
#include "adapter/adapterconfigsession.h"
#include "common/clock.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QMap>
#include <QTest>

using namespace zmtest;

namespace {
// Records the configuration requests a session sends ("R<id>", "W<id>=<value>") and what it tells its
// form, in one list.
struct ConfigRecorder {
    // The session runs without a form: the sender gets raw request bytes, and save_value supplies
    // what the boxes hold.
    AdapterConfigSession session;
    QStringList out;
    // What the form's boxes hold for a save, by parameter id.
    QMap<int, uint32_t> boxes{{0, 4}, {4, 115200}, {5, 4800}};

    ConfigRecorder() {
        session.set_sender([this](uint8_t* p, uint8_t len) {
            // Packets shorter than six bytes are refused and not recorded; byte 0 is 9 for a read
            // and 10 for a write, byte 1 the id, and bytes 2..5 the value.
            if (len < 6)
                return false;
            if (p[0] == 9)
                out << "R" + QString::number(p[1]);
            else if (p[0] == 10)
                out << QString("W%1=%2").arg(p[1]).arg(p[2] | p[3] << 8 | p[4] << 16 | uint32_t(p[5]) << 24);
            return true;
        });
        session.set_save_value([this](int id) {
            // Ids without a box return nullopt, and the session re-reads them (R1..R3), while id 6
            // is still written with 85.
            return boxes.contains(id) ? std::optional<uint32_t>(boxes[id]) : std::nullopt;
        });
        // Notifications go into the same list as requests so the order of both is checked
        // together.
        QObject::connect(&session, &AdapterConfigSession::value_read,
                         [this](int id, uint32_t v) { out << QString("read %1=%2").arg(id).arg(v); });
        QObject::connect(&session, &AdapterConfigSession::read_finished, [this] { out << "read done"; });
        QObject::connect(&session, &AdapterConfigSession::save_finished, [this] { out << "saved"; });
        QObject::connect(&session, &AdapterConfigSession::chain_stalled, [this](int param, bool saving) {
            out << QString("stalled %1 %2").arg(param).arg(saving ? "save" : "read");
        });
        QObject::connect(&session, &AdapterConfigSession::stall_cleared, [this] { out << "cleared"; });
    }

    // "tick", "wait:<ms>", "<id>=<value>" an answer, "save", "suspend", "resume".
    void run(const QString& steps) {
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == "tick") {
                session.tick();
            } else if (step.startsWith("wait:")) {
                zm::testing::advance_clock(step.mid(5).toInt());
            } else if (step == "save") {
                session.start_save();
            } else if (step == "suspend" || step == "resume") {
                session.set_suspended(step == "suspend");
            } else if (step.contains('=')) {
                // The answer record is built directly and handed to on_config_value, with no
                // packet in between.
                zm::t_device_config_param_value v;
                v.param_id = uint8_t(step.section('=', 0, 0).toInt());
                v.value = step.section('=', 1).toUInt();
                session.on_config_value(v);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }
};
} // namespace

class ConfigSessionTest : public QObject {
    Q_OBJECT
  private slots:
    // Each test starts on the manual clock, so waits move time only through wait steps.
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    void chains_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("log");

        QTest::newRow("parameter 0 every tick until answered, then one read per answer")
            << "tick tick 0=3 1=1 2=2 3=3 4=57600 5=9600 6=6 tick"
            << QStringList{"R0",          "R0", "read 0=3", "R1",       "read 1=1",     "R2",
                           "read 2=2",    "R3", "read 3=3", "R4",       "read 4=57600", "R5",
                           "read 5=9600", "R6", "read 6=6", "read done"}
            << "";
        // The answer for id 2 matches no request and the second 0=3 comes after parameter 0 is
        // done, so neither changes anything.
        QTest::newRow("foreign, repeated and late answers change nothing")
            << "tick 2=5 0=3 0=3" << QStringList{"R0", "read 0=3", "R1"}
            << "Config answer for param 0 dropped: waiting for 1";
        QTest::newRow("answer after the end of the chain")
            << "tick 0=0 1=0 2=0 3=0 4=0 5=0 6=0 6=0"
            << QStringList{"R0", "read 0=0", "R1", "read 1=0", "R2", "read 2=0", "R3",       "read 3=0",
                           "R4", "read 4=0", "R5", "read 5=0", "R6", "read 6=0", "read done"}
            << "Config answer for param 6 dropped: waiting for none";
        // A save emits "cleared" first even when nothing had stalled.
        QTest::newRow("save writes the boxes, re-reads the rest, marks with 85")
            << "save 0=4 1=0 2=0 3=0 4=115200 5=4800 6=85"
            << QStringList{"cleared", "W0=4", "R1", "R2", "R3", "W4=115200", "W5=4800", "W6=85", "saved"}
            << "";
        // The answer to a write must carry the value written; a read of 0 on the tick would bring the
        // old value back.
        QTest::newRow("a write answered with another value waits")
            << "save tick 0=3 0=4" << QStringList{"cleared", "W0=4", "R1"}
            << "Config param 0 answered 3 after 4 was written: waiting";
        // 1999 ms gives nothing and 1 ms more resends; resends at 2000, 4000 and 6000 ms are
        // followed by a stall at 8000, the 5000 ms wait adds nothing, and the late 1=1 is taken,
        // clears the stall and sends R2.
        QTest::newRow("resent three times, then stalled; a late answer goes on")
            << "tick 0=3 wait:1999 tick wait:1 tick wait:2000 tick wait:2000 tick wait:2000 tick wait:5000 "
               "tick 1=1"
            << QStringList{"R0", "read 0=3",       "R1",       "R1",      "R1",
                           "R1", "stalled 1 read", "read 1=1", "cleared", "R2"}
            << "Config chain stalled at param idx: 1";
        QTest::newRow("a stalled save")
            << "save wait:2000 tick wait:2000 tick wait:2000 tick wait:2000 tick"
            << QStringList{"cleared", "W0=4", "W0=4", "W0=4", "W0=4", "stalled 0 save"}
            << "Config param idx 0 not answered; sending again (3 of 3)";
        // A save after a stall starts over from parameter 0 with its full count of resends.
        QTest::newRow("save after a stalled read")
            << "tick 0=3 wait:2000 tick wait:2000 tick wait:2000 tick wait:2000 tick save wait:2000 tick 0=4"
            << QStringList{"R0",      "read 0=3", "R1",   "R1", "R1", "R1", "stalled 1 read",
                           "cleared", "W0=4",     "W0=4", "R1"}
            << "";
        QTest::newRow("suspended: no request")
            << "suspend tick wait:5000 tick resume tick" << QStringList{"R0"} << "";
    }
    void chains() {
        QFETCH(QString, steps);
        QFETCH(QStringList, expected);
        QFETCH(QString, log);
        LogCapture cap;
        ConfigRecorder r;
        r.run(steps);
        QCOMPARE(r.out, expected);
        // An empty log column means the row checks no log line.
        if (!log.isEmpty())
            QVERIFY2(cap.contains(log), qPrintable(log));
    }

    // Each parameter's value is asked when its turn comes: a box changed during the save is written as
    // it then stands.
    void save_takes_each_value_in_its_turn() {
        ConfigRecorder r;
        r.run("save 0=4 1=0 2=0");
        // The box for id 4 changes after the save has begun but before W4 is sent, and W4 carries
        // the new value 9600.
        r.boxes[4] = 9600;
        r.run("3=0 4=9600");
        QCOMPARE(r.out.filter("W4"), QStringList{"W4=9600"});
    }
};
ZM_TEST(ConfigSessionTest)
#include "test_configsession.moc"
