// The service journal against SQLite files in the test's working directory: what goes in comes out with
// every field, newest first; an older file is migrated; filters, the CSV and the passport carry what
// they should; the INI's server settings never let a password through.
#include "common/settings.h"
#include "journal/journalexport.h"
#include "journal/journalwait.h"
#include "journal/servicejournal.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace zmtest;

namespace {
QDateTime at(int minute) {
    return QDateTime(QDate(2026, 3, 2), QTime(10, minute), Qt::UTC);
}

t_journal_entry make(int minute, const char* action, const char* outcome, const QString& id = "SN100",
                     const QString& subject = {}, const QString& from = {}, const QString& to = {}) {
    t_journal_entry e;
    e.time_utc = at(minute);
    e.device_kind = zm::journal_kind::LLS;
    e.device_id = id;
    e.device_address = "3";
    e.device_info = "1.2 (LLS-T)";
    e.action = action;
    e.outcome = outcome;
    e.subject = subject;
    e.old_value = from;
    e.new_value = to;
    return e;
}

t_journal_config local(const QString& file) {
    t_journal_config c;
    c.sqlite_path = file;
    return c;
}

QStringList uids_of(const QVector<t_journal_entry>& v) {
    QStringList out;
    for (const auto& e : v)
        out << e.uid;
    return out;
}

// Raw SQL on a journal file, for building an old one and looking at what was written.
struct RawFile {
    QString name = QStringLiteral("raw-%1").arg(quintptr(this));
    explicit RawFile(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawFile() {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    bool exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name));
        return q.exec(sql);
    }
    QVariant one(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
};
} // namespace

