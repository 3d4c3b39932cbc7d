/*
 * Implements the service journal. record() queues entries under a mutex from any thread; a
 * JournalWorker on the journal's own low-priority thread writes them in batches to a local SQLite
 * file and, when a server is configured, pushes them in batches to PostgreSQL, marking each sent
 * only after the server committed it. Window queries go through the same worker: the server's rows
 * plus this desk's undelivered ones, or the local file alone while the server is away, answered as
 * queued signals carrying the caller's request id. File and server failures are announced once,
 * and so is each recovery, while a retry timer keeps pushing. The file also parses the [Journal]
 * INI section and holds the process-wide journal pointer.
 */
#include "journal/servicejournal.h"

#include "common/applog.h"
#include "common/logcategories.h"
#include "common/settings.h"
#include "journal/journaltext.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>

namespace {
// Fixed-width UTC text with milliseconds: stored as text, these strings sort in time order, which
// ORDER BY ts_utc and the >= / <= filters rely on.
const char kTimeFormat[] = "yyyy-MM-ddTHH:mm:ss.zzzZ";
// Rows sent to the server in one transaction: small enough that a lost connection costs little, large
// enough that a backlog after an outage goes in a few round trips.
constexpr int kPushBatch = 500;

QString time_text(const QDateTime& t) {
    return t.toUTC().toString(QLatin1String(kTimeFormat));
}

// Read back as UTC; text that does not parse gives an invalid time.
QDateTime time_from(const QString& s) {
    QDateTime t = QDateTime::fromString(s, QLatin1String(kTimeFormat));
    t.setTimeSpec(Qt::UTC);
    return t;
}

// The columns an entry is stored in, in one order for every statement.
const char kEntryColumns[] = "uid, ts_utc, technician, desk, device_kind, device_id, device_address, "
                             "device_info, unit_key, action, subject, old_value, new_value, outcome, detail";
// Must match the names in kEntryColumns, the binds of bind_entry and the indices read by
// entry_from.
constexpr int kEntryColumnCount = 15;

// Binds positionally in kEntryColumns order; the unit key is computed from the entry, not stored
// in it.
void bind_entry(QSqlQuery& q, const t_journal_entry& e) {
    q.addBindValue(e.uid);
    q.addBindValue(time_text(e.time_utc));
    for (const QString* s :
         {&e.technician, &e.desk, &e.device_kind, &e.device_id, &e.device_address, &e.device_info})
        q.addBindValue(*s);
    q.addBindValue(e.unit_key());
    for (const QString* s : {&e.action, &e.subject, &e.old_value, &e.new_value, &e.outcome, &e.detail})
        q.addBindValue(*s);
}

t_journal_entry entry_from(const QSqlQuery& q) {
    t_journal_entry e;
    e.uid = q.value(0).toString();
    e.time_utc = time_from(q.value(1).toString());
    e.technician = q.value(2).toString();
    e.desk = q.value(3).toString();
    e.device_kind = q.value(4).toString();
    e.device_id = q.value(5).toString();
    e.device_address = q.value(6).toString();
    e.device_info = q.value(7).toString();
    // 8 is the unit key, derived again from the identity
    e.action = q.value(9).toString();
    e.subject = q.value(10).toString();
    e.old_value = q.value(11).toString();
    e.new_value = q.value(12).toString();
    e.outcome = q.value(13).toString();
    e.detail = q.value(14).toString();
    return e;
}

// n = 3 gives "?, ?, ?".
QString placeholders(int n) {
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QLatin1String(", "));
}

// Escapes LIKE's wildcards and the escape character itself, then wraps in %: "50%" becomes
// "%50\%%", matching that text literally anywhere in the field.
QString like_pattern(const QString& part) {
    QString s = part;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + s + QLatin1Char('%');
}

// The WHERE clause of a filter, with its values in order.
QString filter_clause(const t_journal_filter& f, QVariantList* values) {
    QStringList parts;
    // The one device text is tried against id, address and info, so the same pattern is bound
    // three times.
    if (!f.device.trimmed().isEmpty()) {
        parts << QStringLiteral("(device_id LIKE ? ESCAPE '\\' OR device_address LIKE ? ESCAPE '\\' OR "
                                "device_info LIKE ? ESCAPE '\\')");
        const QString p = like_pattern(f.device.trimmed());
        *values << p << p << p;
    }
    if (!f.action.isEmpty()) {
        parts << QStringLiteral("action = ?");
        *values << f.action;
    }
    if (!f.technician.trimmed().isEmpty()) {
        parts << QStringLiteral("technician LIKE ? ESCAPE '\\'");
        *values << like_pattern(f.technician.trimmed());
    }
    // An invalid time adds no bound; comparing text works because of the fixed-width UTC format.
    if (f.from_utc.isValid()) {
        parts << QStringLiteral("ts_utc >= ?");
        *values << time_text(f.from_utc);
    }
    if (f.to_utc.isValid()) {
        parts << QStringLiteral("ts_utc <= ?");
        *values << time_text(f.to_utc);
    }
    // Empty when nothing filters, which and_where and the SELECT both rely on.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QLatin1String(" AND "));
}

QString and_where(const QString& clause, const QString& more) {
    return clause.isEmpty() ? QStringLiteral(" WHERE ") + more : clause + QStringLiteral(" AND ") + more;
}

// Values are bound in order after prepare; a failed prepare leaves its error on q.
bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

