/*
 * Appends lines to one file per name under a single directory and keeps a bounded set of them
 * open: m_open maps names to open files and m_lru orders them by use, each entry holding its own
 * list node so that a use moves it to the back in constant time. Lines collect in per-file pending
 * buffers and are written when the total reaches PENDING_MAX, before a file is rotated or closed,
 * and on flush. A file that would pass its cap is renamed with ".1", replacing the old one, and
 * begun again; new files per run are limited by m_new_files_max.
 */
#include "ble/t_ble_csv_logs.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QDir>
#include <algorithm>
#include <sys/resource.h>

namespace zm {
const char* const t_ble_csv_logs::DEFAULT_DIR = "ble-logs";

t_ble_csv_logs::t_ble_csv_logs(const QString& dir, qint64 file_cap, int new_files_max, int open_files_max)
    : m_dir(dir), m_cap(file_cap), m_new_files_max(new_files_max), m_open_max(qMax(1, open_files_max)) {}

t_ble_csv_logs::~t_ble_csv_logs() {
    close_all();
}

t_ble_csv_logs& t_ble_csv_logs::shared() {
    // One instance, built on the first call and closed at program exit by its destructor.
    static t_ble_csv_logs logs(QString::fromLatin1(DEFAULT_DIR), FILE_CAP, NEW_FILES_MAX,
                               open_files_budget());
    return logs;
}

int t_ble_csv_logs::open_files_budget() {
    // The tool waits with poll(), never select(): descriptors past 1024 are safe to use.
    constexpr rlim_t wanted = 4096;
    constexpr long reserve = 256; // the adapter, sockets, the other logs, Qt's own
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return OPEN_FILES_MAX;
    // The soft limit is raised toward 4096 only as far as the hard limit allows.
    if (rl.rlim_cur < wanted && rl.rlim_cur < rl.rlim_max) {
        rlimit raised = rl;
        raised.rlim_cur = std::min(rl.rlim_max, wanted);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            rl = raised;
    }
    const long limit = long(std::min(rl.rlim_cur, wanted));
    // From a limit of 4096 the budget is (4096 - 256) / 2 = 1920, from 1024 it is 384, each then
    // clamped to OPEN_FILES_MAX..OPEN_FILES_BUDGET_MAX.
    return int(std::clamp((limit - reserve) / 2, long(OPEN_FILES_MAX), long(OPEN_FILES_BUDGET_MAX)));
}

QString t_ble_csv_logs::path_of(const QString& file_name) const {
    return m_dir + QLatin1Char('/') + file_name;
}

t_ble_csv_logs::t_open* t_ble_csv_logs::open_file(const QString& file_name) {
    auto it = m_open.find(file_name);
    if (it != m_open.end()) {
        // splice moves the node without invalidating the iterator stored in the entry.
        m_lru.splice(m_lru.end(), m_lru, it->second.used);
        return &it->second;
    }
    const QString path = path_of(file_name);
    // A name already opened in this run is never new, with no disk check; otherwise new means not
    // on disk.
    const bool is_new = !m_known.contains(file_name) && !QFile::exists(path);
    if (is_new) {
        if (m_new_files >= m_new_files_max) {
            // Said once per run, however many lines are refused after.
            if (!m_limit_said) {
                m_limit_said = true;
                qCDebug(lcBle).noquote()
                    << QStringLiteral("BLE device logs: %1 new files made in this run; no more "
                                      "are made, lines of other new devices are not written")
                           .arg(m_new_files_max);
            }
            return nullptr;
        }
        QDir().mkpath(m_dir);
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCDebug(lcBle).noquote() << "Error open log file: " + path;
        return nullptr;
    }
    // Counted only once the file really opened.
    if (is_new)
        ++m_new_files;
    m_known.insert(file_name);
    // Evicts before the new entry is added, so the file just opened cannot be the one closed.
    if (int(m_open.size()) >= m_open_max)
        close_least_recent();
    t_open f;
    // Starts from the file's current length, since lines are appended to what a previous run left.
    f.size = file->size();
    f.file = std::move(file);
    f.used = m_lru.insert(m_lru.end(), file_name);
    return &m_open.emplace(file_name, std::move(f)).first->second;
}

void t_ble_csv_logs::write_out(t_open& f) {
    if (f.pending.isEmpty())
        return;
    // A line that cannot be written now is not kept for later: a full disk must not grow the memory.
    f.file->write(f.pending);
    f.file->flush();
    // The total drops even if the write failed, so a failing disk cannot hold it at PENDING_MAX.
    m_pending_total -= f.pending.size();
    f.pending.clear();
}

void t_ble_csv_logs::close_least_recent() {
    const QString name = m_lru.front();
    m_lru.pop_front();
    auto it = m_open.find(name);
    write_out(it->second);
    m_open.erase(it);
}

bool t_ble_csv_logs::append(const QString& file_name, const QString& line) {
    t_open* f = open_file(file_name);
    if (!f)
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    // Rotates only a file that already holds something: with a cap of 1000, a 20-byte line on 990
    // bytes rotates, while a single line longer than the cap still goes into an empty file.
    if (f->size > 0 && f->size + bytes.size() > m_cap) {
        // Pending lines go out first, so they land in the file that becomes ".1".
        write_out(*f);
        f->file->close();
        const QString path = path_of(file_name);
        const QString old = path + QStringLiteral(".1");
        // Removed first, as QFile::rename does not replace an existing file.
        QFile::remove(old);
        QFile::rename(path, old);
        if (!f->file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            qCDebug(lcBle).noquote() << "Error open log file: " + path;
            // The entry leaves both m_lru and m_open; its pending lines were already written out.
            m_lru.erase(f->used);
            m_open.erase(file_name);
            return false;
        }
        f->size = 0;
    }
    f->pending += bytes;
    f->size += bytes.size();
    m_pending_total += bytes.size();
    if (m_pending_total >= PENDING_MAX)
        flush();
    return true;
}

void t_ble_csv_logs::flush() {
    if (m_pending_total == 0)
        return;
    for (auto& f : m_open)
        write_out(f.second);
}

void t_ble_csv_logs::close_all() {
    flush();
    // Destroying the entries destroys their QFile objects, which closes the files.
    m_open.clear();
    m_lru.clear();
}
} // namespace zm
