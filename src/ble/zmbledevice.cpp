#include "ble/zmbledevice.h"

#include "ble/blecommands.h"
#include "ble/blereply.h"
#include "ble/t_ble_csv_logs.h"
#include "blebase/t_ble_base_data_rec.h"
#include "common/clock.h"
#include "common/columnfit.h"
#include "common/linelist.h"
#include "common/logcategories.h"
#include "journal/blejournaltap.h"
#include "ui_zmbledevice.h"

#include <QDateTime>
#include <QDebug>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace {
// Sorting switched off for a batch of changes and back on after it: the table is then sorted once for
// the batch instead of moving a row for every cell, and comes back sorted as the user left it.
class SortingPause {
  public:
    explicit SortingPause(QTableWidget* t) : table(t), was_on(t->isSortingEnabled()) {
        if (was_on)
            table->setSortingEnabled(false);
    }
    ~SortingPause() {
        if (was_on)
            table->setSortingEnabled(true);
    }

  private:
    QTableWidget* table;
    bool was_on;
};
} // namespace

ZMBLEDevice::ZMBLEDevice(QWidget* parent)
    : ZMBaseDevice(parent), ui(std::make_unique<Ui::ZMBLEDeviceForm>()), link(this) {
    ui->setupUi(this);
    epoch_base_s = QDateTime::currentSecsSinceEpoch();
    mono_base_ms = zm::now_ms();
    cmd_dialog.setModal(true);
    repaint_timer.setSingleShot(true);
    repaint_timer.setInterval(REPAINT_MS);
    connect(&repaint_timer, &QTimer::timeout, this, [this] {
        ui->tw_device_list->setUpdatesEnabled(true);
        ui->lv_ble_data->setUpdatesEnabled(true);
    });
    csv_flush_timer.setSingleShot(true);
    csv_flush_timer.setInterval(CSV_FLUSH_MS);
    connect(&csv_flush_timer, &QTimer::timeout, this, [] { zm::t_ble_csv_logs::shared().flush(); });
    data_lines = new zm::LineList(ui->lv_ble_data, DATA_LINES_MAX, QStringLiteral("BLE report list"));

    // The device reports share the link's packet type and fill this form's list, so the records come
    // here first and the link gets each of them after the list did.
    link.set_sender([this](uint8_t* packet, uint8_t len) { return send_raw(packet, len); });
    connect_link();
    connect(&cmd_dialog, QOverload<QString>::of(&BLECommandDialog::on_execute_cmd), this,
            QOverload<QString>::of(&ZMBLEDevice::ble_cmd_request));
    connect(&cmd_dialog, QOverload<QVector<QString>&>::of(&BLECommandDialog::on_execute_cmd), this,
            QOverload<QVector<QString>&>::of(&ZMBLEDevice::ble_cmd_request));
    connect(&cmd_dialog, &BLECommandDialog::on_close_window, this, &ZMBLEDevice::ble_cmd_closed);
    connect(&cmd_dialog, &BLECommandDialog::on_save_settings, this, &ZMBLEDevice::ble_save_settings);
    connect(&cmd_dialog, &BLECommandDialog::on_discard_changes, this, &ZMBLEDevice::ble_discard_changes);
    connect(&cmd_dialog, &BLECommandDialog::on_calibrate_empty, this, &ZMBLEDevice::ble_calibrate_empty);
    connect(&cmd_dialog, &BLECommandDialog::on_calibrate_full, this, &ZMBLEDevice::ble_calibrate_full);
    connect(&cmd_dialog, &BLECommandDialog::on_calibrate_auto, this, &ZMBLEDevice::ble_calibrate_auto);
    connect(&cmd_dialog, &BLECommandDialog::on_ct_remove_record, this, &ZMBLEDevice::ble_ct_remove_record);
    connect(&cmd_dialog, &BLECommandDialog::on_ct_add_record, this, &ZMBLEDevice::ble_ct_add_record);
    connect(&cmd_dialog, &BLECommandDialog::on_pouring, this, &ZMBLEDevice::ble_pouring);

    ui->tw_device_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tw_device_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // MAC, name and headers whole at any font size, fitted on the tick after rows came.
    zm::fit_columns_live(ui->tw_device_list);
    init_bridge();
}

ZMBLEDevice::~ZMBLEDevice() {
    // The form goes with its holder; a dialog hidden on the way must not ask a half-destroyed form to send.
    cmd_dialog.disconnect(this);
    link.disconnect(this);
    stop_server();
    zm::t_ble_csv_logs::shared().flush();
}

