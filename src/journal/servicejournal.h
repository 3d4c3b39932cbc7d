#pragma once
// The service journal: what the tool changed on which unit, when, by whom, and with what outcome. Entries
// go to a local SQLite file first (the desk keeps working whatever happens to the network) and, when a
// workshop server is configured, on to PostgreSQL, each exactly once: every entry carries its own id, the
// server ignores an id it already holds, and an entry is marked sent only after the server committed.
//
// All database work runs on a thread of its own: record() only appends to a queue, so a slow disk or an
// unreachable server never holds up the GUI thread.
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>
#include <memory>

struct t_journal_entry {
    QString uid; // given by record() when empty
    QDateTime time_utc;
    QString technician;  // given by record() when empty
    QString desk;        // the computer's name; given by record() when empty
    QString device_kind; // zm::journal_kind::*
    QString device_id;   // the unit's own identity (serial number, MAC); may be empty
    QString device_address;
    QString device_info; // firmware text, radio name
    QString action;      // zm::journal_action::*
    QString subject;     // the parameter or record concerned
    QString old_value;
    QString new_value;
    QString outcome; // zm::journal_outcome::*
    QString detail;  // the calibration table, the firmware file's SHA-256, a reason

    // The key a unit's passport and history go by: its identity, or its address while that is unknown.
    QString unit_key() const {
        return device_id.isEmpty() ? QStringLiteral("@") + device_address : device_id;
    }
};

// A unit as last read: what its passport prints besides its history.
struct t_journal_unit {
    QString device_kind;
    QString unit_key;
    QString device_info;
    QString settings; // "name = value" lines
    QString ctable;   // "value;volume" lines
    QDateTime updated_utc;
};

struct t_journal_filter {
    QString device;             // part of the identity, address or info; empty = any
    QString action;             // exact code; empty = any
    QString technician;         // part of the name; empty = any
    QDateTime from_utc, to_utc; // either may be invalid = open
    int limit = 5000;
};

namespace zm {
namespace journal_kind {
constexpr const char* LLS = "lls";
constexpr const char* BLE = "ble";
constexpr const char* BLE_BASE = "ble_base";
constexpr const char* FLOW_METER = "flow_meter";
constexpr const char* ADAPTER = "adapter";
} // namespace journal_kind
namespace journal_action {
constexpr const char* PARAM_WRITE = "param_write";
constexpr const char* CALIBRATE_EMPTY = "calibrate_empty";
constexpr const char* CALIBRATE_FULL = "calibrate_full";
constexpr const char* CALIBRATE_AUTO = "calibrate_auto";
constexpr const char* CT_ADD = "ct_add";
constexpr const char* CT_REMOVE = "ct_remove";
constexpr const char* CT_TABLE = "ct_table";
constexpr const char* NET_MOVE = "net_move";
constexpr const char* PIN_CHANGE = "pin_change";
constexpr const char* PASSWORD_CHANGE = "password_change";
constexpr const char* FW_UPDATE = "fw_update";
constexpr const char* BIND = "bind";
constexpr const char* UNBIND = "unbind";
constexpr const char* SETTINGS_SAVE = "settings_save";
constexpr const char* COMMAND = "command";
} // namespace journal_action
namespace journal_outcome {
constexpr const char* OK = "ok";
constexpr const char* REFUSED = "refused";
constexpr const char* FAILED = "failed";
} // namespace journal_outcome

// Every action code, in the order the window offers them.
QVector<QString> journal_actions();
} // namespace zm

struct t_journal_config {
    QString sqlite_path;
    // The workshop server; empty host = none.
    QString pg_host;
    int pg_port = 5432;
    QString pg_database;
    QString pg_user;
    QString pg_password; // from the environment only; empty lets libpq find it (~/.pgpass, PGPASSWORD)
    QString pg_options;  // extra libpq options ("sslmode=require")
    // After a failed delivery the next attempt waits this long (flush() tries at once).
    int retry_ms = 15000;
    // How long one statement may wait for the server (a lock held elsewhere) before it counts as failed.
    int server_timeout_ms = 10000;
    // The demo's journal: simulated equipment only, said wherever it is shown.
    bool demo = false;