// The query's own error when it has one, otherwise the connection's, made one line and escaped for
// the log.
QString db_error(const QSqlDatabase& db, const QSqlQuery* q = nullptr) {
    QString text = q && q->lastError().isValid() ? q->lastError().text() : db.lastError().text();
    return zm::log_escape(text.simplified());
}

// Stored with release and read with acquire, so a thread that sees the pointer also sees what was
// written before it was published.
QAtomicPointer<ServiceJournal> g_journal;
} // namespace

namespace zm {
// The order here is the order of the window's action filter.
QVector<QString> journal_actions() {
    using namespace journal_action;
    return {PARAM_WRITE, CALIBRATE_EMPTY, CALIBRATE_FULL, CALIBRATE_AUTO,  CT_ADD,    CT_REMOVE,
            CT_TABLE,    NET_MOVE,        PIN_CHANGE,     PASSWORD_CHANGE, FW_UPDATE, BIND,
            UNBIND,      SETTINGS_SAVE,   COMMAND};
}

ServiceJournal* service_journal() {
    return g_journal.loadAcquire();
}

void set_service_journal(ServiceJournal* journal) {
    g_journal.storeRelease(journal);
}

// With no journal set, the entry is dropped without a word.
void journal_record(const t_journal_entry& entry) {
    if (ServiceJournal* j = service_journal())
        j->record(entry);
}

void journal_adapter_version(const QString& text) {
    if (ServiceJournal* j = service_journal())
        j->set_adapter_version(text);
}
} // namespace zm

QString t_journal_config::server_text() const {
    if (!has_server())
        return QString();
    // user@host:port/database, for messages; the password is never part of it.
    return QStringLiteral("%1@%2:%3/%4").arg(pg_user, pg_host, QString::number(pg_port), pg_database);
}

// Problems come back as text in warning or error instead of stopping; an empty ini_dir means the
// INI file's own directory.
t_journal_settings journal_settings_from_ini(const QString& ini_dir) {
    t_journal_settings out;
    const auto ini = zm::open_settings(QStringLiteral("Journal"));
    out.technician = ini->value(QStringLiteral("technician")).toString().trimmed();
    const QString dir = ini_dir.isEmpty() ? QFileInfo(ini->fileName()).absolutePath() : ini_dir;
    const QString file = ini->value(QStringLiteral("file")).toString().trimmed();
    // A relative file name is taken against that directory, an absolute one as it stands.
    out.config.sqlite_path = file.isEmpty() ? dir + QStringLiteral("/zm_config_tool_qt_journal.sqlite")
                                            : QFileInfo(QDir(dir), file).filePath();
    // retry_s is clamped to 1..3600 seconds, default 15: 0 becomes 1000 ms, 7200 becomes 3600000
    // ms.
    out.config.retry_ms = std::clamp(ini->value(QStringLiteral("retry_s"), 15).toInt(), 1, 3600) * 1000;
    const QString how_to_move = JournalText::tr(
        "Пароль сервера журнала в файле настроек не используется: удалите его оттуда и задайте "
        "в переменной окружения PGPASSWORD (или в переменной, названной в [Journal] "
        "password_env) либо в файле ~/.pgpass.");
    // A password in the INI is only warned about, never used.
    if (ini->contains(QStringLiteral("password")))
        out.warning = how_to_move;
    const QString url_text = ini->value(QStringLiteral("url")).toString().trimmed();
    // No URL: the journal works with the local file alone.
    if (url_text.isEmpty())
        return out;
    const QUrl url(url_text, QUrl::StrictMode);
    if (!url.password().isEmpty())
        out.warning = how_to_move;
    const QString scheme = url.scheme().toLower();
    // The path without its leading slash: "/db" gives "db"; any further slash means it is not a
    // bare database name and is rejected.
    const QString db = url.path().mid(1);
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")) ||
        url.host().isEmpty() || db.isEmpty() || db.contains(QLatin1Char('/'))) {
        out.error =
            JournalText::tr("Адрес сервера журнала не распознан (ожидается postgresql://user@host/db): %1")
                .arg(zm::log_escape(url.toString(QUrl::RemovePassword)));
        return out;
    }
    out.config.pg_host = url.host();
    // 5432 when the URL names no port.
    out.config.pg_port = url.port(5432);
    out.config.pg_database = db;
    out.config.pg_user = url.userName();
    // Only libpq's own connection options are passed on, each as key=value.
    QStringList options;
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        const bool key_ok =
            !item.first.isEmpty() && std::all_of(item.first.begin(), item.first.end(), [](QChar c) {
                return c.isLetterOrNumber() || c == QLatin1Char('_');
            });
        // The password key is never passed on; values with a space or a semicolon are dropped,
        // since the options are joined with semicolons.
        if (key_ok && item.first != QLatin1String("password") && !item.second.contains(QLatin1Char(' ')) &&
            !item.second.contains(QLatin1Char(';')))
            options << item.first + QLatin1Char('=') + item.second;
    }
    out.config.pg_options = options.join(QLatin1Char(';'));
    const QString env = ini->value(QStringLiteral("password_env")).toString().trimmed();
    if (!env.isEmpty())
        out.config.pg_password = qEnvironmentVariable(env.toLocal8Bit().constData());
    return out;
}

