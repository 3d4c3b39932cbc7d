#include "common/settings.h"

#include <QDebug>
#include <QFile>

namespace zm {
namespace {
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The file holds the LLS PIN and the BLE passwords: only its owner may read it. QSettings rewrites it
// through a temporary file that takes the permissions of the file it replaces, so a file created (or
// corrected) owner-only here stays so after every save.
void keep_owner_only(const QString& path) {
    QFile f(path);
    if (!f.exists()) {
        if (!f.open(QIODevice::WriteOnly)) {
            qDebug().noquote() << "Cannot create the settings file " + path + ": " + f.errorString();
            return;
        }
        f.close();
    }
    if (f.permissions() != kOwnerOnly && !f.setPermissions(kOwnerOnly))
        qDebug().noquote() << "Cannot make the settings file " + path + " private: " + f.errorString();
}
} // namespace

std::unique_ptr<QSettings> open_settings(const QString& group) {
    const QString path = QString::fromLatin1(SETTINGS_FILE);
    keep_owner_only(path);
    auto s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (!group.isEmpty())
        s->beginGroup(group);
    return s;
}
} // namespace zm
