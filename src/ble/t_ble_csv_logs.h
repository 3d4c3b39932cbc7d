#pragma once
// The per-device CSV logs of the BLE devices form. A depot full of transmitters (or one that advertises
// from random addresses) would otherwise fill the disk: the logs live in a folder of their own, each file
// is capped (then renamed to "<file>.1", one old file kept), and a run makes only so many new files.
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace zm {
class t_ble_csv_logs {
  public:
    static constexpr qint64 FILE_CAP = 5 * 1024 * 1024;
    static constexpr int NEW_FILES_MAX = 2000;
    static const char* const DEFAULT_DIR; // "ble-logs", in the working directory

    explicit t_ble_csv_logs(const QString& dir = QString::fromLatin1(DEFAULT_DIR), qint64 file_cap = FILE_CAP,
                            int new_files_max = NEW_FILES_MAX);

    // The logs of this run: the new-file count holds for the whole run, however often the form is opened.
    static t_ble_csv_logs& shared();

    // Appends `line` and a line end to the file `file_name` (a plain name, no path) in the folder, made
    // when needed. False when the line was not written: the file could not be opened, or it would be a
    // new file past the run's limit.
    bool append(const QString& file_name, const QString& line);
    QString path_of(const QString& file_name) const;
    int new_files() const { return m_new_files; }

  private:
    QString m_dir;
    qint64 m_cap;
    int m_new_files_max;
    int m_new_files = 0;
    bool m_limit_said = false;
    QSet<QString> m_known; // files this run has written to: no need to ask the disk whether they exist
};
} // namespace zm