// ---------------------------------------------------------------------------------------------------
// The writer thread's side. Qt's database connections belong to the thread that opened them, so every
// connection is opened, used and closed here.
class JournalWorker : public QObject {
  public:
    // The object's address in the connection names keeps two journals in one process from sharing
    // a Qt connection.
    JournalWorker(ServiceJournal* owner, const t_journal_config& config)
        : owner(owner), config(config),
          local_name(QStringLiteral("zmjournal-local-%1").arg(quintptr(this), 0, 16)),
          server_name(QStringLiteral("zmjournal-pg-%1").arg(quintptr(this), 0, 16)) {
        // Children of the worker, so moveToThread takes both timers along to the writer thread.
        retry.setParent(this);
        retry.setSingleShot(true);
        QObject::connect(&retry, &QTimer::timeout, this, [this] { push(); });
        batch.setParent(this);
        batch.setSingleShot(true);
        QObject::connect(&batch, &QTimer::timeout, this, [this] { drain(); });
    }

    // New entries are gathered for a moment and written as one transaction: one wake-up and one commit
    // for a burst instead of one per entry.
    void schedule_drain() {
        // A running timer already covers this burst; later entries do not push the write further
        // out.
        if (!batch.isActive())
            batch.start(ServiceJournal::BATCH_MS);
    }

    void drain(bool then_push = true);
    void push();
    // Only a flush reports its outcome: the pushes after each batch run unasked.
    void flush() {
        // Drained without its own push, then pushed once with report, so flushed is emitted
        // exactly once.
        drain(false);
        push_now(true);
    }
    void start() {
        // Without the file there is nothing to push.
        if (open_local())
            push();
    }
    void update_unit(const t_journal_unit& unit);
    void entries(int request, const t_journal_filter& filter);
    void unit(int request, const QString& kind, const QString& key);
    void close();

  private:
    bool open_local();
    bool migrate_local(QSqlDatabase& db);
    bool open_server();
    void push_now(bool report = false);
    bool push_entries(QSqlDatabase& local, QSqlDatabase& server);
    bool push_units(QSqlDatabase& local, QSqlDatabase& server);
    // Runs the prepared `sq` once per item, bound by `bind`, and commits the server's open transaction;
    // at the first failure the transaction is rolled back and the failure said: false.
    template <class Items, class Bind>
    bool server_batch(QSqlDatabase& server, QSqlQuery& sq, const Items& items, Bind bind);
    int unsent_count();
    void server_failed(const QString& what);
    void local_failed(const QString& what);
    void set_local_ok();
    void set_server_ok();
    QVector<t_journal_entry> select_entries(QSqlDatabase& db, const t_journal_filter& f, const QString& table,
                                            const QString& extra, const QVariantList& extra_values, bool* ok);

    ServiceJournal* owner;
    t_journal_config config;
    QString local_name, server_name;
    bool local_open = false;
    bool local_broken = false; // a file this version cannot use: nothing more is tried
    // Each is set when a failure is announced and cleared with the recovery message, so one outage
    // gives one message of each kind.
    bool local_reported = false, server_reported = false;
    bool server_open = false;
    QTimer retry;
    QTimer batch;
};

bool JournalWorker::open_local() {
    // Cheap once open; a file marked broken is never opened again in this run.
    if (local_open)
        return true;
    if (local_broken)
        return false;
    // Registered once per name and reused when a later attempt reopens after a failure closed it.
    QSqlDatabase db = QSqlDatabase::contains(local_name)
                          ? QSqlDatabase::database(local_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), local_name);
    if (!db.isValid()) {
        local_broken = true;
        local_failed(JournalText::tr("нет драйвера SQLite (пакет libqt5sql5-sqlite)"));
        return false;
    }
    db.setDatabaseName(config.sqlite_path);
    if (!db.open()) {
        local_failed(db_error(db));
        return false;
    }
    QSqlQuery q(db);
    // WAL: the window's reads do not wait for a batch being written, and a batch costs one sync.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // A statement waits up to 2000 ms for another connection's lock before failing.
    q.exec(QStringLiteral("PRAGMA busy_timeout=2000"));
    // Closed on a failed migration, so the next attempt starts again from open.
    if (!migrate_local(db)) {
        db.close();
        return false;
    }
    local_open = true;
    return true;
}

