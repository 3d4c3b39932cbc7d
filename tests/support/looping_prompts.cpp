#include "support/looping_prompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace zmtest {
int LoopingPrompts::run(QDialog* dialog, const QString& kind, const QString& text,
                        const std::function<void()>& first) {
    const int index = boxes.size();
    boxes << Box{kind, dialog->windowTitle(), text, false};
    // The action belongs to a box of the form, never to the holder the form lives in.
    const bool fire = inside && !fired && !dialog->inherits("ZMDeviceHolder") &&
                      (inside_kind.isEmpty() || inside_kind == kind);
    if (fire)
        fired = true;
    QPointer<QDialog> guard(dialog);
    QTimer::singleShot(0, dialog, [this, guard, fire, first, index] {
        if (first)
            first();
        if (fire && inside)
            inside();
        // Whatever the action posted (a deferred delete among it) is handled before the box ends itself.
        QTimer::singleShot(0, guard, [this, guard, index] {
            if (guard && guard->isVisible()) {
                boxes[index].ended_itself = true;
                guard->accept();
            }
        });
    });
    return dialog->exec();
}

bool LoopingPrompts::box(QWidget* parent, const QString& kind, const QString& title, const QString& text) {
    // On the stack and parented to the form, as QMessageBox's static functions make theirs.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    return run(&dialog, kind, text, {}) == QDialog::Accepted;
}

int LoopingPrompts::exec_dialog(QDialog* dialog) {
    std::function<void()> first;
    if (on_holder && dialog->inherits("ZMDeviceHolder")) {
        auto script = on_holder;
        QPointer<QDialog> guard(dialog);
        first = [script, guard] {
            if (guard)
                script(guard);
        };
    }
    return run(dialog, "dialog", QString(), first);
}
} // namespace zmtest
