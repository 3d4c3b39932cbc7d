#pragma once
// Files the technician picks (tables, profiles): the dialogs the prompts seam has no call for, built on
// its exec_dialog so that tests answer them too, and reading and writing with a reason on failure.
#include <QByteArray>
#include <QString>

class QWidget;

namespace zm {
// A "save as" dialog; returns the chosen path (with `suffix` added when the name has none), or an empty
// string when cancelled.
QString ask_save_file_name(QWidget* parent, const QString& caption, const QString& filter,
                           const QString& suffix);

// Reads at most max_bytes + 1 bytes, so that a caller can tell a file that is too large without loading
// all of it. False with a translated reason when the file cannot be read.
bool read_user_file(const QString& path, qint64 max_bytes, QByteArray* out, QString* error);
// Writes the whole file or leaves the old one as it was. False with a translated reason.
bool write_user_file(const QString& path, const QByteArray& data, QString* error);

// A name from outside (a MAC, a device name) made fit to be part of a path: only letters, digits, '_'
// and '-' are kept, at most max_len of them; "unnamed" when nothing is left.
QString safe_file_stem(const QString& name, int max_len = 64);
} // namespace zm
