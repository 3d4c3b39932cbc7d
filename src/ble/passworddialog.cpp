#include "ble/passworddialog.h"

#include "ui_passworddialog.h"

PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PasswordDialog>()) {
    ui->setupUi(this);
}

PasswordDialog::~PasswordDialog() = default;

void PasswordDialog::set_passwords(const QString& user, const QString& master) {
    ui->le_user_password->setText(user);
    ui->le_master_password->setText(master);
}

void PasswordDialog::get_passwords(QString& user, QString& master) const {
    user = ui->le_user_password->text();
    master = ui->le_master_password->text();
}

bool PasswordDialog::use_default() const {
    return ui->cb_use_default->isChecked();
}

void PasswordDialog::on_cb_show_passwords_toggled(bool show) {
    const QLineEdit::EchoMode mode = show ? QLineEdit::Normal : QLineEdit::Password;
    ui->le_user_password->setEchoMode(mode);
    ui->le_master_password->setEchoMode(mode);
}
