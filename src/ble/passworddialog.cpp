/*
 * Wraps the designer form: both passwords are copied into and out of the two line edits, and
 * accept keeps the dialog open, showing the error label, while either of them fails
 * password_valid.
 */
#include "ble/passworddialog.h"

#include "ui_passworddialog.h"

PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PasswordDialog>()) {
    ui->setupUi(this);
    // Hidden until an accept is refused.
    ui->lbl_error->hide();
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

bool PasswordDialog::password_valid(const QString& password) {
    // Checks each UTF-16 unit: 0x20 to 0x7E with space allowed, comma excluded; an empty password
    // passes.
    for (const QChar c : password)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char(','))
            return false;
    return true;
}

bool PasswordDialog::passwords_valid() const {
    return password_valid(ui->le_user_password->text()) && password_valid(ui->le_master_password->text());
}

void PasswordDialog::accept() {
    if (!passwords_valid()) {
        ui->lbl_error->setText(
            tr("Пароль может содержать только латинские буквы, цифры и печатные знаки ASCII, кроме запятой"));
        ui->lbl_error->show();
        return;
    }
    // Reached only when both passwords pass.
    QDialog::accept();
}

void PasswordDialog::on_cb_show_passwords_toggled(bool show) {
    const QLineEdit::EchoMode mode = show ? QLineEdit::Normal : QLineEdit::Password;
    ui->le_user_password->setEchoMode(mode);
    ui->le_master_password->setEchoMode(mode);
}
