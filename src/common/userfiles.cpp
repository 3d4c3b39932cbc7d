/*
 * Wraps the save dialog, file reading and writing, and file-name cleaning. Each turns failure into
 * an empty string, a false return with a translated reason, or the fallback name "unnamed".
 */
#include "common/userfiles.h"

#include "common/prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QSaveFile>

namespace zm {
QString ask_save_file_name(QWidget* parent, const QString& caption, const QString& filter,
                           const QString& suffix) {
    QFileDialog dlg(parent, caption, QString(), filter);
    dlg.setObjectName(QStringLiteral("save_file_dialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(suffix);
    // Run through prompts().exec_dialog, so tests can answer it; a cancel gives an empty string.
    if (prompts().exec_dialog(&dlg) != QDialog::Accepted)
        return QString();
    return dlg.selectedFiles().value(0);
}

bool read_user_file(const QString& path, qint64 max_bytes, QByteArray* out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("zm::userfiles", "Не удалось открыть файл %1: %2")
                     .arg(path, f.errorString());
        return false;
    }
    *out = f.read(max_bytes + 1);
    return true;
}

bool write_user_file(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failure at any step leaves the old file
    // as it was. Short-circuiting means errorString comes from the step that failed.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        *error = QCoreApplication::translate("zm::userfiles", "Не удалось записать файл %1: %2")
                     .arg(path, f.errorString());
        return false;
    }
    return true;
}

QString safe_file_stem(const QString& name, int max_len) {
    QString out;
    // The limit counts kept characters, not input characters; "AA:BB:CC" becomes "AABBCC".
    for (const QChar c : name) {
        if (out.size() >= max_len)
            break;
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
            u == '-')
            out += c;
    }
    return out.isEmpty() ? QStringLiteral("unnamed") : out;
}
} // namespace zm