// Version 1 kept one table `journal` with free text in `detail`; version 2 splits an entry into fields,
// gives each its own id for delivery to the server, and keeps the units' last-read settings.
bool JournalWorker::migrate_local(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))) {
        local_failed(db_error(db, &q));
        return false;
    }
    int version = 0;
    // No row means a new file, which counts as version 0 and gets the full creation.
    if (q.exec(QStringLiteral("SELECT version FROM schema_version")) && q.next())
        version = q.value(0).toInt();
    if (version == ServiceJournal::SCHEMA_VERSION)
        return true;
    // A newer schema stops the file for good: local_broken keeps every later call away from it.
    if (version > ServiceJournal::SCHEMA_VERSION) {
        local_broken = true;
        local_failed(JournalText::tr("файл журнала %1 создан более новой версией программы (схема %2)")
                         .arg(zm::log_escape(config.sqlite_path))
                         .arg(version));
        return false;
    }
    qCDebug(lcApp).noquote() << "Journal schema " + QString::number(version) + " -> " +
                                    QString::number(ServiceJournal::SCHEMA_VERSION) + " in " +
                                    zm::log_escape(config.sqlite_path);
    // All steps in one transaction: a failed step leaves the file as it was.
    db.transaction();
    QStringList steps = {
        QStringLiteral("CREATE TABLE entries (uid TEXT PRIMARY KEY, ts_utc TEXT NOT NULL, technician TEXT, "
                       "desk TEXT, device_kind TEXT, device_id TEXT, device_address TEXT, device_info TEXT, "
                       "unit_key TEXT, action TEXT, subject TEXT, old_value TEXT, new_value TEXT, "
                       "outcome TEXT, detail TEXT, sent INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX entries_ts ON entries (ts_utc)"),
        QStringLiteral("CREATE INDEX entries_unit ON entries (device_kind, unit_key)"),
        QStringLiteral("CREATE INDEX entries_unsent ON entries (sent) WHERE sent = 0"),
        QStringLiteral("CREATE TABLE units (device_kind TEXT NOT NULL, unit_key TEXT NOT NULL, "
                       "device_info TEXT, settings TEXT, ctable TEXT, updated_utc TEXT, "
                       "sent INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (device_kind, unit_key))"),
    };
    // Each old row gets a random 32-hex-digit uid; an empty device_id gives the unit key "@", and
    // fields version 1 lacked stay empty.
    if (version == 1) {
        // The old entries keep their time, technician, unit, action, text and outcome; each gets an id
        // and waits for the server like a new one.
        steps << QStringLiteral(
                     "INSERT INTO entries (uid, ts_utc, technician, desk, device_kind, device_id, "
                     "device_address, device_info, unit_key, action, subject, old_value, new_value, outcome, "
                     "detail) SELECT lower(hex(randomblob(16))), ts_utc, technician, '', device_kind, "
                     "device_id, '', '', CASE WHEN device_id = '' THEN '@' ELSE device_id END, action, '', "
                     "'', '', outcome, detail FROM journal ORDER BY id")
              << QStringLiteral("DROP TABLE journal");
    }
    // The version row is replaced, so the table keeps a single row.
    steps << QStringLiteral("DELETE FROM schema_version")
          << QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)")
                 .arg(ServiceJournal::SCHEMA_VERSION);
    for (const QString& sql : steps) {
        if (!q.exec(sql)) {
            const QString why = db_error(db, &q);
            db.rollback();
            // A migration that failed is not tried again in this run.
            local_broken = true;
            local_failed(JournalText::tr("схема журнала не обновлена: %1").arg(why));
            return false;
        }
    }
    if (!db.commit()) {
        local_failed(db_error(db));
        return false;
    }
    return true;
}

// The whole queue is taken in one swap under the lock, and the writing is done without it, so
// record() never waits on the disk.
void JournalWorker::drain(bool then_push) {
    QVector<t_journal_entry> batch;
    {
        QMutexLocker lock(&owner->m_mutex);
        batch.swap(owner->m_queue);
        // Cleared with the swap: an entry recorded after this posts a new schedule_drain.
        owner->m_drain_posted = false;
    }
    if (batch.isEmpty())
        return;
    // Nowhere to keep them now: back in front of newer ones, for the next attempt (the next entry, a
    // flush, the end of the run). A file this version cannot use is not tried again.
    const auto keep_for_later = [this, &batch] {
        bool report = false;
        {
            QMutexLocker lock(&owner->m_mutex);
            if (local_broken)
                return;
            // The failed batch is older, so it goes in front and entries queued meanwhile follow
            // it.
            batch += owner->m_queue;
            // Still capped: the oldest are kept, and the loss of the newest is said once.
            if (batch.size() > ServiceJournal::QUEUE_MAX) {
                // Cut from the end: with QUEUE_MAX + 10 entries waiting, the 10 newest are lost.
                batch.resize(ServiceJournal::QUEUE_MAX);
                report = !owner->m_overflow_reported;
                owner->m_overflow_reported = true;
            }
            owner->m_queue.swap(batch);
        }
        if (report)
            emit owner->error(ServiceJournal::tr("Очередь журнала переполнена, новые записи не сохраняются"));
    };
    if (!open_local()) {
        keep_for_later();
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(local_name, false);
    db.transaction();
    QSqlQuery q(db);
    // OR IGNORE: an entry already in the file under its uid is skipped instead of failing the
    // batch.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO entries (%1) VALUES (%2)")
                  .arg(QLatin1String(kEntryColumns), placeholders(kEntryColumnCount)));
    for (const t_journal_entry& e : batch) {
        bind_entry(q, e);
        if (!q.exec()) {
            const QString why = db_error(db, &q);
            // Rolled back whole and requeued: none of the batch counts as stored.
            db.rollback();
            local_failed(why);
            keep_for_later();
            return;
        }
    }
    if (!db.commit()) {
        local_failed(db_error(db));
        keep_for_later();
        return;
    }
    // Announces the file's recovery if a failure had been announced.
    set_local_ok();
    if (then_push)
        push();
}

void JournalWorker::update_unit(const t_journal_unit& u) {
    if (!open_local())
        return;
    QSqlDatabase db = QSqlDatabase::database(local_name, false);
    QSqlQuery q(db);
    // Only a change is written (and sent): a unit read again with the same settings is no news.
    const bool ok =
        exec(q,
             QStringLiteral("INSERT INTO units (device_kind, unit_key, device_info, settings, ctable, "
                            "updated_utc, sent) VALUES (?, ?, ?, ?, ?, ?, 0) "
                            "ON CONFLICT (device_kind, unit_key) DO UPDATE SET "
                            "device_info = excluded.device_info, settings = excluded.settings, "
                            "ctable = excluded.ctable, updated_utc = excluded.updated_utc, sent = 0 "
                            "WHERE units.settings IS NOT excluded.settings OR "
                            "units.ctable IS NOT excluded.ctable OR "
                            "units.device_info IS NOT excluded.device_info"),
             {u.device_kind, u.unit_key, u.device_info, u.settings, u.ctable, time_text(u.updated_utc)});
    // Reported but not requeued: the next reading of the unit brings it again.
    if (!ok) {
        local_failed(db_error(db, &q));
        return;
    }
    // A changed unit is pushed at once, unless a retry is pending.
    push();
}

