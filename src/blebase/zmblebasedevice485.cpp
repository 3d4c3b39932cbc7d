/*
 * Connects the form to its BaseStationSession. Each peer record that arrives becomes a log line
 * and, when it names a peer, a table row. Each bind or unbind reply becomes a translated log line.
 * The bind and unbind buttons turn the table's confirmed choice into a session command. Every line
 * goes through the capped log list.
 */
#include "blebase/zmblebasedevice485.h"

#include "common/columnfit.h"
#include "common/linelist.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "journal/devicejournaltaps.h"
#include "ui_zmblebasedevice485.h"

#include <QDebug>

namespace {
// The MAC as the user reads it in messages: display order, lower-case.
QString user_mac(const QByteArray& mac) {
    // Lower case here, unlike the record's own mac_text, which uses display_mac's upper-case
    // default.
    return t_ble_base_data_rec::display_mac(mac, QStringLiteral(":"), false);
}
} // namespace

ZMBLEBaseDevice485::ZMBLEBaseDevice485(QWidget* parent)
    : ZMBaseDevice(parent), ui(std::make_unique<Ui::ZMBLEBaseDevice485>()) {
    ui->setupUi(this);
    attach_session(&station);
    connect(&station, &BaseStationSession::peer_received, this, &ZMBLEBaseDevice485::handle_peer_record);
    connect(&station, &BaseStationSession::bind_replied, this, &ZMBLEBaseDevice485::handle_bind_reply);
    new BaseStationJournalTap(&station); // what the station answers goes to the service journal
    log_lines = new zm::LineList(ui->lv_ble_data, LOG_LINES_MAX, QStringLiteral("Base station log list"));
    // The type part is -1 because this form shows no type column; the others follow the Column
    // enum in order.
    ui->tw_device_list->set_columns(
        {COL_MAC, COL_NAME, -1, COL_RSSI, COL_LEVEL, COL_FREQ, COL_TEMP, COL_BATTERY, COL_UPD, COL_ADDRESS});
    zm::fit_columns(ui->tw_device_list);
    qCDebug(lcBle) << "Setup UI...";
}

ZMBLEBaseDevice485::~ZMBLEBaseDevice485() = default;

void ZMBLEBaseDevice485::handle_peer_record(const zm::t_base_peer_frame& f) {
    add_log(zm::base_peer_log_line(f));
    // A frame with a count of 0 still gets its log line, but it names no peer, so the table is
    // left as it is.
    if (f.count == 0)
        return;
    // f.idx becomes the row's slot, which a later bind or unbind choice carries back.
    ui->tw_device_list->show_peer(f.rec, f.idx);
}

void ZMBLEBaseDevice485::handle_bind_reply(const zm::t_base_bind_reply& r) {
    // A status of 5 is shown as 0x05.
    const QString status = QString::asprintf("0x%02X", r.status);
    QString line;
    // Only a reply that carries a value and names the bind or unbind parameter has a MAC and an
    // address worth naming; any other reply is reported by its parameter index alone.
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

void ZMBLEBaseDevice485::add_log(const QString& line) {
    log_lines->add(line);
}

void ZMBLEBaseDevice485::on_btn_bind_clicked() {
    // ask_bind gives nothing when no row is selected, the box is cancelled or the peer has left
    // the list, so no command goes out then; the address is narrowed to one byte for the command.
    if (const auto peer = ui->tw_device_list->ask_bind())
        station.bind(peer->mac, static_cast<uint8_t>(peer->address));
}

void ZMBLEBaseDevice485::on_btn_unbind_clicked() {
    if (const auto peer = ui->tw_device_list->ask_unbind())
        station.unbind(peer->mac, static_cast<uint8_t>(peer->address));
}
