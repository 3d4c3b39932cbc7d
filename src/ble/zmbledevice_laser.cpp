// The BLE devices form's side of the laser-marking bridge: it starts the EzCad server, shows its lines,
// and names the selected row when the server asks.
#include "ble/zmbledevice.h"

#include "ui_zmbledevice.h"

#include <QTableWidget>

void ZMBLEDevice::init_bridge() {
    ezcad = new EzCadServer(this, this, QHostAddress(QHostAddress::LocalHost), zm::EZCAD_PORT, this);
    connect(ezcad, &EzCadServer::line, this, &ZMBLEDevice::add_data_line);
    ezcad->start();
}

void ZMBLEDevice::stop_server() {
    // Replies still on their way must not call back into a form that is going.
    ezcad->stop();
    ezcad->disconnect(this);
}

void ZMBLEDevice::check_server() {
    ezcad->check();
}

std::optional<EzCadRowProvider::Row> ZMBLEDevice::selected_row() const {
    const QTableWidget* t = ui->tw_device_list;
    const QModelIndexList sel = t->selectionModel()->selectedRows();
    if (sel.isEmpty())
        return std::nullopt;
    const int row = sel.first().row();
    return Row{t->item(row, COL_MAC)->data(Qt::UserRole).toByteArray(), t->item(row, COL_NAME)->text()};
}
