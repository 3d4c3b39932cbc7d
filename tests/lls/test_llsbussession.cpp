// The LLS bus session on its own, without a form: what it sends for a sequence of actions, ticks and
// sensor replies. Frames are read back at their literal offsets; replies carry a real CRC.
#include "common/clock.h"
#include "journal/journalwait.h"
#include "journal/llsjournaltap.h"
#include "link/adapterpacket.h"
#include "lls/llsbussession.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QMap>
#include <QPointer>
#include <QTest>

using namespace zmtest;

namespace {
// The tabs as the session sees them: sensors by address, each lacking some parameters until a reply of
// them comes.
struct FakeSensors : LLSBusSession::Sensors {
    QList<uint8_t> addresses;
    QMap<uint8_t, QList<uint8_t>> missing;
    int sensor_count() const override { return addresses.size(); }
    uint8_t sensor_address(int i) const override { return addresses[i]; }
    bool sensor_next_param(int i, uint8_t& idx) override {
        const QList<uint8_t> m = missing.value(addresses[i]);
        if (m.isEmpty())
            return false;
        idx = m.first();
        return true;
    }
};

// A sensor's parameter reply: 3E, address, F0, 9 bytes, idx, len, status 0, value, CRC at byte 47.
QByteArray param_reply(uint8_t address, uint8_t idx, const QByteArray& value) {
    QByteArray r(48, '\0');
    r[0] = char(0x3E);
    r[1] = char(address);
    r[2] = char(0xF0);
    r[12] = char(idx);
    r[13] = char(value.size());
    r.replace(15, value.size(), value);
    r[47] = char(zm::crc8_dallas(reinterpret_cast<const uint8_t*>(r.constData()), 47));
    return r;
}

// The table parts of a sensor holding (10, 100), (1000, 300) and (2000, 600); and with (30, 35) added.
const QByteArray kPart1 = QByteArray::fromHex("0a006400e8032c01d0075802") + QByteArray(20, '\xff');
const QByteArray kPart1Added =
    QByteArray::fromHex("0a006400e8032c01d00758021e002300") + QByteArray(16, '\xff');
const QByteArray kPart1Removed = QByteArray::fromHex("0a006400e8032c01") + QByteArray(24, '\xff');
const QByteArray kPart2 = QByteArray(32, '\xff');

struct Rig {
    LLSBusSession session;
    FakeSensors sensors;
    QStringList out;

    Rig() {
        session.set_sensors(&sensors);
        session.set_sender([this](uint8_t* p, uint8_t len) {
            if (len < 5 || p[0] != zm::PKT_RS485_TX)
                return false;
            const QByteArray f(reinterpret_cast<const char*>(p + 5), p[4]);
            if (f.size() == 4 && f[0] == char(0x31) && f[2] == char(0x06))
                out << QString("D@%1").arg(uint8_t(f[1]));
            else if (f.size() == 48 && f[0] == char(0x31) && f[2] == char(0xF0))
                out << QString("%1%2@%3").arg(f[14] ? "W" : "R").arg(uint8_t(f[12])).arg(uint8_t(f[1]));
            else
                out << "?" + f.toHex();
            return true;
        });
        QObject::connect(&session, &LLSBusSession::reply_received, [this](const t_lls_data_read_reply& r) {
            if (r.cmd() == zm::LLS_CMD_PARAM) {
                out << QString("r%1/%2").arg(r.address()).arg(r.raw[12]);
                sensors.missing[r.address()].removeAll(r.raw[12]);
            } else {
                out << QString("d%1/%2").arg(r.address()).arg(r.len);
            }
        });
        QObject::connect(&session, &LLSBusSession::command_failed,
                         [this](uint8_t a) { out << QString("failed %1").arg(a); });
    }

    void rx(const QByteArray& bytes) {
        // As the adapter hands it over: RS485 packets of up to 20 bytes.
        for (int at = 0; at < bytes.size(); at += 20) {
            const QByteArray part = bytes.mid(at, 20);
            session.on_rs485_data(reinterpret_cast<const uint8_t*>(part.constData()), part.size());
        }
    }

