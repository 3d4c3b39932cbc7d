#include "ble/zmbledevice.h"

#include "ble/blecommands.h"
#include "ble/blereply.h"
#include "ble/t_ble_csv_logs.h"
#include "blebase/t_ble_base_data_rec.h"
#include "common/clock.h"
#include "common/linelist.h"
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
    : ZMBaseDevice(parent), ui(std::make_unique<Ui::ZMBLEDeviceForm>()) {
    ui->setupUi(this);
    epoch_base_s = QDateTime::currentSecsSinceEpoch();
    mono_base_ms = zm::now_ms();
    cmd_dialog.setModal(true);
    repaint_timer.setSingleShot(true);
    repaint_timer.setInterval(REPAINT_MS);
    connect(&repaint_timer, &QTimer::timeout, this, [this] { ui->tw_device_list->setUpdatesEnabled(true); });
    data_lines = new zm::LineList(ui->lv_ble_data, DATA_LINES_MAX, zm::LineList::Order::NewestFirst,
                                  QStringLiteral("BLE report list"));

    connect(&ble_sm, &t_ble_sm::send_ble_request, this, &ZMBLEDevice::on_send_ble_request);
    connect(&ble_sm, &t_ble_sm::on_complete, this, &ZMBLEDevice::on_sm_complete);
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

    ui->tw_device_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tw_device_list->setSelectionMode(QAbstractItemView::SingleSelection);
    init_bridge();
}

ZMBLEDevice::~ZMBLEDevice() {
    // The form goes with its holder; a dialog hidden on the way must not ask a half-destroyed form to send.
    cmd_dialog.disconnect(this);
    ble_sm.disconnect(this);
    stop_server();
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
    switch (rec->kind) {
    case 1:
        handle_device_report(rec);
        break;
    case 2:
        break;
    case 3: {
        // The text part of a reply block: from record byte 6, never past the record.
        constexpr int kText = 4;
        int n = 0;
        while (kText + n < int(sizeof(rec->body)) && rec->body[kText + n] != 0)
            ++n;
        qDebug().noquote() << "RX data len: " + QString::number(rec->body[0]);
        // A device may echo the command it got, password and all.
        qDebug().noquote() << zm::ble_mask_reply(
            QString::fromLatin1(reinterpret_cast<const char*>(rec->body + kText), n));
        break;
    }
    default:
        qDebug().noquote() << "Skip unknown type " + QString::number(rec->kind);
        break;
    }
    ble_sm.on_ble_packet(rec);
    if (rec->kind == 2)
        drop_orphan_link();
}

void ZMBLEDevice::handle_device_report(const zm::t_ble_cfg_data_struct* rec) {
    const int len = int(sizeof(rec->body));
    const QString line = zm::ble_report_line(rec->body, len);
    qDebug().noquote() << line;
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
    ui->tw_device_list->setUpdatesEnabled(false);
    repaint_timer.start();
}

void ZMBLEDevice::add_data_line(const QString& line) {
    data_lines->add(line);
}

void ZMBLEDevice::write_csv(const zm::t_ble_data_rec& rec) {
    // The name came over the radio: log_file_name() keeps it to a plain file name in the logs' folder.
    zm::t_ble_csv_logs::shared().append(rec.log_file_name(), rec.csv_line(QDateTime::currentDateTime()));
}

