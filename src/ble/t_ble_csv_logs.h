#pragma once
// The per-device CSV logs of the BLE devices form. A depot full of transmitters (or one that advertises
// from random addresses) would otherwise fill the disk: the logs live in a folder of their own, each file
// is capped (then renamed to "<file>.1", one old file kept), and a run makes only so many new files.
// Lines are gathered and written in batches: hundreds of reports a second would otherwise open, write and
// close a file each. What is gathered is written by flush() (the form calls it on a timer), when a file
// leaves the set of open ones, and when the logs go at exit.
#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <list>
#include <memory>
#include <unordered_map>

namespace zm {
class t_ble_csv_logs {
  public:
    static constexpr qint64 FILE_CAP = 5 * 1024 * 1024;
    static constexpr int NEW_FILES_MAX = 2000;
    // Files kept open between batches, the least recently written closed first: at least OPEN_FILES_MAX,
    // and for the form's shared logs as many as open_files_budget() allows.
    static constexpr int OPEN_FILES_MAX = 64;
    static constexpr int OPEN_FILES_BUDGET_MAX = 1024;
    // Gathered bytes that are written at once without waiting for the next flush().
    static constexpr int PENDING_MAX = 256 * 1024;
    static const char* const DEFAULT_DIR; // "ble-logs", in the working directory

    explicit t_ble_csv_logs(const QString& dir = QString::fromLatin1(DEFAULT_DIR), qint64 file_cap = FILE_CAP,
                            int new_files_max = NEW_FILES_MAX, int open_files_max = OPEN_FILES_MAX);
    ~t_ble_csv_logs();
    t_ble_csv_logs(const t_ble_csv_logs&) = delete;
    t_ble_csv_logs& operator=(const t_ble_csv_logs&) = delete;

    // The logs of this run: the new-file count holds for the whole run, however often the form is opened.
    static t_ble_csv_logs& shared();
    // How many files the shared logs keep open. A depot's thousand devices reporting in turn through a
    // small set of open files would open and close a file for every line: the process's descriptor limit
    // is raised towards its hard limit, and half of it above a reserve for everything else is used,
    // between OPEN_FILES_MAX and OPEN_FILES_BUDGET_MAX.
    static int open_files_budget();

    // Takes `line` and a line end for the file `file_name` (a plain name, no path) in the folder, made when
    // needed. False when the line will not be written: the file could not be opened, or it would be a new
    // file past the run's limit.
    bool append(const QString& file_name, const QString& line);
    // Writes every gathered line; the files stay open.
    void flush();
    // Writes every gathered line and closes the files.
    void close_all();
    QString path_of(const QString& file_name) const;
    int new_files() const { return m_new_files; }
    int open_files() const { return int(m_open.size()); }
    bool has_pending() const { return m_pending_total > 0; }

  private:
    struct t_open {
        std::unique_ptr<QFile> file;
        qint64 size = 0; // on disk plus gathered
        QByteArray pending;
        std::list<QString>::iterator used; // its place in m_lru
    };
    t_open* open_file(const QString& file_name);
    void write_out(t_open& f);
    void close_least_recent();

    QString m_dir;
    qint64 m_cap;
    int m_new_files_max;
    int m_open_max;
    int m_new_files = 0;
    bool m_limit_said = false;
    QSet<QString> m_known; // files this run has written to: no need to ask the disk whether they exist
    std::unordered_map<QString, t_open> m_open;
    std::list<QString> m_lru; // the open files, least recently written first
    qint64 m_pending_total = 0;
};
} // namespace zm