bool JournalWorker::open_server() {
    // Cheap once open; every failure closes the connection, so the next call connects again.
    if (server_open)
        return true;
    QSqlDatabase db = QSqlDatabase::contains(server_name)
                          ? QSqlDatabase::database(server_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), server_name);
    if (!db.isValid()) {
        server_failed(JournalText::tr("нет драйвера PostgreSQL (пакет libqt5sql5-psql)"));
        return false;
    }
    db.setHostName(config.pg_host);
    db.setPort(config.pg_port);
    db.setDatabaseName(config.pg_database);
    db.setUserName(config.pg_user);
    db.setPassword(config.pg_password);
    // A server that does not answer must not keep the writer (and the entries behind it) for long: not
    // while connecting, not in a statement waiting for a lock held elsewhere, not on a connection whose
    // network went quiet.
    QString options =
        QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=10;keepalives_interval=5;"
                       "keepalives_count=3;options='-c statement_timeout=%1'")
            .arg(std::max(1, config.server_timeout_ms));
    if (!config.pg_options.isEmpty())
        options += QLatin1Char(';') + config.pg_options;
    db.setConnectOptions(options);
    if (!db.open()) {
        server_failed(db_error(db));
        return false;
    }
    QSqlQuery q(db);
    // Several desks may start at once: the schema is created or migrated by one of them at a time.
    db.transaction();
    // Every desk takes the same fixed advisory lock inside this transaction; it is released at
    // commit or rollback, so the creation and version steps of one desk run alone.
    QStringList steps = {
        QStringLiteral("SELECT pg_advisory_xact_lock(7405861)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zm_journal_schema (version INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS zm_journal_entries (uid TEXT PRIMARY KEY, ts_utc TEXT NOT NULL, "
            "technician TEXT, desk TEXT, device_kind TEXT, device_id TEXT, device_address TEXT, "
            "device_info TEXT, unit_key TEXT, action TEXT, subject TEXT, old_value TEXT, "
            "new_value TEXT, outcome TEXT, detail TEXT, "
            "received_utc TIMESTAMPTZ NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS zm_journal_entries_ts ON zm_journal_entries (ts_utc)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS zm_journal_entries_unit ON zm_journal_entries "
                       "(device_kind, unit_key)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS zm_journal_units (device_kind TEXT NOT NULL, unit_key TEXT NOT NULL, "
            "device_info TEXT, settings TEXT, ctable TEXT, updated_utc TEXT, "
            "PRIMARY KEY (device_kind, unit_key))"),
    };
    for (const QString& sql : steps) {
        if (!q.exec(sql)) {
            const QString why = db_error(db, &q);
            db.rollback();
            db.close();
            server_failed(why);
            return false;
        }
    }
    int version = 0;
    // max() reads one version even if several rows exist; an empty table gives NULL, read as 0.
    if (q.exec(QStringLiteral("SELECT max(version) FROM zm_journal_schema")) && q.next())
        version = q.value(0).toInt();
    if (version > ServiceJournal::SCHEMA_VERSION) {
        db.rollback();
        db.close();
        server_failed(
            JournalText::tr("база журнала на сервере создана более новой версией программы (схема %1)")
                .arg(version));
        return false;
    }
    // An older or empty schema record is raised to this version inside the same locked
    // transaction.
    if (version < ServiceJournal::SCHEMA_VERSION) {
        q.exec(QStringLiteral("DELETE FROM zm_journal_schema"));
        exec(q, QStringLiteral("INSERT INTO zm_journal_schema (version) VALUES (?)"),
             {ServiceJournal::SCHEMA_VERSION});
    }
    if (!db.commit()) {
        const QString why = db_error(db);
        db.close();
        server_failed(why);
        return false;
    }
    server_open = true;
    return true;
}

void JournalWorker::push() {
    // While a retry is pending the server is known to be away: new entries wait with the others.
    if (!config.has_server() || retry.isActive())
        return;
    push_now();
}

void JournalWorker::push_now(bool report) {
    // A direct push, as a flush makes, cancels a pending retry; a failure starts it again below.
    retry.stop();
    bool server_ok = false;
    if (config.has_server() && open_local() && open_server()) {
        QSqlDatabase local = QSqlDatabase::database(local_name, false);
        QSqlDatabase server = QSqlDatabase::database(server_name, false);
        // Units go only after every unsent entry went.
        server_ok = push_entries(local, server) && push_units(local, server);
        if (server_ok)
            set_server_ok();
    }
    // Any failure schedules the next attempt retry_ms later.
    if (config.has_server() && !server_ok)
        retry.start(config.retry_ms);
    if (!report)
        return;
    // -1 when the file could not be counted; with no server nothing counts as unsent.
    const int unsent = config.has_server() ? unsent_count() : 0;
    // Emitted on the journal's side by a queued call, like every signal the worker raises.
    QMetaObject::invokeMethod(
        owner, [o = owner, unsent, server_ok] { emit o->flushed(unsent, server_ok); }, Qt::QueuedConnection);
}

template <class Items, class Bind>
bool JournalWorker::server_batch(QSqlDatabase& server, QSqlQuery& sq, const Items& items, Bind bind) {
    for (const auto& item : items) {
        bind(sq, item);
        if (!sq.exec()) {
            const QString why = db_error(server, &sq);
            server.rollback();
            server_failed(why);
            return false;
        }
    }
    if (!server.commit()) {
        server_failed(db_error(server));
        return false;
    }
    return true;
}