QTableWidget* ZMBLEDevice::device_list() const {
    return ui->tw_device_list;
}

qint64 ZMBLEDevice::epoch_seconds() const {
    return epoch_base_s + (zm::now_ms() - mono_base_ms) / 1000;
}

// --- records from the adapter ---

void ZMBLEDevice::on_ble_data_received(zm::t_ble_cfg_data_struct* rec) {
    if (!rec)
        return;
    if (rec->kind == 1)
        handle_device_report(rec);
    link.on_ble_data(*rec);
}

void ZMBLEDevice::handle_device_report(const zm::t_ble_cfg_data_struct* rec) {
    const int len = int(sizeof(rec->body));
    const QString line = zm::ble_report_line(rec->body, len);
    zm::debug_line(lcBle(), line);
    const std::optional<zm::t_ble_data_rec> r = zm::decode_ble_device_report(rec->body, len);
    if (!r)
        return;
    hold_repaints();
    add_data_line(line + QLatin1Char(' ') + zm::ble_report_name(rec->body, len));
    if (r->csv)
        write_csv(*r);
    show_record(*r);
}

void ZMBLEDevice::hold_repaints() {
    if (repaint_timer.isActive())
        return;
    // The report list too: a line a report would otherwise repaint it for every report.
    ui->tw_device_list->setUpdatesEnabled(false);
    ui->lv_ble_data->setUpdatesEnabled(false);
    repaint_timer.start();
}

void ZMBLEDevice::add_data_line(const QString& line) {
    data_lines->add(line);
}

void ZMBLEDevice::write_csv(const zm::t_ble_data_rec& rec) {
    // The name came over the radio: log_file_name() keeps it to a plain file name in the logs' folder.
    // The local time is shown as a UTC time of the same reading: no time zone lookup per line.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(zm::local_epoch_ms(), Qt::UTC);
    zm::t_ble_csv_logs::shared().append(rec.log_file_name(), rec.csv_line(local));
    if (!csv_flush_timer.isActive())
        csv_flush_timer.start();
}

void ZMBLEDevice::drop_least_recent() {
    if (heard_order.empty())
        return;
    const QString mac = heard_order.front();
    heard_order.pop_front();
    const t_row row = rows.take(mac);
    if (!devices_cap_said) {
        devices_cap_said = true;
        qCDebug(lcBle).noquote() << QStringLiteral("BLE device list holds %1 devices; the device heard least "
                                                   "recently makes room for a new one (first: %2)")
                                        .arg(DEVICES_MAX)
                                        .arg(mac);
    }
    // The row by its own cell: wherever sorting moved it, the row of that cell is the device's.
    const int r = row.cells[COL_MAC] ? row.cells[COL_MAC]->row() : -1;
    if (r >= 0)
        ui->tw_device_list->removeRow(r);
}

void ZMBLEDevice::show_record(const zm::t_ble_data_rec& rec) {
    // Cells are written through their own items, never by row number: wherever the table moves the row
    // while it keeps itself sorted, all nine cells of a device move together. Only the sort column's
    // change moves a row, and then only that row, so no report re-sorts the whole list.
    auto it = rows.find(rec.mac_str);
    if (it != rows.end()) {
        heard_order.splice(heard_order.end(), heard_order, it->heard);
        write_row(*it, rec);
        return;
    }
    if (rows.size() >= DEVICES_MAX)
        drop_least_recent();
    t_row row;
    row.heard = heard_order.insert(heard_order.end(), rec.mac_str);
    for (zm::t_number_item*& c : row.cells)
        c = new zm::t_number_item();
    write_row(row, rec);
    QTableWidget* t = ui->tw_device_list;
    const int r = t->rowCount();
    t->insertRow(r);
    // The sort column last: setting it moves the whole row into place.
    const int sort_col = t->isSortingEnabled() ? t->horizontalHeader()->sortIndicatorSection() : -1;
    for (int c = 0; c < COLUMN_COUNT; ++c)
        if (c != sort_col)
            t->setItem(r, c, row.cells[c]);
    if (sort_col >= 0 && sort_col < COLUMN_COUNT)
        t->setItem(r, sort_col, row.cells[sort_col]);
    rows.insert(rec.mac_str, row);
    columns_dirty = true;
}

