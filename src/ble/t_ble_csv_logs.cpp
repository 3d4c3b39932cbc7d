#include "ble/t_ble_csv_logs.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace zm {
const char* const t_ble_csv_logs::DEFAULT_DIR = "ble-logs";

t_ble_csv_logs::t_ble_csv_logs(const QString& dir, qint64 file_cap, int new_files_max)
    : m_dir(dir), m_cap(file_cap), m_new_files_max(new_files_max) {}

t_ble_csv_logs& t_ble_csv_logs::shared() {
    static t_ble_csv_logs logs;
    return logs;
}

QString t_ble_csv_logs::path_of(const QString& file_name) const {
    return m_dir + QLatin1Char('/') + file_name;
}

bool t_ble_csv_logs::append(const QString& file_name, const QString& line) {
    const QString path = path_of(file_name);
    const bool is_new = !m_known.contains(file_name) && !QFile::exists(path);
    if (is_new) {
        if (m_new_files >= m_new_files_max) {
            if (!m_limit_said) {
                m_limit_said = true;
                qCDebug(lcBle).noquote()
                    << QStringLiteral("BLE device logs: %1 new files made in this run; no more "
                                      "are made, lines of other new devices are not written")
                           .arg(m_new_files_max);
            }
            return false;
        }
        QDir().mkpath(m_dir);
    }
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.size() > 0 && f.size() + bytes.size() > m_cap) {
        f.close();
        const QString old = path + QStringLiteral(".1");
        QFile::remove(old);
        QFile::rename(path, old);
        f.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    if (!f.isOpen()) {
        qCDebug(lcBle).noquote() << "Error open log file: " + path;
        return false;
    }
    if (is_new)
        ++m_new_files;
    m_known.insert(file_name);
    return f.write(bytes) == bytes.size();
}
} // namespace zm
