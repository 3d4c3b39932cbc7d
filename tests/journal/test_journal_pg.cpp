// The journal against a real PostgreSQL server started for this program: two desks writing at once lose
// nothing, and entries written while the server is down reach it once it is back, each exactly once, even
// when a desk's "sent" marks were lost after the server had taken the entries.
#include "journal/journalwait.h"
#include "journal/pgcluster.h"
#include "journal/servicejournal.h"
#include "support/test_registry.h"

#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zmtest;

class JournalServerTest : public QObject {
    Q_OBJECT
    PgCluster cluster;
    QTemporaryDir dir;

    t_journal_config config(const QString& file) const {
        t_journal_config c;
        c.sqlite_path = dir.filePath(file);
        c.pg_host = cluster.socket_dir();
        c.pg_port = cluster.port();
        c.pg_database = "postgres";
        c.pg_user = PgCluster::USER;
        c.pg_password = PgCluster::PASSWORD;
        c.retry_ms = 3600 * 1000; // only the test's flushes try again
        return c;
    }

    // What the server holds, asked apart from the journal.
    QStringList server_uids(const QString& desk = {}) {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "check");
            db.setHostName(cluster.socket_dir());
            db.setPort(cluster.port());
            db.setDatabaseName("postgres");
            db.setUserName(PgCluster::USER);
            db.setPassword(PgCluster::PASSWORD);
            if (!db.open()) {
                qWarning() << db.lastError().text();
                return {"<no server>"};
            }
            QSqlQuery q(db);
            q.prepare("SELECT uid FROM zm_journal_entries WHERE ? = '' OR desk = ? ORDER BY uid");
            q.addBindValue(desk);
            q.addBindValue(desk);
            q.exec();
            while (q.next())
                out << q.value(0).toString();
            db.close();
        }
        QSqlDatabase::removeDatabase("check");
        return out;
    }

    static t_journal_entry entry(const QString& desk, int n) {
        t_journal_entry e;
        e.uid = QString("%1-%2").arg(desk).arg(n, 4, 10, QChar('0'));
        e.desk = desk;
        e.device_kind = "lls";
        e.device_id = "SN" + QString::number(n % 7);
        e.action = "param_write";
        e.outcome = "ok";
        e.subject = "n";
        e.new_value = QString::number(n);
        return e;
    }

  private slots:
    void initTestCase() {
        const QString problem = cluster.init();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void two_desks_interleave_without_loss() {
        ServiceJournal a(config("a.sqlite"));
        ServiceJournal b(config("b.sqlite"));
        QStringList expected;
        for (int n = 0; n < 150; ++n) {
            a.record(entry("A", n));
            b.record(entry("B", n));
            expected << entry("A", n).uid << entry("B", n).uid;
        }
        QCOMPARE(journal_flush(a), qMakePair(0, true));
        QCOMPARE(journal_flush(b), qMakePair(0, true));
        expected.sort();
        QCOMPARE(server_uids("A") + server_uids("B"), expected);
        // A third desk with an empty file reads the workshop's journal from the server.
        ServiceJournal c(config("c.sqlite"));
        QCOMPARE(journal_entries(c, {}).size(), 300);
        t_journal_filter f;
        f.device = "SN3";
        const QVector<t_journal_entry> sn3 = journal_entries(c, f);
        QVERIFY(!sn3.isEmpty());
        for (const t_journal_entry& e : sn3)
            QCOMPARE(e.device_id, QString("SN3"));
    }

    void a_server_outage_delays_entries_and_delivers_them_once() {
        const QString file = "outage.sqlite";
        QStringList expected;
        {
            ServiceJournal j(config(file));
            QSignalSpy errors(&j, &ServiceJournal::error);
            QSignalSpy recovered(&j, &ServiceJournal::recovered);
            for (int n = 0; n < 10; ++n) {
                j.record(entry("O", n));
                expected << entry("O", n).uid;
            }
            QCOMPARE(journal_flush(j), qMakePair(0, true));

            QCOMPARE(cluster.stop(), QString());
            for (int n = 10; n < 30; ++n) {
                j.record(entry("O", n));
                expected << entry("O", n).uid;
            }
            QCOMPARE(journal_flush(j), qMakePair(20, false));
            QCOMPARE(journal_flush(j), qMakePair(20, false));
            QCOMPARE(errors.size(), 1); // one message for the outage, not one per attempt
            QVERIFY(!errors[0][0].toString().contains(PgCluster::PASSWORD));
            // Meanwhile the desk's own journal is whole.
            QCOMPARE(journal_entries(j).size(), 30);

            QCOMPARE(cluster.start(), QString());
            QCOMPARE(journal_flush(j), qMakePair(0, true));
            QCOMPARE(recovered.size(), 1);
        }
        QCOMPARE(server_uids("O"), expected);

        // The server has them all, but this desk forgot it did (a crash between the server's commit and
        // the local mark): the next start sends them again, which must neither fail nor double them.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
            db.setDatabaseName(dir.filePath(file));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("UPDATE entries SET sent = 0"));
            db.close();
        }
        QSqlDatabase::removeDatabase("raw");
        {
            ServiceJournal j(config(file));
            QSignalSpy delivered(&j, &ServiceJournal::delivered);
            QSignalSpy errors(&j, &ServiceJournal::error);
            QVERIFY(delivered.wait(30000)); // unasked: nothing new was recorded
            QCOMPARE(delivered[0][0].toInt(), 30);
            QCOMPARE(errors.size(), 0);
            QCOMPARE(journal_flush(j), qMakePair(0, true));
        }
        QCOMPARE(server_uids("O"), expected);
    }

    // Another session holds the entries table (a maintenance job, a stuck desk): the desk's statements
    // wait for it. They must give up in time, or the writer thread, the entries queued behind it and the
    // end of the run would all wait as long as the lock is held.
    void a_server_that_stops_answering_does_not_hold_the_desk() {
        t_journal_config c = config("locked.sqlite");
        c.server_timeout_ms = 300;
        {
            ServiceJournal j(c);
            struct Lock {
                QSqlDatabase db;
                ~Lock() {
                    db.rollback(); // before the journal goes, whatever the outcome
                    db.close();
                }
            } lock{QSqlDatabase::addDatabase("QPSQL", "lock")};
            lock.db.setHostName(cluster.socket_dir());
            lock.db.setPort(cluster.port());
            lock.db.setDatabaseName("postgres");
            lock.db.setUserName(PgCluster::USER);
            lock.db.setPassword(PgCluster::PASSWORD);
            QVERIFY(lock.db.open());
            QVERIFY(lock.db.transaction());
            QSqlQuery q(lock.db);
            QVERIFY(q.exec("LOCK TABLE zm_journal_entries IN ACCESS EXCLUSIVE MODE"));
            j.record(entry("L", 0));
            QCOMPARE(journal_flush(j), qMakePair(1, false));
            j.record(entry("L", 1));
            QCOMPARE(journal_entries(j).size(), 2); // the desk's own file took both
        }
        QSqlDatabase::removeDatabase("lock");
        c.server_timeout_ms = t_journal_config().server_timeout_ms;
        ServiceJournal j(c);
        QCOMPARE(journal_flush(j), qMakePair(0, true));
        QCOMPARE(server_uids("L"), (QStringList{"L-0000", "L-0001"}));
    }

    void unit_readings_reach_the_server() {
        {
            ServiceJournal j(config("unit1.sqlite"));
            t_journal_unit u;
            u.device_kind = "lls";
            u.unit_key = "SN-U";
            u.settings = "a = 1";
            u.updated_utc = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
            j.update_unit(u);
            QCOMPARE(journal_flush(j), qMakePair(0, true));
        }
        // Another desk, with nothing of its own, prints the same passport.
        ServiceJournal other(config("unit2.sqlite"));
        const JournalUnitAnswer a = journal_unit(other, "lls", "SN-U");
        QVERIFY(a.came);
        QCOMPARE(a.unit.settings, QString("a = 1"));
    }
};

ZM_TEST(JournalServerTest)
#include "test_journal_pg.moc"