class JournalTest : public QObject {
    Q_OBJECT
  private slots:
    void entries_keep_every_field_newest_first_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("detail");
        using namespace zm::journal_action;
        using namespace zm::journal_outcome;
        QTest::newRow("param") << PARAM_WRITE << OK << "Усреднение"
                               << "10"
                               << "20"
                               << "";
        QTest::newRow("refused") << PARAM_WRITE << REFUSED << "Тип усреднения"
                                 << "1"
                                 << "2"
                                 << "PIN";
        QTest::newRow("calibration") << CALIBRATE_FULL << OK << ""
                                     << ""
                                     << "1000"
                                     << "";
        QTest::newRow("table") << CT_TABLE << OK << ""
                               << ""
                               << ""
                               << "100;0\n2000;60\n";
        QTest::newRow("pin, not its value") << PIN_CHANGE << OK << ""
                                            << ""
                                            << ""
                                            << "";
        QTest::newRow("firmware") << FW_UPDATE << FAILED << "lls.bin"
                                  << ""
                                  << ""
                                  << "sha256=ab12";
        QTest::newRow("quotes and ;") << COMMAND << OK << "a;\"b\""
                                      << "'"
                                      << "%_"
                                      << "x\ny";
    }
    void entries_keep_every_field_newest_first() {
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        QFETCH(QString, subject);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        {
            ServiceJournal j(local(dir.filePath("j.sqlite")));
            j.set_technician("Петров");
            t_journal_entry older = make(1, zm::journal_action::PARAM_WRITE, zm::journal_outcome::OK);
            t_journal_entry e = make(5, action.toUtf8(), outcome.toUtf8(), "SN100", subject, from, to);
            e.detail = detail;
            QVERIFY(j.record(e));
            QVERIFY(j.record(older));
        }
        // A second run reads what the first one wrote.
        ServiceJournal j(local(dir.filePath("j.sqlite")));
        const QVector<t_journal_entry> got = journal_entries(j);
        QCOMPARE(got.size(), 2);
        const t_journal_entry& e = got[0];
        QCOMPARE(e.time_utc, at(5));
        QCOMPARE(e.action, action);
        QCOMPARE(e.outcome, outcome);
        QCOMPARE(e.subject, subject);
        QCOMPARE(e.old_value, from);
        QCOMPARE(e.new_value, to);
        QCOMPARE(e.detail, detail);
        QCOMPARE(e.technician, QString("Петров"));
        QCOMPARE(e.device_id, QString("SN100"));
        QCOMPARE(e.device_address, QString("3"));
        QCOMPARE(e.device_info, QString("1.2 (LLS-T)"));
        QVERIFY(!e.desk.isEmpty());
        QVERIFY(!e.uid.isEmpty());
        QVERIFY(e.uid != got[1].uid);
        QCOMPARE(got[1].time_utc, at(1));
    }

    void an_older_file_is_migrated_with_its_entries() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.sqlite");
        {
            RawFile raw(path);
            QVERIFY(raw.exec("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
            QVERIFY(raw.exec("INSERT INTO schema_version VALUES (1)"));
            QVERIFY(raw.exec("CREATE TABLE journal (id INTEGER PRIMARY KEY AUTOINCREMENT, ts_utc TEXT, "
                             "technician TEXT, device_kind TEXT, device_id TEXT, action TEXT, detail TEXT, "
                             "outcome TEXT)"));
            QVERIFY(
                raw.exec("INSERT INTO journal (ts_utc, technician, device_kind, device_id, action, detail, "
                         "outcome) VALUES ('2025-01-05T08:00:00.000Z', 'Иванов', 'lls', 'SN7', "
                         "'calibrate_empty', 'level 0', 'ok')"));
            QVERIFY(
                raw.exec("INSERT INTO journal (ts_utc, technician, device_kind, device_id, action, detail, "
                         "outcome) VALUES ('2025-01-06T08:00:00.000Z', 'Иванов', 'ble', '', "
                         "'bind', 'to 3', 'refused')"));
        }
        {
            ServiceJournal j(local(path));
            QVERIFY(j.record(make(0, zm::journal_action::PARAM_WRITE, zm::journal_outcome::OK)));
            const QVector<t_journal_entry> got = journal_entries(j);
            QCOMPARE(got.size(), 3);
            QCOMPARE(got[1].time_utc, QDateTime(QDate(2025, 1, 6), QTime(8, 0), Qt::UTC));
            QCOMPARE(got[1].action, QString("bind"));
            QCOMPARE(got[1].outcome, QString("refused"));
            QCOMPARE(got[1].detail, QString("to 3"));
            QCOMPARE(got[2].technician, QString("Иванов"));
            QCOMPARE(got[2].device_id, QString("SN7"));
            QVERIFY(!got[1].uid.isEmpty() && got[1].uid != got[2].uid);
            // The migrated unit's history is found by its identity.
            const JournalUnitAnswer u = journal_unit(j, "lls", "SN7");
            QVERIFY(u.came);
            QCOMPARE(u.history.size(), 1);
        }
        RawFile raw(path);
        QCOMPARE(raw.one("SELECT version FROM schema_version").toInt(), ServiceJournal::SCHEMA_VERSION);
        QVERIFY(!raw.one("SELECT count(*) FROM sqlite_master WHERE name = 'journal'").toBool());
    }

    void a_file_of_a_newer_version_is_left_alone() {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.sqlite");
        {
            RawFile raw(path);
            QVERIFY(raw.exec("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
            QVERIFY(raw.exec("INSERT INTO schema_version VALUES (99)"));
        }
        ServiceJournal j(local(path));
        QSignalSpy errors(&j, &ServiceJournal::error);
        j.record(make(0, zm::journal_action::PARAM_WRITE, zm::journal_outcome::OK));
        j.flush(); // written now, not after the batch's pause
        QVERIFY(errors.wait(10000));
        QVERIFY(errors[0][0].toString().contains("99"));
        j.record(make(1, zm::journal_action::PARAM_WRITE, zm::journal_outcome::OK));
        QVERIFY(journal_entries(j).isEmpty());
        QCOMPARE(errors.size(), 1); // one message, not one per entry
        RawFile raw(path);
        QCOMPARE(raw.one("SELECT version FROM schema_version").toInt(), 99);
    }

    void entries_wait_while_the_file_cannot_be_written() {
        QTemporaryDir dir;
        const QString later = dir.filePath("later");
        ServiceJournal j(local(later + "/j.sqlite"));
        QSignalSpy errors(&j, &ServiceJournal::error);
        QSignalSpy recovered(&j, &ServiceJournal::recovered);
        j.record(make(1, zm::journal_action::PARAM_WRITE, zm::journal_outcome::OK));
        j.flush();
        QVERIFY(errors.wait(10000));
        j.record(make(2, zm::journal_action::CALIBRATE_FULL, zm::journal_outcome::OK));
        j.flush();
        QVERIFY(QDir().mkdir(later));
        const QVector<t_journal_entry> got = journal_entries(j);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[1].action, QString("param_write"));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(recovered.size(), 1);
    }

    void filters_data() {
        QTest::addColumn<t_journal_filter>("filter");
        QTest::addColumn<QStringList>("expected"); // uids, newest first
        t_journal_filter f;
        QTest::newRow("all") << f << QStringList{"e5", "e4", "e3", "e2", "e1"};
        f.device = "SN2";
        QTest::newRow("identity part") << f << QStringList{"e4", "e2"};
        f.device = "aa:bb";
        QTest::newRow("MAC in identity") << f << QStringList{"e5"};
        f.device = "%";
        QTest::newRow("% is a character") << f << QStringList{};
        f = {};
        f.action = zm::journal_action::CALIBRATE_FULL;
        QTest::newRow("action") << f << QStringList{"e3"};
        f = {};
        f.technician = "Сидор";
        QTest::newRow("technician part") << f << QStringList{"e4", "e1"};
        f = {};
        f.from_utc = at(2);
        f.to_utc = at(4);
        QTest::newRow("date range, ends included") << f << QStringList{"e4", "e3", "e2"};
        f.technician = "Сидор";
        QTest::newRow("range and technician") << f << QStringList{"e4"};
        f = {};
        f.limit = 2;
        QTest::newRow("limit keeps the newest") << f << QStringList{"e5", "e4"};
    }
    void filters() {
        QFETCH(t_journal_filter, filter);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        ServiceJournal j(local(dir.filePath("j.sqlite")));
        const struct {
            const char* uid;
            int minute;
            const char* id;
            const char* action;
            const char* tech;
        } rows[] = {{"e1", 1, "SN1", "param_write", "Сидоров"},
                    {"e2", 2, "SN2", "param_write", "Петров"},
                    {"e3", 3, "SN1", "calibrate_full", "Петров"},
                    {"e4", 4, "SN22", "ct_add", "Сидоров"},
                    {"e5", 5, "AA:BB:CC:01:02:03", "bind", "Петров"}};
        for (const auto& r : rows) {
            t_journal_entry e = make(r.minute, r.action, zm::journal_outcome::OK, r.id);
            e.uid = r.uid;
            e.technician = r.tech;
            j.record(e);
        }
        QCOMPARE(uids_of(journal_entries(j, filter)), expected);
    }

    void csv_quotes_what_needs_it() {
        t_journal_entry e = make(0, zm::journal_action::PARAM_WRITE, zm::journal_outcome::REFUSED, "=1+2");
        e.uid = "u1";
        e.technician = "Петров";
        e.subject = "a;b";
        e.old_value = "say \"hi\"";
        e.detail = "two\nlines";
        const QByteArray csv = zm::journal_csv({e});
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n");
        QCOMPARE(lines.size(), 3); // header, the entry (its quoted field holds a bare \n), and the final end
        QVERIFY(lines[0].startsWith(QString("Время;Техник;")));
        const QString row = lines[1];
        QVERIFY2(row.contains(";'=1+2;"), qPrintable(row));
        QVERIFY(row.contains(";\"a;b\";\"say \"\"hi\"\"\";"));
        QVERIFY(row.contains("\"two\nlines\""));
        QVERIFY(row.contains(zm::journal_outcome_text("refused")));
        QVERIFY(row.endsWith(";u1"));
    }

    void passport_has_settings_table_and_history() {
        QTemporaryDir dir;
        ServiceJournal j(local(dir.filePath("j.sqlite")));
        t_journal_unit u;
        u.device_kind = "lls";
        u.unit_key = "SN100";
        u.device_info = "1.2 (LLS-T)";
        u.settings = "Усреднение = 20\nАдрес = 3\n";
        u.ctable = "100;0\n2500;<60>\n";
        j.update_unit(u);
        j.record(make(1, zm::journal_action::PARAM_WRITE, zm::journal_outcome::OK, "SN100", "Усреднение",
                      "10", "20"));
        j.record(make(2, zm::journal_action::CALIBRATE_EMPTY, zm::journal_outcome::OK, "SN100"));
        j.record(make(3, zm::journal_action::CALIBRATE_EMPTY, zm::journal_outcome::OK, "SN999"));
        const JournalUnitAnswer a = journal_unit(j, "lls", "SN100");
        QVERIFY(a.came);
        QCOMPARE(a.unit.settings, u.settings);
        QCOMPARE(a.unit.ctable, u.ctable);
        QCOMPARE(a.history.size(), 2); // not the other sensor's
        QCOMPARE(a.history[0].action, QString("calibrate_empty"));
        const QString html = zm::passport_html(a.unit, a.history);
        QTextDocument doc;
        doc.setHtml(html);
        const QString text = doc.toPlainText();
        for (const char* part :
             {"SN100", "1.2 (LLS-T)", "Усреднение", "2500", "<60>", "Калибровка пустого", "10"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        QVERIFY(!text.contains("SN999"));
        QString error;
        const QString pdf = dir.filePath("p.pdf");
        QVERIFY2(zm::write_passport_pdf(pdf, html, &error), qPrintable(error));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
    }

    void unit_is_rewritten_only_when_it_changed() {
        QTemporaryDir dir;
        const QString path = dir.filePath("j.sqlite");
        {
            ServiceJournal j(local(path));
            t_journal_unit u;
            u.device_kind = "lls";
            u.unit_key = "SN1";
            u.settings = "a = 1";
            u.updated_utc = at(1);
            j.update_unit(u);
            u.updated_utc = at(2);
            j.update_unit(u); // the same reading again
            QVERIFY(journal_unit(j, "lls", "SN1").came);
        }
        RawFile raw(path);
        QCOMPARE(raw.one("SELECT updated_utc FROM units").toString(), QString("2026-03-02T10:01:00.000Z"));
    }

    void ini_server_settings_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("server"); // server_text(); empty = none
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("password");
        QTest::newRow("none") << ""
                              << "" << false << false << "";
        QTest::newRow("plain") << "url=postgresql://tech@srv.local/workshop"
                               << "tech@srv.local:5432/workshop" << false << false << "";
        QTest::newRow("port and option") << "url=postgresql://tech@10.0.0.5:6543/ws?sslmode=require"
                                         << "tech@10.0.0.5:6543/ws" << false << false << "";
        QTest::newRow("password in URL: not used") << "url=postgresql://tech:s3cret@srv/ws"
                                                   << "tech@srv:5432/ws" << true << false << "";
        QTest::newRow("password key: not used") << "url=postgresql://tech@srv/ws\npassword=s3cret"
                                                << "tech@srv:5432/ws" << true << false << "";
        QTest::newRow("from the named variable")
            << "url=postgresql://tech@srv/ws\npassword_env=ZM_TEST_JOURNAL_PW"
            << "tech@srv:5432/ws" << false << false << "from-env";
        QTest::newRow("not postgresql") << "url=mysql://tech@srv/ws"
                                        << "" << false << true << "";
        QTest::newRow("no database") << "url=postgresql://tech@srv"
                                     << "" << false << true << "";
    }
    void ini_server_settings() {
        QFETCH(QString, ini);
        QFETCH(QString, server);
        QFETCH(bool, warned);
        QFETCH(bool, error);
        QFETCH(QString, password);
        qputenv("ZM_TEST_JOURNAL_PW", "from-env");
        QFile::remove("zm_config_tool_qt.ini");
        {
            // As the tool writes it: QSettings escapes the Cyrillic name.
            const auto settings = zm::open_settings("Journal");
            settings->setValue("technician", "Петров");
            for (const QString& line : ini.split('\n', Qt::SkipEmptyParts)) {
                const int eq = line.indexOf('=');
                QString value = line.mid(eq + 1);
                if (value.startsWith('"'))
                    value = value.mid(1, value.size() - 2);
                settings->setValue(line.left(eq), value);
            }
        }
        const t_journal_settings s = journal_settings_from_ini();
        QCOMPARE(s.config.server_text(), server);
        QCOMPARE(!s.warning.isEmpty(), warned);
        QCOMPARE(!s.error.isEmpty(), error);
        QCOMPARE(s.config.pg_password, password);
        QCOMPARE(s.technician, QString("Петров"));
        for (const QString& text : {s.warning, s.error, s.config.server_text(), s.config.pg_options})
            QVERIFY2(!text.contains("s3cret"), qPrintable(text));
        QVERIFY(s.config.sqlite_path.endsWith("/zm_config_tool_qt_journal.sqlite"));
        QFile::remove("zm_config_tool_qt.ini");
    }
};

ZM_TEST(JournalTest)
#include "test_journal.moc"
