#pragma once
// Asks for the two passwords of a BLE device. Both fields are masked unless the user asks to see them.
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

  private slots:
    void on_cb_show_passwords_toggled(bool show);

  private:
    std::unique_ptr<Ui::PasswordDialog> ui;
};