void ZMBLEDevice::drop_least_recent() {
    if (heard_order.empty())
        return;
    const QString mac = heard_order.front();
    heard_order.pop_front();
    const t_row row = rows.take(mac);
    if (!devices_cap_said) {
        devices_cap_said = true;
        qDebug().noquote() << QStringLiteral("BLE device list holds %1 devices; the device heard least "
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
    ble_sm.on_tick();
    refresh_ages();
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
    // Nothing of the device connected before may reach this one: its fields, tables and peers go, and
    // the controls stay disabled until this device's own values were read.
    dialog_open = true;
    device_read = false;
    const QByteArray mac = t->item(row, COL_MAC)->data(Qt::UserRole).toByteArray();
    const uint8_t address_type = static_cast<uint8_t>(t->item(row, COL_RSSI)->data(Qt::UserRole).toInt());
    cmd_dialog.add_log(tr("Установка связи... MAC: %1; device_type: %2; address_type: %3")
                           .arg(t_ble_base_data_rec::display_mac(mac, QStringLiteral(":"), false))
                           .arg(device_type)
                           .arg(address_type));
    drop_sequence();
    single_pending = false;
    ble_sm.do_connect(mac, address_type);
}

void ZMBLEDevice::on_ble_disconnect_button_clicked() {
    ble_sm.do_disconnect();
}

void ZMBLEDevice::ble_cmd_closed(int res) {
    qDebug().noquote() << "BLE dialog closed. res: " + QString::number(res);
    // The user has left: whatever was running or waiting to go out is dropped with the link, so that no
    // command reaches the device after its dialog was closed.
    dialog_open = false;
    drop_sequence();
    single_pending = false;
    ble_sm.abandon();
    ble_sm.do_disconnect();
}

void ZMBLEDevice::drop_orphan_link() {
    if (dialog_open || ble_sm.is_link_down() || ble_sm.state() != t_ble_sm::STATE_IDLE)
        return;
    // A connect answered after its dialog was closed: nobody will use the link, so it goes at once.
    qDebug() << "BLE link up with no dialog open: disconnecting";
    ble_sm.do_disconnect();
}

void ZMBLEDevice::drop_sequence() {
    cmd_list.clear();
    cmd_idx = 0;
    read_sequence = false;
}

void ZMBLEDevice::on_send_ble_request(uint8_t* data, uint8_t len) {
    send_ble_frame(data, len);
}

void ZMBLEDevice::ble_cmd_request(QString cmd) {
    qDebug().noquote() << "Send command: " + zm::ble_mask_command(cmd);
    // A refusal (busy, no link, too long) is reported while send_cmd runs; it answers this command, and
    // must leave alone the request in flight and the flag that says whose answer comes next.
    requesting = true;
    request_refused = false;
    requested_cmd = cmd;
    ble_sm.send_cmd(cmd);
    requesting = false;
    if (request_refused)
        return;
    current_cmd = cmd;
    single_pending = true;
}

void ZMBLEDevice::ble_cmd_request(QVector<QString>& list) {
    cmd_list = list;
    start_sequence();
}

void ZMBLEDevice::start_sequence(bool reads_device) {
    cmd_idx = 0;
    read_sequence = reads_device;
    // A single command still waiting is replaced by the sequence's first; its answer is not awaited.
    single_pending = false;
    cmd_dialog.set_controls_enabled(false);
    if (!cmd_list.isEmpty())
        send_next();
}

void ZMBLEDevice::send_next() {
    current_cmd = cmd_list.at(cmd_idx);
    cmd_dialog.add_log(tr("Отправка команды: %1").arg(zm::ble_mask_command(current_cmd)));
    ble_sm.send_delayed(current_cmd);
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
    qDebug().noquote() << "CT remove event. idx: " + QString::number(idx);
    if (cmd_dialog.build_ct_remove_sequence(idx, cmd_list))
        start_sequence();
}

void ZMBLEDevice::ble_ct_add_record(int value, int volume) {
    qDebug().noquote() << "CT add event. value: " + QString::number(value) +
                              "; volume: " + QString::number(volume);
    if (cmd_dialog.build_ct_add_sequence(value, volume, cmd_list))
        start_sequence();
}

void ZMBLEDevice::on_sm_complete(t_sm_res res, uint8_t* data, uint8_t len) {
    qDebug().noquote() << "SM completed. res: " + QString::number(int(res)) +
                              "; data_len: " + QString::number(len);
    cmd_dialog.add_log(QStringLiteral("SM completed. res: %1; data_len: %2").arg(int(res)).arg(len));
    if (requesting) {
        // The single command just asked for was refused; what is in flight goes on untouched.
        request_refused = true;
        switch (res) {
        case sm_res_not_connected:
            cmd_dialog.add_log(tr("Соединение не установлено"));
            break;
        case sm_res_busy:
            cmd_dialog.add_log(tr("Предидущая команда не выполнена"));
            break;
        case sm_res_too_long:
            cmd_dialog.add_log(zm::ble_command_too_long(requested_cmd));
            break;
        default:
            break;
        }
        return;
    }
    const bool single = single_pending;
    single_pending = false;
    switch (res) {
    case sm_res_ok: {
        const bool ok = process_reply(data, len);
        if (ok)
            cmd_dialog.command_acknowledged(current_cmd);
        if (single) {
            // Answers of single commands never enable controls whose values were not read yet.
            if (device_read)
                cmd_dialog.set_controls_enabled(true);
            return;
        }
        if (ok && cmd_idx < cmd_list.size() - 1) {
            ++cmd_idx;
            send_next();
            return;
        }
        if (ok && read_sequence)
            device_read = true;
        drop_sequence();
        cmd_dialog.set_controls_enabled(true);
        break;
    }
    case sm_res_timeout:
        cmd_dialog.add_log(tr("Таймаут ожидания выполнения команды"));
        drop_sequence();
        break;
    case sm_res_link_lost:
        cmd_dialog.add_log(tr("Соединение прервано"));
        drop_sequence();
        break;
    case sm_res_connected:
        if (!dialog_open) {
            drop_orphan_link();
            break;
        }
        cmd_dialog.add_log(tr("Соединение установлено"));
        cmd_idx = 0;
        read_sequence = true;
        cmd_dialog.build_connect_sequence(cmd_list);
        if (!cmd_list.isEmpty())
            send_next();
        break;
    case sm_res_not_connected:
        cmd_dialog.add_log(tr("Соединение не установлено"));
        drop_sequence();
        break;
    case sm_res_busy:
        cmd_dialog.add_log(tr("Предидущая команда не выполнена"));
        drop_sequence();
        break;
    case sm_res_too_long:
        // Nothing went out and nothing is waiting: the sequence ends here and the user may correct it.
        cmd_dialog.add_log(zm::ble_command_too_long(current_cmd));
        drop_sequence();
        cmd_dialog.set_controls_enabled(true);
        break;
    }
}

bool ZMBLEDevice::process_reply(const uint8_t* data, int len) {
    QString error;
    switch (zm::ble_reply_form(data, len)) {
    case zm::BleReplyForm::CtPart: {
        zm::t_ble_ct_part part;
        if (!zm::decode_ble_ct_part(data, len, &part, &error)) {
            qDebug().noquote() << error;
            return true;
        }
        cmd_dialog.add_log(part.title());
        for (const zm::t_ble_ct_point& p : part.points) {
            cmd_dialog.add_log(zm::ble_ct_point_log(p));
            cmd_dialog.add_ct_point(p);
        }
        return true;
    }
    case zm::BleReplyForm::PeerPart: {
        zm::t_ble_peer_part part;
        if (!zm::decode_ble_peer_part(data, len, &part, &error)) {
            qDebug().noquote() << error;
            return true;
        }
        for (const zm::t_ble_peer_entry& e : part.entries) {
            cmd_dialog.add_log(e.index_log());
            cmd_dialog.add_log(e.record_log());
            if (!e.empty)
                cmd_dialog.add_peer_record(e.rec, e.index);
        }
        cmd_dialog.add_log(part.log());
        return true;
    }
    case zm::BleReplyForm::Short:
    case zm::BleReplyForm::Text:
        break;
    }
    const QString text = zm::ble_reply_text(data, len);
    const int type = len > zm::BLE_REPLY_TYPE_OFS ? data[zm::BLE_REPLY_TYPE_OFS] : 0;
    cmd_dialog.add_log(tr("Команда выполнена успешно. Длина данных: %1; тип данных: %2 данные: %3")
                           .arg(len)
                           .arg(type)
                           .arg(zm::ble_mask_reply(text)));
    return cmd_dialog.parse_text_reply(text);
}
