// The BLE devices form's side of the laser-marking bridge: it starts the EzCad server, shows its lines,
// and names the selected row when the server asks.
#include "ble/zmbledevice.h"

#include "common/logcategories.h"
#include "common/settings.h"
#include "ui_zmbledevice.h"

#include <QDebug>
#include <QTableWidget>

quint16 ZMBLEDevice::ezcad_port() {
    // EzCad is set up for 20003; another port only where that one is taken on the station's PC (or in
    // tests, 0: any free port).
    const QVariant v = zm::open_settings(QStringLiteral("Laser"))->value(QStringLiteral("ezcad_port"));
    if (!v.isValid())
        return zm::EZCAD_PORT;
    bool ok = false;
    const int port = v.toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        qCDebug(lcBle).noquote() << "Bad [Laser] ezcad_port in the INI file: " + v.toString() + "; using " +
                                        QString::number(zm::EZCAD_PORT);
        return zm::EZCAD_PORT;
    }
    return quint16(port);
}

void ZMBLEDevice::init_bridge() {
    ezcad = new EzCadServer(this, this, QHostAddress(QHostAddress::LocalHost), ezcad_port(), this);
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
