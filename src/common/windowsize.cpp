#include "common/windowsize.h"

#include "common/settings.h"

#include <QScreen>
#include <QWidget>

namespace zm {
namespace {
const QString kGroup = QStringLiteral("WindowSize");
}

QSize fit_on_screen(QSize saved, QSize room) {
    return room.isValid() ? saved.boundedTo(room) : saved;
}

void restore_size(QWidget* w, const QString& key) {
    const QSize saved = open_settings(kGroup)->value(key).toSize();
    if (!saved.isValid() || saved.isEmpty())
        return;
    // A size saved on a larger monitor would put the title bar or the buttons out of reach.
    const QSize room = w->screen() ? w->screen()->availableGeometry().size() : QSize();
    w->resize(fit_on_screen(saved, room));
}

void save_size(const QWidget* w, const QString& key) {
    open_settings(kGroup)->setValue(key, w->size());
}
} // namespace zm
