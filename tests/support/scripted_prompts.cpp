#include "support/scripted_prompts.h"

#include <QDialog>

namespace zmtest {
int ScriptedPrompts::exec_dialog(QDialog* dialog) {
    calls << PromptCall{"dialog", dialog->windowTitle(), QString()};
    dialog->show();
    return 0;
}
} // namespace zmtest
