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
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        *error = QCoreApplication::translate("zm::userfiles", "Не удалось записать файл %1: %2")
                     .arg(path, f.errorString());
        return false;
    }
    return true;
}
} // namespace zm
