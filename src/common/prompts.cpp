/*
 * Sends every prompt to Qt's static dialogs unless a replacement is installed. prompts() returns
 * the installed object when one is set, and otherwise the file-level RealPrompts instance. Each
 * RealPrompts method passes its arguments unchanged to the matching QMessageBox, QInputDialog or
 * QFileDialog call, so callers get Qt's return values and ok flags.
 */
#include "common/prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace zm {
namespace {
class RealPrompts : public Prompts {
  public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override {
        return QMessageBox::question(parent, title, text, buttons);
    }
    QString get_text(QWidget* parent, const QString& title, const QString& label, const QString& value,
                     bool* ok) override {
        // Normal echo mode shows the text as typed; the initial value is pre-filled.
        return QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, ok);
    }
    int get_int(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                int step, bool* ok) override {
        return QInputDialog::getInt(parent, title, label, value, min, max, step, ok);
    }
    // Returns the dialog's result code; the caller keeps ownership of the dialog.
    int exec_dialog(QDialog* dialog) override { return dialog->exec(); }
    QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
};

RealPrompts g_real;
// Not owned: whoever installs a replacement must call set_prompts(nullptr) before destroying it.
Prompts* g_current = nullptr;
} // namespace

Prompts& prompts() {
    return g_current ? *g_current : g_real;
}
// Plain assignment without locking; the next prompts() call sees the change.
void set_prompts(Prompts* p) {
    g_current = p;
}
} // namespace zm
