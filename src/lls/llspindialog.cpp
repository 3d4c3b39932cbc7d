/*
 * Moves the two PIN texts in and out of the dialog's line edits and reports the use-as-default
 * box. Toggling the show box switches both edits between hidden and plain echo together.
 */
#include "lls/llspindialog.h"

#include "ui_llspindialog.h"

LLSPINDialog::LLSPINDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::LLSPINDialog>()) {
    ui->setupUi(this);
}

LLSPINDialog::~LLSPINDialog() = default;

void LLSPINDialog::init_values(const QString& current_pin, const QString& new_pin) {
    ui->le_current_pin->setText(current_pin);
    ui->le_new_pin->setText(new_pin);
}

void LLSPINDialog::get_values(QString& current_pin, QString& new_pin) const {
    current_pin = ui->le_current_pin->text();
    new_pin = ui->le_new_pin->text();
}

bool LLSPINDialog::use_as_default() const {
    return ui->cb_use_default->isChecked();
}

void LLSPINDialog::on_cb_show_pin_toggled(bool checked) {
    // One mode is set on both edits, so they are always shown or hidden together.
    const QLineEdit::EchoMode mode = checked ? QLineEdit::Normal : QLineEdit::Password;
    ui->le_current_pin->setEchoMode(mode);
    ui->le_new_pin->setEchoMode(mode);
}