    void step(const QString& s) {
        const QString verb = s.section(':', 0, 0), arg = s.section(':', 1);
        const uint8_t a = uint8_t(arg.section('/', 0, 0).toUInt());
        const uint8_t idx = uint8_t(arg.section('/', 1).section('=', 0, 0).toUInt());
        const QByteArray value = QByteArray::fromHex(arg.section('=', 1).toLatin1());
        if (verb == "tick") {
            session.tick();
        } else if (verb == "wait") {
            zm::testing::advance_clock(arg.toInt());
        } else if (verb == "ticks") { // n ticks 500 ms apart
            for (int i = 0; i < arg.toInt(); ++i) {
                zm::testing::advance_clock(500);
                session.tick();
            }
        } else if (verb == "sensors") {
            for (const QString& x : arg.split(','))
                sensors.addresses << uint8_t(x.toUInt());
        } else if (verb == "lack") {
            sensors.missing[a] << idx;
        } else if (verb == "read") {
            session.queue_read(a, idx);
        } else if (verb == "write") {
            t_param_value pv;
            pv.idx = idx;
            pv.len = uint8_t(value.size());
            std::copy(value.begin(), value.end(), pv.value);
            session.queue_write(a, pv);
        } else if (verb == "param") {
            rx(param_reply(a, idx, value));
        } else if (verb == "rx") {
            rx(QByteArray::fromHex(arg.toLatin1()));
        } else if (verb == "busy") {
            session.set_busy(arg == "1");
        } else {
            QFAIL(qPrintable("unknown step " + s));
        }
    }
};

// Sensor 5's table as it answers: record count, then the two parts; each step before its reply.
QString table(const QByteArray& part1, const char* rec_num, const char* step = "") {
    return QString("%4 param:5/6=%1 %4 param:5/7=%2 %4 param:5/8=%3")
        .arg(rec_num, QString(part1.toHex()), QString(kPart2.toHex()), step);
}
} // namespace

class LLSBusSessionTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(100000); }
    void cleanup() { zm::testing::use_real_clock(); }

    void steps_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("log");

        QTest::newRow("data polls go round the sensors")
            << "sensors:5,7 ticks:3" << QStringList{"D@5", "D@7", "D@5"} << "";
        QTest::newRow("no sensors, nothing sent") << "ticks:3" << QStringList{} << "";
        // A data reply in two chunks is handed on once, whole.
        QTest::newRow("data reply reassembled")
            << "sensors:5 tick rx:3e050619 rx:10023412f1" << QStringList{"D@5", "d5/9"} << "";
        QTest::newRow("bad crc dropped")
            << "sensors:5 tick rx:3e05061910023412f0" << QStringList{"D@5"} << "LLS CRC error";
        // A missing parameter is asked before any data poll, and not again while its reply may still come.
        QTest::newRow("parameter read held in flight")
            << "sensors:5 lack:5/3 tick wait:499 tick wait:1 tick" << QStringList{"R3@5", "R3@5"} << "";
        QTest::newRow("a parameter reply asks for the next missing one at once")
            << "sensors:5 lack:5/3 lack:5/4 tick param:5/3=e803 param:5/4=c409 wait:500 tick"
            << QStringList{"R3@5", "r5/3", "R4@5", "r5/4", "D@5"} << "";
        // The queue goes from its head, one send per tick; each entry leaves with its sensor's reply.
        QTest::newRow("queue in order, acknowledged by replies")
            << "sensors:5 write:5/16=0000 read:5/4 ticks:1 param:5/16=0000 ticks:1 param:5/4=c409 ticks:1"
            << QStringList{"W16@5", "r5/16", "R4@5", "r5/4", "D@5"} << "";
        QTest::newRow("a newer value replaces the pending write")
            << "sensors:5 write:5/9=0000 write:5/9=0100 ticks:1 param:5/9=0100 ticks:1"
            << QStringList{"W9@5", "r5/9", "D@5"} << "";
        QTest::newRow("unanswered command given up after ten sends")
            << "sensors:5 read:5/4 ticks:12"
            << QStringList{"R4@5", "R4@5", "R4@5", "R4@5", "R4@5",     "R4@5",
                           "R4@5", "R4@5", "R4@5", "R4@5", "failed 5", "D@5"}
            << "";
        // A sensor renumbered answers from its new address; what was queued for it follows it there.
        QTest::newRow("renumbered sensor keeps its queue")
            << "sensors:5 write:5/1=07 read:5/4 ticks:1 param:7/1=07 ticks:1"
            << QStringList{"W1@5", "r7/1", "R4@7"} << "";
        QTest::newRow("busy: nothing polled or sent, replies not handed on but still acknowledge")
            << "sensors:5 read:5/4 ticks:1 busy:1 ticks:2 param:5/4=c409 busy:0 ticks:1"
            << QStringList{"R4@5", "D@5"} << "";

        // A calibration record add or remove whose reply was lost is sent again only when the table read
        // back shows it did not take effect.
        const QString known = "sensors:5 " + table(kPart1, "0300") + " ";
        const QStringList seen{"r5/6", "r5/7", "r5/8"};
        const QStringList read_back{"R6@5", "r5/6", "R7@5", "r5/7", "R8@5", "r5/8"};
        QTest::newRow("lost add, table unchanged: sent again")
            << known + "write:5/20=1e002300 ticks:1 " + table(kPart1, "0300", "ticks:1") + " ticks:1"
            << seen + QStringList{"W20@5"} + read_back + QStringList{"W20@5"}
            << "LLS table command 20 to 5 did not take effect; sending it again";
        QTest::newRow("lost add, record there: not repeated")
            << known + "write:5/20=1e002300 ticks:1 " + table(kPart1Added, "0400", "ticks:1") + " ticks:2"
            << seen + QStringList{"W20@5"} + read_back + QStringList{"D@5"}
            << "LLS table command 20 to 5 took effect; its reply was lost";
        QTest::newRow("lost remove, table unchanged: sent again")
            << known + "write:5/21=02 ticks:1 " + table(kPart1, "0300", "ticks:1") + " ticks:1"
            << seen + QStringList{"W21@5"} + read_back + QStringList{"W21@5"}
            << "LLS table command 21 to 5 did not take effect; sending it again";
        QTest::newRow("lost remove, table changed: not repeated")
            << known + "write:5/21=02 ticks:1 " + table(kPart1Removed, "0200", "ticks:1") + " ticks:2"
            << seen + QStringList{"W21@5"} + read_back + QStringList{"D@5"}
            << "LLS table command 21 to 5 took effect; its reply was lost";
        QTest::newRow("lost remove, table not known before: not repeated")
            << "sensors:5 write:5/21=02 ticks:1 " + table(kPart1, "0300", "ticks:1") + " ticks:2"
            << QStringList{"W21@5"} + read_back + QStringList{"D@5"}
            << "LLS table command 21 to 5: effect unknown, not repeated";
        QTest::newRow("count and parts disagree: not repeated")
            << known + "write:5/20=1e002300 ticks:1 " + table(kPart1, "0400", "ticks:1") + " ticks:2"
            << seen + QStringList{"W20@5"} + read_back + QStringList{"D@5"}
            << "LLS table command 20 to 5: effect unknown, not repeated";
    }
    void steps() {
        QFETCH(QString, steps);
        QFETCH(QStringList, expected);
        QFETCH(QString, log);
        LogCapture cap;
        Rig rig;
        for (const QString& s : steps.split(' ', Qt::SkipEmptyParts))
            rig.step(s);
        QVERIFY2(rig.out == expected, qPrintable(rig.out.join(' ')));
        if (!log.isEmpty())
            QVERIFY2(cap.contains(log), qPrintable(cap.lines().join('\n')));
    }

    // A table write whose reply was lost and that the table read back settled is journalled all the
    // same: done when the table shows it, failed (the outcome unknown) when it cannot tell.
    void table_writes_settled_by_reading_back_are_journalled_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("entry"); // action|outcome|subject|old|new
        const QString known = "sensors:5 " + table(kPart1, "0300") + " ";
        QTest::newRow("lost add, record there")
            << known + "write:5/20=1e002300 ticks:1 " + table(kPart1Added, "0400", "ticks:1") + " ticks:2"
            << "ct_add|ok|||30;35";
        QTest::newRow("lost remove, table changed")
            << known + "write:5/21=02 ticks:1 " + table(kPart1Removed, "0200", "ticks:1") + " ticks:2"
            << "ct_remove|ok|3||";
        QTest::newRow("lost remove, table not known before")
            << "sensors:5 write:5/21=02 ticks:1 " + table(kPart1, "0300", "ticks:1") + " ticks:2"
            << "ct_remove|failed|3||";
    }
    void table_writes_settled_by_reading_back_are_journalled() {
        QFETCH(QString, steps);
        QFETCH(QString, entry);
        InstalledJournal journal;
        Rig rig;
        new LLSJournalTap(&rig.session);
        for (const QString& s : steps.split(' ', Qt::SkipEmptyParts))
            rig.step(s);
        const QStringList rows = journal.rows();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].startsWith(entry + "|ответ потерян"), qPrintable(rows[0]));
    }

    // A reply handler that closes the form deletes the session inside the emission: nothing of it may
    // be touched afterwards.
    void session_deleted_by_a_reply_handler() {
        auto* session = new LLSBusSession;
        const QPointer<LLSBusSession> guard(session);
        QObject::connect(session, &LLSBusSession::reply_received, session, [session] { delete session; });
        const QByteArray r = param_reply(5, 4, QByteArray::fromHex("c409"));
        session->on_rs485_data(reinterpret_cast<const uint8_t*>(r.constData()), r.size());
        QVERIFY(!guard); // and the sanitizer reports any use after the handler
    }
};

ZM_TEST(LLSBusSessionTest)
#include "test_llsbussession.moc"