bool JournalWorker::push_entries(QSqlDatabase& local, QSqlDatabase& server) {
    // Oldest first, kPushBatch at a time, until a read returns nothing: 1200 unsent entries go as
    // 500, 500 and 200, then an empty read returns true.
    for (;;) {
        QSqlQuery lq(local);
        if (!exec(lq,
                  QStringLiteral("SELECT %1 FROM entries WHERE sent = 0 ORDER BY ts_utc LIMIT ?")
                      .arg(QLatin1String(kEntryColumns)),
                  {kPushBatch})) {
            local_failed(db_error(local, &lq));
            return false;
        }
        QVector<t_journal_entry> batch;
        while (lq.next())
            batch << entry_from(lq);
        // The read is finished before the same connection writes the marks.
        lq.finish();
        if (batch.isEmpty())
            return true;
        server.transaction();
        QSqlQuery sq(server);
        // An entry that reached the server before (its "sent" mark was lost with a connection or a crash)
        // is not taken twice.
        sq.prepare(
            QStringLiteral("INSERT INTO zm_journal_entries (%1) VALUES (%2) ON CONFLICT (uid) DO NOTHING")
                .arg(QLatin1String(kEntryColumns), placeholders(kEntryColumnCount)));
        // The same bind_entry as drain, so the server's row carries exactly the file's columns.
        if (!server_batch(server, sq, batch, bind_entry))
            return false;
        // Only what the server committed is marked.
        local.transaction();
        QSqlQuery mark(local);
        mark.prepare(QStringLiteral("UPDATE entries SET sent = 1 WHERE uid = ?"));
        for (const t_journal_entry& e : batch) {
            mark.addBindValue(e.uid);
            mark.exec();
        }
        // If the marks fail to commit, the batch stays unsent and goes again; the server's ON
        // CONFLICT keeps it from being taken twice.
        if (!local.commit()) {
            local_failed(db_error(local));
            return false;
        }
        // One delivered signal per committed batch, with its size.
        QMetaObject::invokeMethod(
            owner, [o = owner, n = batch.size()] { emit o->delivered(n); }, Qt::QueuedConnection);
    }
}

// All unsent unit rows go in one server transaction.
bool JournalWorker::push_units(QSqlDatabase& local, QSqlDatabase& server) {
    QSqlQuery lq(local);
    if (!lq.exec(QStringLiteral("SELECT device_kind, unit_key, device_info, settings, ctable, updated_utc "
                                "FROM units WHERE sent = 0"))) {
        local_failed(db_error(local, &lq));
        return false;
    }
    QVector<QVariantList> rows;
    while (lq.next())
        rows << QVariantList{lq.value(0), lq.value(1), lq.value(2), lq.value(3), lq.value(4), lq.value(5)};
    lq.finish();
    if (rows.isEmpty())
        return true;
    server.transaction();
    QSqlQuery sq(server);
    // The newest reading of a unit wins, whichever desk delivers last.
    sq.prepare(
        QStringLiteral("INSERT INTO zm_journal_units (device_kind, unit_key, device_info, settings, ctable, "
                       "updated_utc) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (device_kind, unit_key) DO UPDATE "
                       "SET device_info = excluded.device_info, settings = excluded.settings, "
                       "ctable = excluded.ctable, updated_utc = excluded.updated_utc "
                       "WHERE zm_journal_units.updated_utc < excluded.updated_utc"));
    // Each row's six values in SELECT order, matching the six placeholders.
    const auto bind_row = [](QSqlQuery& q, const QVariantList& r) {
        for (const QVariant& v : r)
            q.addBindValue(v);
    };
    if (!server_batch(server, sq, rows, bind_row))
        return false;
    QSqlQuery mark(local);
    // The mark also matches updated_utc, so it clears only the row version that was sent.
    mark.prepare(QStringLiteral(
        "UPDATE units SET sent = 1 WHERE device_kind = ? AND unit_key = ? AND updated_utc = ?"));
    for (const QVariantList& r : rows) {
        mark.addBindValue(r[0]);
        mark.addBindValue(r[1]);
        mark.addBindValue(r[5]);
        mark.exec();
    }
    return true;
}

// -1 when the file cannot be opened or counted.
int JournalWorker::unsent_count() {
    if (!open_local())
        return -1;
    QSqlQuery q(QSqlDatabase::database(local_name, false));
    if (q.exec(QStringLiteral("SELECT count(*) FROM entries WHERE sent = 0")) && q.next())
        return q.value(0).toInt();
    return -1;
}

// The extra condition is ANDed after the filter's, its values follow the filter's, and the limit
// comes last, matching the placeholders' order in the SQL.
QVector<t_journal_entry> JournalWorker::select_entries(QSqlDatabase& db, const t_journal_filter& f,
                                                       const QString& table, const QString& extra,
                                                       const QVariantList& extra_values, bool* ok) {
    QVariantList values;
    QString where = filter_clause(f, &values);
    if (!extra.isEmpty()) {
        where = and_where(where, extra);
        values += extra_values;
    }
    // A limit below 1 becomes 1.
    values << std::max(1, f.limit);
    QSqlQuery q(db);
    QVector<t_journal_entry> out;
    *ok = exec(q,
               QStringLiteral("SELECT %1 FROM %2%3 ORDER BY ts_utc DESC, uid LIMIT ?")
                   .arg(QLatin1String(kEntryColumns), table, where),
               values);
    if (!*ok) {
        qCDebug(lcApp).noquote() << "Journal query failed: " + db_error(db, &q);
        return out;
    }
    while (q.next())
        out << entry_from(q);
    return out;
}

