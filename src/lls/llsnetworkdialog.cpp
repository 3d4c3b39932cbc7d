/*
 * Fills and reads back the network dialog's two inputs. The constructor stores each port-speed
 * item's text as an integer item datum. init_values matches the requested speed against that
 * datum, and get_values returns it as the chosen speed. The address is moved in and out as decimal
 * text.
 */
#include "lls/llsnetworkdialog.h"

#include "ui_llsnetworkdialog.h"

LLSNetworkDialog::LLSNetworkDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::LLSNetworkDialog>()) {
    ui->setupUi(this);
    // Each item's text becomes its data as an int, so currentData() yields the speed directly. An
    // item whose text is not a decimal number gets 0.
    for (int i = 0; i < ui->cb_port_speed->count(); ++i)
        ui->cb_port_speed->setItemData(i, ui->cb_port_speed->itemText(i).toInt());
}

LLSNetworkDialog::~LLSNetworkDialog() = default;

void LLSNetworkDialog::init_values(uint32_t speed, uint8_t address) {
    QComboBox* cb = ui->cb_port_speed;
    const QString wanted = QString::number(speed);
    int index = -1;
    int fallback = 0;
    for (int i = 0; i < cb->count(); ++i) {
        // The data was stored as an int and is compared here as its decimal text. If two items
        // hold the same speed, the last one wins.
        const QString data = cb->itemData(i).toString();
        if (data == wanted)
            index = i;
        if (data == QLatin1String("19200"))
            fallback = i;
    }
    // Example: speed 57600, if the list lacks it, leaves index -1 and selects the 19200 item. If
    // 19200 is missing too, item 0 is selected.
    cb->setCurrentIndex(index >= 0 ? index : fallback);
    ui->le_net_address->setText(QString::number(address));
}

bool LLSNetworkDialog::get_values(int& speed, uint8_t& address) const {
    speed = ui->cb_port_speed->currentData().toInt();
    bool ok = false;
    // Empty, signed-overflowing or non-numeric text leaves ok false.
    const int n = ui->le_net_address->text().toInt(&ok, 10);
    // Keeping only the low byte of 300 would move the sensor to 44, an address nobody asked for.
    if (!ok || n < 0 || n > 255)
        return false;
    address = static_cast<uint8_t>(n);
    return true;
}