    bool has_server() const { return !pg_host.isEmpty(); }
    // "host:port/db as user", without any password, for logs and the status bar.
    QString server_text() const;
};

// What the INI's [Journal] group says. `warning` is set (to a text for the log and the status bar) when
// the INI holds a password: it is not used, and the text says where to move it.
struct t_journal_settings {
    t_journal_config config;
    QString technician;
    QString warning;
    QString error; // a URL that cannot be used: the server is left out
};
t_journal_settings journal_settings_from_ini(const QString& ini_dir = QString());

class JournalWorker;

class ServiceJournal : public QObject {
    Q_OBJECT
  public:
    static constexpr int SCHEMA_VERSION = 2;
    // Entries waiting for the writer thread; beyond this the oldest are still written, new ones are
    // refused and counted (a stuck disk must not eat the memory).
    static constexpr int QUEUE_MAX = 100000;
    // How long new entries are gathered before they are written together.
    static constexpr int BATCH_MS = 50;

    explicit ServiceJournal(const t_journal_config& config, QObject* parent = nullptr);
    ~ServiceJournal() override;

    void set_technician(const QString& name);
    QString technician() const;
    // The adapter's firmware as it last reported it: what identifies the adapter in its entries.
    void set_adapter_version(const QString& text);
    QString adapter_version() const;

    // Stamps the entry (id, time, technician, desk) and queues it; returns at once. False when the queue
    // is full (the entry is lost and an error is reported once).
    bool record(t_journal_entry entry);
    // The unit's settings and table as last read (only a change is written).
    void update_unit(const t_journal_unit& unit);

    // Writes what is queued and tries the server now; `flushed` follows.
    void flush();
    // Entries matching the filter, newest first, from the server when it answers (with this desk's entries
    // not yet delivered), else from the local file; `entries_ready` carries them with the returned id.
    int request_entries(const t_journal_filter& filter);
    // A unit's passport data and history; `unit_ready` follows.
    int request_unit(const QString& device_kind, const QString& unit_key);

    const t_journal_config& config() const { return m_config; }

  signals:
    void entries_ready(int request, const QVector<t_journal_entry>& entries);
    void unit_ready(int request, const t_journal_unit& unit, const QVector<t_journal_entry>& history);
    // After flush(): how many entries still wait for the server (0 without one), and whether it answered.
    void flushed(int unsent, bool server_ok);
    // `count` entries waiting in the local file were committed by the server.
    void delivered(int count);
    // A database problem, once per change of state (the text names no password).
    void error(const QString& text);
    // The problem reported by error() is over.
    void recovered(const QString& text);

  private:
    friend class JournalWorker;
    void post(std::function<void(JournalWorker&)> job);

    t_journal_config m_config;
    mutable QMutex m_mutex;
    QString m_technician;
    QString m_adapter_version;
    QString m_desk;
    QVector<t_journal_entry> m_queue;
    bool m_drain_posted = false;
    bool m_overflow_reported = false;
    qint64 m_last_stamp = 0;
    int m_next_request = 1;
    QThread m_thread;
    JournalWorker* m_worker = nullptr; // lives on m_thread
};

Q_DECLARE_METATYPE(t_journal_entry)
Q_DECLARE_METATYPE(t_journal_unit)
Q_DECLARE_METATYPE(t_journal_filter)

namespace zm {
// The journal the main window owns; nullptr when none (tests that do not install one).
ServiceJournal* service_journal();
void set_service_journal(ServiceJournal* journal);
// Queues the entry in the installed journal; nothing without one.
void journal_record(const t_journal_entry& entry);
// Tells the installed journal the adapter's firmware version; nothing without one.
void journal_adapter_version(const QString& text);
} // namespace zm