void JournalWorker::entries(int request, const t_journal_filter& f) {
    // Queued entries are written first, so the answer includes them.
    drain();
    QVector<t_journal_entry> out;
    bool from_server = false;
    // The server is skipped while a retry is pending, that is while it is known to be away.
    if (config.has_server() && !retry.isActive() && open_server()) {
        QSqlDatabase server = QSqlDatabase::database(server_name, false);
        bool ok = false;
        out = select_entries(server, f, QStringLiteral("zm_journal_entries"), QString(), {}, &ok);
        from_server = ok;
        if (!ok)
            server_failed(db_error(server));
    }
    if (open_local()) {
        QSqlDatabase local = QSqlDatabase::database(local_name, false);
        bool ok = false;
        // With the server's answer only this desk's undelivered entries are added.
        const QVector<t_journal_entry> mine =
            select_entries(local, f, QStringLiteral("entries"),
                           from_server ? QStringLiteral("sent = 0") : QString(), {}, &ok);
        out += mine;
    }
    // Merged newest first with ties by uid, so copies of one entry end up side by side for unique.
    std::sort(out.begin(), out.end(), [](const t_journal_entry& a, const t_journal_entry& b) {
        return a.time_utc != b.time_utc ? a.time_utc > b.time_utc : a.uid < b.uid;
    });
    // An entry that is on the server but still unsent in the file would otherwise appear twice.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const t_journal_entry& a, const t_journal_entry& b) { return a.uid == b.uid; }),
              out.end());
    // Each source was capped at limit, so the merge can hold up to twice that; it is cut back
    // here.
    if (out.size() > f.limit)
        out.resize(std::max(0, f.limit));
    QMetaObject::invokeMethod(
        owner, [o = owner, request, out] { emit o->entries_ready(request, out); }, Qt::QueuedConnection);
}

void JournalWorker::unit(int request, const QString& kind, const QString& key) {
    drain();
    t_journal_unit u;
    u.device_kind = kind;
    u.unit_key = key;
    QVector<t_journal_entry> history;
    t_journal_filter all;
    // The whole history of one unit, up to 100000 entries from each source.
    all.limit = 100000;
    const QString which = QStringLiteral("device_kind = ? AND unit_key = ?");
    const auto read_unit = [&](QSqlDatabase& db, const QString& table) {
        QSqlQuery q(db);
        if (exec(q,
                 QStringLiteral("SELECT device_info, settings, ctable, updated_utc FROM %1 WHERE %2")
                     .arg(table, which),
                 {kind, key}) &&
            q.next()) {
            const QDateTime t = time_from(q.value(3).toString());
            // Between the server's row and the file's, the later reading wins.
            if (!u.updated_utc.isValid() || t > u.updated_utc) {
                u.device_info = q.value(0).toString();
                u.settings = q.value(1).toString();
                u.ctable = q.value(2).toString();
                u.updated_utc = t;
            }
        }
    };
    bool from_server = false;
    if (config.has_server() && !retry.isActive() && open_server()) {
        QSqlDatabase server = QSqlDatabase::database(server_name, false);
        bool ok = false;
        history = select_entries(server, all, QStringLiteral("zm_journal_entries"), which, {kind, key}, &ok);
        if (ok) {
            from_server = true;
            read_unit(server, QStringLiteral("zm_journal_units"));
        }
    }
    if (open_local()) {
        QSqlDatabase local = QSqlDatabase::database(local_name, false);
        bool ok = false;
        history += select_entries(local, all, QStringLiteral("entries"),
                                  which + (from_server ? QStringLiteral(" AND sent = 0") : QString()),
                                  {kind, key}, &ok);
        read_unit(local, QStringLiteral("units"));
    }
    // Newest first, as the window's table.
    std::sort(history.begin(), history.end(),
              [](const t_journal_entry& a, const t_journal_entry& b) { return a.time_utc > b.time_utc; });
    QMetaObject::invokeMethod(
        owner, [o = owner, request, u, history] { emit o->unit_ready(request, u, history); },
        Qt::QueuedConnection);
}