void ZMBLEDevice::write_row(t_row& row, const zm::t_ble_data_rec& rec) {
    zm::t_number_item* const* c = row.cells;
    c[COL_MAC]->setText(rec.mac_str);
    c[COL_MAC]->setData(Qt::UserRole, rec.mac);
    c[COL_NAME]->setText(rec.name);
    c[COL_NAME]->setData(Qt::UserRole, rec.device_type);
    c[COL_RSSI]->setData(Qt::UserRole, int(rec.address_type));
    c[COL_RSSI]->set_number(rec.rssi);
    c[COL_LEVEL]->set_number(rec.level);
    c[COL_FREQ]->set_number(qint64(rec.freq));
    c[COL_TEMP]->set_number(double(rec.temperature), rec.temperature_text());
    c[COL_BATTERY]->set_number(rec.battery);
    c[COL_STATE]->setText(rec.state_column());
    row.seen_epoch = epoch_seconds();
    row.age_shown = 0;
    c[COL_AGE]->setData(Qt::UserRole, row.seen_epoch);
    c[COL_AGE]->set_number(0);
}

void ZMBLEDevice::refresh_ages() {
    QTableWidget* t = ui->tw_device_list;
    const qint64 now = epoch_seconds();
    // Every age changes at once: sorted by age, the table is sorted once after them, not once per row.
    std::unique_ptr<SortingPause> pause;
    if (t->isSortingEnabled() && t->horizontalHeader()->sortIndicatorSection() == COL_AGE)
        pause = std::make_unique<SortingPause>(t);
    for (t_row& row : rows) {
        const qint64 age = now - row.seen_epoch;
        if (age != row.age_shown) {
            row.age_shown = age;
            row.cells[COL_AGE]->set_number(age);
        }
    }
}

void ZMBLEDevice::on_idle_tick() {
    ++tick_counter;
    link.tick();
    refresh_ages();
    // Measuring the cells of a thousand rows takes tens of milliseconds: only on the tick after new
    // devices came (a reading never needs more room than its column's header gives it).
    if (columns_dirty) {
        zm::refit_columns(ui->tw_device_list);
        columns_dirty = false;
    }
    // Every 50 s: a server that lost its port (or never got it) tries again.
    if (tick_counter % 100 == 0)
        check_server();
}

// --- connection and commands ---

void ZMBLEDevice::on_btn_ble_connect_clicked() {
    QTableWidget* t = ui->tw_device_list;
    const QModelIndexList sel = t->selectionModel()->selectedRows();
    if (sel.isEmpty())
        return;
    const int row = sel.first().row();
    const int device_type = t->item(row, COL_NAME)->data(Qt::UserRole).toInt();
    cmd_dialog.set_device_type(device_type);
    cmd_dialog.show();
    cmd_dialog.set_controls_enabled(false);
    const QByteArray mac = t->item(row, COL_MAC)->data(Qt::UserRole).toByteArray();
    const uint8_t address_type = static_cast<uint8_t>(t->item(row, COL_RSSI)->data(Qt::UserRole).toInt());
    cmd_dialog.add_log(tr("Установка связи... MAC: %1; device_type: %2; address_type: %3")
                           .arg(t_ble_base_data_rec::display_mac(mac, QStringLiteral(":"), false))
                           .arg(device_type)
                           .arg(address_type));
    // Nothing of the device connected before may reach this one: its fields, tables and peers go, and
    // the controls stay disabled until this device's own values were read.
    link.connect_device(mac, address_type);
}

void ZMBLEDevice::on_ble_disconnect_button_clicked() {
    link.disconnect_device();
}

void ZMBLEDevice::ble_cmd_closed(int res) {
    qCDebug(lcBle).noquote() << "BLE dialog closed. res: " + QString::number(res);
    link.release();
}

void ZMBLEDevice::on_send_ble_request(uint8_t* data, uint8_t len) {
    send_ble_frame(data, len);
}

void ZMBLEDevice::ble_cmd_request(QString cmd) {
    qCDebug(lcBle).noquote() << "Send command: " + zm::ble_mask_command(cmd);
    link.send_command(cmd);
}

void ZMBLEDevice::ble_cmd_request(QVector<QString>& list) {
    cmd_list = list;
    start_sequence();
}

void ZMBLEDevice::start_sequence(bool reads_device) {
    link.run_sequence(cmd_list, reads_device);
}

void ZMBLEDevice::ble_save_settings() {
    if (cmd_dialog.build_save_sequence(cmd_list))
        start_sequence();
}

void ZMBLEDevice::ble_discard_changes() {
    cmd_dialog.build_connect_sequence(cmd_list);
    start_sequence(true);
}

