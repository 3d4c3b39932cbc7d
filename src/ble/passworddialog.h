#pragma once
// Asks for the two passwords of a BLE device. Both fields are masked unless the user asks to see them.
// A password travels as one argument of a comma-separated AT command: the dialog does not close on one
// that could not arrive whole, and says why.
#include <QDialog>
#include <memory>

namespace Ui {
class PasswordDialog;
}

class PasswordDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    ~PasswordDialog() override;

    void set_passwords(const QString& user, const QString& master);
    void get_passwords(QString& user, QString& master) const;
    bool use_default() const;
    // Both fields hold passwords that can be sent.
    bool passwords_valid() const;
    // Printable ASCII without ",": a comma would split the argument, and anything else would not reach
    // the device as typed.
    static bool password_valid(const QString& password);

  public slots:
    void accept() override;

  private slots:
    void on_cb_show_passwords_toggled(bool show);

  private:
    std::unique_ptr<Ui::PasswordDialog> ui;
};
