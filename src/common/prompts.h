#pragma once
// Every message box, input box and file dialog goes through here so that tests can answer them.
#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace zm {
class Prompts {
  public:
    virtual ~Prompts() = default;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // Returns the button pressed.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons) = 0;
    // ok is set false when cancelled.
    virtual QString get_text(QWidget* parent, const QString& title, const QString& label,
                             const QString& value, bool* ok) = 0;
    // An integer input box (value, range and step as QInputDialog::getInt); ok is set false when cancelled.
    virtual int get_int(QWidget* parent, const QString& title, const QString& label, int value, int min,
                        int max, int step, bool* ok) = 0;
    // Runs a dialog modally. Whoever needs the dialog after it ends listens to its finished() signal.
    virtual int exec_dialog(QDialog* dialog) = 0;
    virtual QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) = 0;
};

Prompts& prompts();
// Installs a replacement (tests); nullptr restores the real dialogs. Not owned.
void set_prompts(Prompts* p);
} // namespace zm