// Queued entries are written first, then both timers stop and both connections are closed and
// removed.
void JournalWorker::close() {
    drain();
    retry.stop();
    batch.stop();
    for (const QString& name : {local_name, server_name}) {
        if (QSqlDatabase::contains(name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
    local_open = server_open = false;
}

// Closes the connection so the next attempt reconnects; the message goes out only for the first
// failure since the last recovery.
void JournalWorker::server_failed(const QString& what) {
    if (QSqlDatabase::contains(server_name))
        QSqlDatabase::database(server_name, false).close();
    server_open = false;
    if (server_reported)
        return;
    server_reported = true;
    const QString text = JournalText::tr("Сервер журнала %1 недоступен, записи ждут в локальном файле: %2")
                             .arg(config.server_text(), what);
    QMetaObject::invokeMethod(
        owner, [o = owner, text] { emit o->error(text); }, Qt::QueuedConnection);
}

// Says the server is back only after a failure was announced.
void JournalWorker::set_server_ok() {
    if (!server_reported)
        return;
    server_reported = false;
    const QString text = JournalText::tr("Сервер журнала %1 снова доступен").arg(config.server_text());
    QMetaObject::invokeMethod(
        owner, [o = owner, text] { emit o->recovered(text); }, Qt::QueuedConnection);
}

// Closes the file so the next attempt reopens it; the message goes out only once until the file
// works again.
void JournalWorker::local_failed(const QString& what) {
    if (QSqlDatabase::contains(local_name) && local_open) {
        QSqlDatabase::database(local_name, false).close();
        local_open = false;
    }
    if (local_reported)
        return;
    local_reported = true;
    const QString text =
        JournalText::tr("Ошибка файла журнала %1: %2").arg(zm::log_escape(config.sqlite_path), what);
    QMetaObject::invokeMethod(
        owner, [o = owner, text] { emit o->error(text); }, Qt::QueuedConnection);
}

void JournalWorker::set_local_ok() {
    if (!local_reported)
        return;
    local_reported = false;
    const QString text = JournalText::tr("Файл журнала снова доступен");
    QMetaObject::invokeMethod(
        owner, [o = owner, text] { emit o->recovered(text); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------------

ServiceJournal::ServiceJournal(const t_journal_config& config, QObject* parent)
    : QObject(parent), m_config(config), m_desk(QHostInfo::localHostName()) {
    // Registered so these types can travel in queued signals between the threads.
    qRegisterMetaType<t_journal_entry>();
    qRegisterMetaType<t_journal_unit>();
    qRegisterMetaType<QVector<t_journal_entry>>();
    m_thread.setObjectName(QStringLiteral("journal"));
    m_worker = new JournalWorker(this, m_config);
    // Every job then runs on m_thread; LowPriority keeps the writing out of the interface's way.
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
    // The file is opened (and migrated) at once, and what an earlier run could not deliver goes now.
    post([](JournalWorker& w) { w.start(); });
}

// Clears the global pointer first, so no new journal_record reaches this journal while it closes.
ServiceJournal::~ServiceJournal() {
    if (zm::service_journal() == this)
        zm::set_service_journal(nullptr);
    // What is queued is written before the connections close; the worker goes with its thread.
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker] {
            w->close();
            // Moved back to the application's thread, so the worker can be deleted here once its
            // own thread has stopped.
            w->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

// Every job runs on the writer thread, in the order posted.
void ServiceJournal::post(std::function<void(JournalWorker&)> job) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, job] { job(*w); }, Qt::QueuedConnection);
}

void ServiceJournal::set_technician(const QString& name) {
    QMutexLocker lock(&m_mutex);
    m_technician = name.trimmed();
}

QString ServiceJournal::technician() const {
    QMutexLocker lock(&m_mutex);
    return m_technician;
}

void ServiceJournal::set_adapter_version(const QString& text) {
    QMutexLocker lock(&m_mutex);
    // Kept to at most 64 characters.
    m_adapter_version = text.left(64);
}

QString ServiceJournal::adapter_version() const {
    QMutexLocker lock(&m_mutex);
    return m_adapter_version;
}

// Fills in uid, time, technician and desk when missing, queues under the mutex and posts one drain
// per burst; false when the queue is full.
bool ServiceJournal::record(t_journal_entry entry) {
    if (entry.uid.isEmpty())
        entry.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool stamp = !entry.time_utc.isValid();
    bool post_drain = false;
    {
        QMutexLocker lock(&m_mutex);
        if (stamp) {
            // Each entry of a desk a millisecond after the one before: "newest first" then keeps the order
            // in which things happened even when they happened in the same millisecond.
            const qint64 now = std::max(QDateTime::currentMSecsSinceEpoch(), m_last_stamp + 1);
            m_last_stamp = now;
            entry.time_utc = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
        }
        if (entry.technician.isEmpty())
            entry.technician = m_technician;
        if (entry.desk.isEmpty())
            entry.desk = m_desk;
        // Full queue: this entry is dropped, and the loss is announced once until an entry is
        // accepted again.
        if (m_queue.size() >= QUEUE_MAX) {
            const bool report = !m_overflow_reported;
            m_overflow_reported = true;
            // Unlocked before emitting, so a directly connected slot that records again does not
            // wait on this mutex.
            lock.unlock();
            if (report)
                emit error(tr("Очередь журнала переполнена, новые записи не сохраняются"));
            return false;
        }
        // An accepted entry re-arms the overflow message.
        m_overflow_reported = false;
        m_queue.append(std::move(entry));
        // Only the first entry after a drain posts a job; later ones are taken by that same drain.
        post_drain = !m_drain_posted;
        m_drain_posted = true;
    }
    if (post_drain)
        post([](JournalWorker& w) { w.schedule_drain(); });
    return true;
}

void ServiceJournal::update_unit(const t_journal_unit& unit) {
    t_journal_unit u = unit;
    // Stamped on the caller's side when the unit brings no time.
    if (!u.updated_utc.isValid())
        u.updated_utc = QDateTime::currentDateTimeUtc();
    post([u](JournalWorker& w) { w.update_unit(u); });
}

void ServiceJournal::flush() {
    post([](JournalWorker& w) { w.flush(); });
}

int ServiceJournal::request_entries(const t_journal_filter& filter) {
    // Ids increase with each request; the caller matches the answer by it.
    const int id = m_next_request++;
    post([id, filter](JournalWorker& w) { w.entries(id, filter); });
    return id;
}

int ServiceJournal::request_unit(const QString& device_kind, const QString& unit_key) {
    const int id = m_next_request++;
    post([id, device_kind, unit_key](JournalWorker& w) { w.unit(id, device_kind, unit_key); });
    return id;
}
