#include "blebase/zmblebasedevice485.h"

#include "blebase/peeritems.h"
#include "common/linelist.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "ui_zmblebasedevice485.h"

#include <QDebug>
#include <QTableWidgetItem>

namespace {
// The MAC as the user reads it in messages: display order, lower-case.
QString user_mac(const QByteArray& mac) {
    return t_ble_base_data_rec::display_mac(mac, QStringLiteral(":"), false);
}
} // namespace

ZMBLEBaseDevice485::ZMBLEBaseDevice485(QWidget* parent)
    : ZMBaseDevice(parent), ui(std::make_unique<Ui::ZMBLEBaseDevice485>()) {
    ui->setupUi(this);
    attach_session(&station);
    connect(&station, &BaseStationSession::peer_received, this, &ZMBLEBaseDevice485::handle_peer_record);
    connect(&station, &BaseStationSession::bind_replied, this, &ZMBLEBaseDevice485::handle_bind_reply);
    log_lines = new zm::LineList(ui->lv_ble_data, LOG_LINES_MAX, zm::LineList::Order::NewestFirst,
                                 QStringLiteral("Base station log list"));
    ui->tw_device_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tw_device_list->setSelectionMode(QAbstractItemView::SingleSelection);
    qCDebug(lcBle) << "Setup UI...";
}

ZMBLEBaseDevice485::~ZMBLEBaseDevice485() = default;

void ZMBLEBaseDevice485::handle_peer_record(const zm::t_base_peer_frame& f) {
    add_log(zm::base_peer_log_line(f));
    if (f.count == 0)
        return;
    show_peer(f.rec);
}

void ZMBLEBaseDevice485::handle_bind_reply(const zm::t_base_bind_reply& r) {
    const QString status = QString::asprintf("0x%02X", r.status);
    QString line;
    if (r.has_value && r.param_idx == zm::BASE_PARAM_BIND)
        line = tr("Ответ станции на привязку датчика %1 к адресу %2, статус: %3")
                   .arg(user_mac(r.mac), QString::number(r.address), status);
    else if (r.has_value && r.param_idx == zm::BASE_PARAM_UNBIND)
        line = tr("Ответ станции на отвязку датчика %1 от адреса %2, статус: %3")
                   .arg(user_mac(r.mac), QString::number(r.address), status);
    else
        line =
            tr("Ответ станции на запись параметра %1, статус: %2").arg(QString::number(r.param_idx), status);
    qCDebug(lcBle).noquote() << "Bind reply. idx: " + QString::number(r.param_idx) + "; status: " + status;
    add_log(line);
}

void ZMBLEBaseDevice485::show_peer(const t_ble_base_data_rec& rec) {
    QTableWidget* t = ui->tw_device_list;
    int row = -1;
    for (int r = 0; r < t->rowCount() && row < 0; ++r)
        if (const QTableWidgetItem* it = t->item(r, COL_MAC); it && it->text() == rec.mac_text)
            row = r;
    // A sorted table moves a row as soon as one of its cells changes: keep it still while the row is
    // written, or the cells of one peer end up in different rows.
    const bool sorting = t->isSortingEnabled();
    t->setSortingEnabled(false);
    if (row < 0) {
        row = t->rowCount();
        t->insertRow(row);
        for (int c = 0; c < COLUMN_COUNT; ++c)
            t->setItem(row, c, new zm::t_number_item());
    }
    write_row(row, rec);
    t->setSortingEnabled(sorting);
}

void ZMBLEBaseDevice485::write_row(int row, const t_ble_base_data_rec& rec) {
    QTableWidget* t = ui->tw_device_list;
    auto set = [t, row](int col, const QString& text) { t->item(row, col)->setText(text); };
    set(COL_MAC, rec.mac_text);
    t->item(row, COL_MAC)->setData(Qt::UserRole, rec.mac);
    set(COL_NAME, rec.name);
    zm::show_peer_numbers(rec, t->item(row, COL_RSSI), t->item(row, COL_LEVEL), t->item(row, COL_FREQ),
                          t->item(row, COL_TEMP), t->item(row, COL_BATTERY), t->item(row, COL_UPD),
                          t->item(row, COL_ADDRESS));
}

int ZMBLEBaseDevice485::selected_row() const {
    const QModelIndexList rows = ui->tw_device_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool ZMBLEBaseDevice485::still_listed(const QByteArray& mac) {
    if (zm::peer_row(ui->tw_device_list, mac) >= 0)
        return true;
    qCDebug(lcBle).noquote() << "Peer " + user_mac(mac) + " no longer listed; nothing sent";
    return false;
}

void ZMBLEBaseDevice485::add_log(const QString& line) {
    log_lines->add(line);
}

void ZMBLEBaseDevice485::on_btn_bind_clicked() {
    const int row = selected_row();
    if (row < 0)
        return;
    // The peer by its MAC, taken before the box: polling goes on while it is open and a sorted table
    // moves its rows.
    const QByteArray mac = ui->tw_device_list->item(row, COL_MAC)->data(Qt::UserRole).toByteArray();
    bool ok = false;
    const int address =
        zm::prompts().get_int(this, tr("Привязка датчика"), tr("Введите адрес (1-254):"), 1, 1, 254, 1, &ok);
    if (!ok || !still_listed(mac))
        return;
    qCDebug(lcBle).noquote() << "Bind MAC " + user_mac(mac) + " to address: " + QString::number(address);
    station.bind(mac, static_cast<uint8_t>(address));
}

void ZMBLEBaseDevice485::on_btn_unbind_clicked() {
    const int row = selected_row();
    if (row < 0)
        return;
    const QByteArray mac = ui->tw_device_list->item(row, COL_MAC)->data(Qt::UserRole).toByteArray();
    const QVariant bound = ui->tw_device_list->item(row, COL_ADDRESS)->data(Qt::UserRole);
    if (bound.userType() != QMetaType::Int) {
        zm::prompts().critical(this, tr("Ошибка датчика"), tr("Данный датчик не привязан к адресу"));
        return;
    }
    const int address = bound.toInt();
    const auto answer = zm::prompts().question(
        this, tr("Отвязка датчика"),
        tr("Отвязать датчик %1 от адреса %2?").arg(user_mac(mac), QString::number(address)),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes || !still_listed(mac))
        return;
    station.unbind(mac, static_cast<uint8_t>(address));
}
