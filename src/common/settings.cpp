#include "common/settings.h"

namespace zm {
std::unique_ptr<QSettings> open_settings(const QString& group) {
    auto s = std::make_unique<QSettings>(QString::fromLatin1(SETTINGS_FILE), QSettings::IniFormat);
    if (!group.isEmpty())
        s->beginGroup(group);
    return s;
}
} // namespace zm
