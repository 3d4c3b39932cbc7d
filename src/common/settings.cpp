#include "common/settings.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QEvent>
#include <QFile>

namespace zm {
namespace {
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The file holds the LLS PIN and the BLE passwords: only its owner may read it. QSettings rewrites it
// through a temporary file that takes the permissions of the file it replaces, so a file created (or
// corrected) owner-only before each write stays so. Nothing is created for a read alone.
class PrivateSettings : public QSettings {
  public:
    explicit PrivateSettings(const QString& path) : QSettings(path, QSettings::IniFormat) {
        // A file an older version left readable by others is made private before anything is read.
        if (QFile::exists(path))
            keep_owner_only();
    }
    ~PrivateSettings() override {
        keep_owner_only();
        sync();
    }

  protected:
    // QSettings writes from the event loop too, when a change was left pending.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest)
            keep_owner_only();
        return QSettings::event(e);
    }

  private:
    void keep_owner_only() {
        QFile f(fileName());
        if (!f.exists()) {
            if (allKeys().isEmpty())
                return; // nothing to write
            if (!f.open(QIODevice::WriteOnly)) {
                qCDebug(lcApp).noquote()
                    << "Cannot create the settings file " + f.fileName() + ": " + f.errorString();
                return;
            }
            f.close();
        }
        if (f.permissions() != kOwnerOnly && !f.setPermissions(kOwnerOnly))
            qCDebug(lcApp).noquote() << "Cannot make the settings file " + f.fileName() +
                                            " private: " + f.errorString();
    }
};
} // namespace

std::unique_ptr<QSettings> open_settings(const QString& group) {
    auto s = std::make_unique<PrivateSettings>(QString::fromLatin1(SETTINGS_FILE));
    if (!group.isEmpty())
        s->beginGroup(group);
    return s;
}
} // namespace zm