void ZMBLEDevice::ble_calibrate_empty() {
    if (cmd_dialog.build_calibrate_sequence(zm::BleCalibration::Empty, cmd_list))
        start_sequence();
}

void ZMBLEDevice::ble_calibrate_full() {
    if (cmd_dialog.build_calibrate_sequence(zm::BleCalibration::Full, cmd_list))
        start_sequence();
}

void ZMBLEDevice::ble_calibrate_auto() {
    if (cmd_dialog.build_calibrate_sequence(zm::BleCalibration::Auto, cmd_list))
        start_sequence();
}

void ZMBLEDevice::ble_ct_remove_record(int idx) {
    qCDebug(lcBle).noquote() << "CT remove event. idx: " + QString::number(idx);
    if (cmd_dialog.build_ct_remove_sequence(idx, cmd_list))
        start_sequence();
}

void ZMBLEDevice::ble_ct_add_record(int value, int volume) {
    qCDebug(lcBle).noquote() << "CT add event. value: " + QString::number(value) +
                                    "; volume: " + QString::number(volume);
    if (cmd_dialog.build_ct_add_sequence(value, volume, cmd_list))
        start_sequence();
}

void ZMBLEDevice::on_sm_complete(t_sm_res res, uint8_t* data, uint8_t len) {
    link.on_sm_complete(res, data, len);
}

void ZMBLEDevice::connect_link() {
    connect(&link, &BleLinkSession::outcome, this, [this](t_sm_res res, int len) {
        cmd_dialog.add_log(QStringLiteral("SM completed. res: %1; data_len: %2").arg(int(res)).arg(len));
    });
    connect(&link, &BleLinkSession::controls_enabled, &cmd_dialog, &BLECommandDialog::set_controls_enabled);
    connect(&link, &BleLinkSession::sending, this, [this](const QString& cmd) {
        cmd_dialog.add_log(tr("Отправка команды: %1").arg(zm::ble_mask_command(cmd)));
    });
    connect(&link, &BleLinkSession::connected, this,
            [this] { cmd_dialog.add_log(tr("Соединение установлено")); });
    connect(&link, &BleLinkSession::failed, this, &ZMBLEDevice::show_failure);
    connect(&link, &BleLinkSession::acknowledged, &cmd_dialog, &BLECommandDialog::command_acknowledged);
    new BleJournalTap(&link); // what the device answers goes to the service journal
    connect(&link, &BleLinkSession::ct_part_received, this, [this](const zm::t_ble_ct_part& part) {
        cmd_dialog.add_log(part.title());
        for (const zm::t_ble_ct_point& p : part.points) {
            cmd_dialog.add_log(zm::ble_ct_point_log(p));
            cmd_dialog.add_ct_point(p);
        }
    });
    connect(&link, &BleLinkSession::peer_part_received, this, [this](const zm::t_ble_peer_part& part) {
        for (const zm::t_ble_peer_entry& e : part.entries) {
            cmd_dialog.add_log(e.index_log());
            cmd_dialog.add_log(e.record_log());
            if (!e.empty)
                cmd_dialog.add_peer_record(e.rec, e.index);
        }
        cmd_dialog.add_log(part.log());
    });
}

void ZMBLEDevice::show_failure(t_sm_res res, const QString& cmd) {
    switch (res) {
    case sm_res_timeout:
        cmd_dialog.add_log(tr("Таймаут ожидания выполнения команды"));
        break;
    case sm_res_link_lost:
        cmd_dialog.add_log(tr("Соединение прервано"));
        break;
    case sm_res_not_connected:
        cmd_dialog.add_log(tr("Соединение не установлено"));
        break;
    case sm_res_busy:
        cmd_dialog.add_log(tr("Предидущая команда не выполнена"));
        break;
    case sm_res_too_long:
        cmd_dialog.add_log(zm::ble_command_too_long(cmd));
        break;
    default:
        break;
    }
}

QVector<QString> ZMBLEDevice::connect_sequence() const {
    QVector<QString> list;
    cmd_dialog.build_connect_sequence(list);
    return list;
}

bool ZMBLEDevice::accept_text_reply(const QString& text, int len, int type) {
    cmd_dialog.add_log(tr("Команда выполнена успешно. Длина данных: %1; тип данных: %2 данные: %3")
                           .arg(len)
                           .arg(type)
                           .arg(zm::ble_mask_reply(text)));
    return cmd_dialog.parse_text_reply(text);
}
