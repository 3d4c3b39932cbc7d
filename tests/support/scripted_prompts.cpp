/*
 * Records each dialog run and lets on_dialog answer it, else only shows it and returns 0.
 */
#include "support/scripted_prompts.h"

#include <QDialog>

namespace zmtest {
int ScriptedPrompts::exec_dialog(QDialog* dialog) {
    calls << PromptCall{"dialog", dialog->windowTitle(), QString()};
    if (on_dialog)
        return on_dialog(dialog);
    dialog->show();
    return 0;
}
} // namespace zmtest
