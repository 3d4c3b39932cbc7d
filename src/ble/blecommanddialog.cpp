/*
 * Edits one BLE device's settings, calibration table, passwords and, for a base station, its peer
 * bindings, while the owner of the dialog does the sending through the on_ signals. The owner sets
 * the device type, which picks the page and clears earlier values. It then calls the build_
 * methods to turn fields into command strings, and feeds replies to parse_text_reply, calibration
 * points to add_ct_point and peers to add_peer_record. The user and master passwords are read from
 * settings and go into every built sequence. A changed password waits in the pending_ fields until
 * command_acknowledged sees its command. A sequence that fails to build is logged and nothing is
 * sent.
 */
#include "ble/blecommanddialog.h"

#include "ble/passworddialog.h"
#include "blebase/t_ble_base_data_rec.h"
#include "common/linelist.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/quietsignalnames.h"
#include "common/settings.h"
#include "lls/calibrationpanel.h"
#include "ui_blecommanddialog.h"

#include <QDebug>
#include <QFileInfo>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidgetItem>

namespace {
// Upper bound of the value asked for by a calibration prompt; the lower bound is 0.
constexpr int kCalibrationMax = 65534;
} // namespace

BLECommandDialog::BLECommandDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::BLECommandDialog>()) {
    {
        // Its signals keep the on_ names the BLE form connects to.
        const zm::QuietSignalNames quiet(this);
        // The braces end the guard right after setupUi, so it covers only the form setup.
        ui->setupUi(this);
    }
    // The dialog's log keeps at most LOG_LINES_MAX lines.
    log_lines = new zm::LineList(ui->lw_log, LOG_LINES_MAX, QStringLiteral("BLE dialog log"));
    CalibrationPanel* ct = ui->w_calibration;
    // An imported table longer than BLE_ROWS_MAX rows is capped by the panel.
    ct->set_import_rows_max(t_calibration_csv::BLE_ROWS_MAX);
    // The table shown can be saved to a file whatever the device is doing.
    ct->set_export_switched(false);
    connect(ct, &CalibrationPanel::add_requested, this, &BLECommandDialog::on_ct_add_record);
    connect(ct, &CalibrationPanel::remove_requested, this, &BLECommandDialog::on_ct_remove_record);
    // The panel gives a zero-based row; the log numbers records from 1.
    connect(ct, &CalibrationPanel::remove_dropped, this, [this](int row) {
        add_log(tr("Калибровочная таблица изменилась, запись №%1 не удалена").arg(row + 1));
    });
    connect(ct, &CalibrationPanel::import_planned, this, &BLECommandDialog::import_ct_table);
    connect(ct, &CalibrationPanel::exported, this, [this](const QString& file) {
        add_log(tr("Калибровочная таблица записана в файл %1").arg(QFileInfo(file).fileName()));
    });
    PeerTable* peers = ui->tw_ble_base_peer_list;
    peers->set_columns({PEER_MAC, PEER_NAME, PEER_TYPE, PEER_RSSI, PEER_LEVEL, PEER_FREQ, PEER_TEMP,
                        PEER_BATTERY, PEER_UPDATE, PEER_ADDRESS});
    peers->set_question_mac_upper(true);
    connect(peers, &PeerTable::peer_gone, this, [this](const QByteArray& mac) {
        add_log(tr("Датчика %1 больше нет в списке, команда не отправлена").arg(zm::ble_bind_mac_text(mac)));
    });
    for (int c : {PEER_RSSI, PEER_LEVEL, PEER_FREQ})
        ui->tw_ble_base_peer_list->setColumnWidth(c, 60);
    ui->tw_ble_base_peer_list->setColumnWidth(PEER_UPDATE, 130);
    // The peers sort by a header click, numbers by value; until the first click they stay in the order
    // the station listed them.
    ui->tw_ble_base_peer_list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    ui->tw_ble_base_peer_list->setSortingEnabled(true);
    // Pages change only through set_device_type, so the tab bar is hidden.
    ui->tw_pages->tabBar()->hide();
    const auto s = zm::open_settings(QString::fromLatin1(SETTINGS_GROUP));
    // The defaults are used when no password has been saved.
    master_password =
        s->value(QStringLiteral("master_password"), QString::fromLatin1(DEFAULT_MASTER_PASSWORD)).toString();
    user_password =
        s->value(QStringLiteral("user_password"), QString::fromLatin1(DEFAULT_USER_PASSWORD)).toString();
}

BLECommandDialog::~BLECommandDialog() = default;

void BLECommandDialog::set_device_type(int type) {
    // The log and all values are cleared before the type changes. A base station gets PAGE_BASE,
    // sensors and trackers PAGE_OTHER, and every other type the fuel page.
    log_lines->clear();
    clear_device_values();
    device_type = type;
    int page = PAGE_FUEL;
    if (type == zm::BLE_DEV_BASE)
        page = PAGE_BASE;
    else if (type == zm::BLE_DEV_SENS || type == zm::BLE_DEV_TRACK)
        page = PAGE_OTHER;
    ui->tw_pages->setCurrentIndex(page);
}

void BLECommandDialog::set_controls_enabled(bool enabled) {
    QWidget* const controls[] = {ui->le_ble_cmd,
                                 ui->btn_exec_cmd,
                                 ui->le_dut_len,
                                 ui->le_escort_id,
                                 ui->le_freq_max,
                                 ui->le_freq_min,
                                 ui->le_level_max,
                                 ui->le_level_min,
                                 ui->cb_escort_emu,
                                 ui->sb_r_avg_rate,
                                 ui->le_temp_c,
                                 ui->cb_avg_mode,
                                 ui->cb_tc_method,
                                 ui->btn_calibrate_empty,
                                 ui->btn_calibrate_full,
                                 ui->btn_calibrate_auto,
                                 ui->btn_pouring,
                                 ui->btn_save_settings,
                                 ui->btn_discard_changes,
                                 ui->btn_set_passwords,
                                 ui->btn_change_passwords,
                                 ui->tw_ble_base_peer_list,
                                 ui->btn_ble_base_bind,
                                 ui->btn_ble_base_unbind,
                                 ui->le_ble_base_rs485_port_speed,
                                 ui->le_ble_base_rs232_port_speed,
                                 ui->cb_use_rs232,
                                 ui->le_ble_base_cmd,
                                 ui->btn_exec_ble_base_cmd,
                                 ui->btn_save_settings_2,
                                 ui->btn_discard_changes_2,
                                 ui->btn_set_passwords_2,
                                 ui->btn_change_passwords_2};
    // Every listed control follows enabled, and so do the calibration panel's buttons.
    for (QWidget* w : controls)
        w->setEnabled(enabled);
    ui->w_calibration->set_buttons_enabled(enabled);
    if (enabled)
        return;
    // On disable the live readings show "-" so no stale value stays; on enable they keep "-" until
    // a reply fills them.
    const QString none = QStringLiteral("-");
    for (QLabel* l : {ui->lbl_cur_battery, ui->lbl_cur_freq, ui->lbl_cur_level, ui->lbl_cur_period,
                      ui->lbl_cur_temp, ui->lbl_fw_version, ui->lbl_uptime, ui->lbl_hw_version})
        l->setText(none);
}

void BLECommandDialog::clear_device_values() {
    // Empty fields do not parse: nothing the previous device showed can be written to the next one.
    for (QLineEdit* e : {ui->le_dut_len, ui->le_freq_min, ui->le_freq_max, ui->le_level_min, ui->le_level_max,
                         ui->le_escort_id, ui->le_temp_c, ui->le_ble_base_rs485_port_speed,
                         ui->le_ble_base_rs232_port_speed})
        e->clear();
    ui->cb_escort_emu->setChecked(false);
    ui->cb_use_rs232->setChecked(false);
    ui->sb_r_avg_rate->setValue(ui->sb_r_avg_rate->minimum());
    ui->cb_avg_mode->setCurrentIndex(0);
    ui->cb_tc_method->setCurrentIndex(0);
    ui->w_calibration->set_empty_state(QString());
    ui->w_calibration->set_full_state(QString());
    ui->w_calibration->clear_rows();
    ui->tw_ble_base_peer_list->setRowCount(0);
    // A password change still waiting for an acknowledgement from the previous device is dropped;
    // the dialog keeps its current passwords.
    pending_supw.clear();
    pending_user.clear();
    pending_smpw.clear();
    pending_master.clear();
}

zm::t_ble_settings_input BLECommandDialog::settings_input() const {
    // Raw field texts and indexes; parsing and range checks happen in the sequence builders.
    zm::t_ble_settings_input in;
    in.dut_len = ui->le_dut_len->text();
    in.freq_min = ui->le_freq_min->text();
    in.freq_max = ui->le_freq_max->text();
    in.level_min = ui->le_level_min->text();
    in.level_max = ui->le_level_max->text();
    in.escort_emu = ui->cb_escort_emu->isChecked();
    in.escort_id = ui->le_escort_id->text();
    in.r_avg_rate = ui->sb_r_avg_rate->value();
    in.avg_mode = ui->cb_avg_mode->currentIndex();
    in.temp_c = ui->le_temp_c->text();
    in.tc_method = ui->cb_tc_method->currentIndex();
    in.rs485_speed = ui->le_ble_base_rs485_port_speed->text();
    in.rs232_speed = ui->le_ble_base_rs232_port_speed->text();
    in.use_rs232 = ui->cb_use_rs232->isChecked();
    return in;
}

void BLECommandDialog::report_build_error(const QString& error) {
    if (error.isEmpty())
        return; // a field that does not parse: nothing is sent and nothing is said
    // Built errors go both to the debug output and to the dialog's log.
    qCDebug(lcBle).noquote() << error;
    add_log(error);
}

bool BLECommandDialog::build_connect_sequence(QVector<QString>& out) const {
    // The connect sequence cannot fail to build, so this always returns true.
    out = zm::ble_connect_sequence(device_type, user_password);
    return true;
}

bool BLECommandDialog::build_save_sequence(QVector<QString>& out) {
    zm::t_ble_sequence seq;
    QString error;
    // On failure out keeps its old contents; it is replaced only by a complete sequence.
    if (!zm::ble_save_sequence(device_type, user_password, settings_input(), &seq, &error)) {
        report_build_error(error);
        return false;
    }
    out = seq;
    return true;
}

bool BLECommandDialog::build_calibrate_sequence(zm::BleCalibration kind, QVector<QString>& out) {
    QString title, prompt;
    // Full and Auto prompts start at 1000, Empty at 0; every kind accepts 0 to 65534.
    int initial = 1000;
    switch (kind) {
    case zm::BleCalibration::Empty:
        title = tr("Калибровка пустого уровня");
        prompt = tr("Введите значение пустого уровня:");
        initial = 0;
        break;
    case zm::BleCalibration::Full:
        title = tr("Калибровка полного уровня");
        prompt = tr("Введите значение полного уровня:");
        break;
    case zm::BleCalibration::Auto:
        title = tr("Автоматическая калибровка");
        prompt = tr("Введите значение полного уровня (л):");
        break;
    }
    bool ok = false;
    const int value = zm::prompts().get_int(this, title, prompt, initial, 0, kCalibrationMax, 1, &ok);
    // A cancelled prompt returns false with nothing logged or sent.
    if (!ok)
        return false;
    zm::t_ble_sequence seq;
    QString error;
    if (!zm::ble_calibrate_sequence(kind, user_password, value, &seq, &error)) {
        report_build_error(error);
        return false;
    }
    out = seq;
    return true;
}

bool BLECommandDialog::build_ct_remove_sequence(int idx, QVector<QString>& out) {
    zm::t_ble_sequence seq;
    QString error;
    if (!zm::ble_ct_remove_sequence(user_password, idx, &seq, &error)) {
        report_build_error(error);
        return false;
    }
    out = seq;
    return true;
}

bool BLECommandDialog::build_ct_add_sequence(int value, int volume, QVector<QString>& out) {
    zm::t_ble_sequence seq;
    QString error;
    if (!zm::ble_ct_add_sequence(user_password, value, volume, &seq, &error)) {
        report_build_error(error);
        return false;
    }
    out = seq;
    return true;
}

void BLECommandDialog::add_ct_point(const zm::t_ble_ct_point& point) {
    qCDebug(lcBle).noquote() << QStringLiteral("ble ct idx: %1; freq: %2; level: %3")
                                    .arg(point.index)
                                    .arg(point.reading)
                                    .arg(point.volume);
    // Index 0 starts a new table: rows are cleared first, so reading the table again replaces it.
    // Points 0, 1, 2 give three rows; an empty point adds no row.
    if (point.index == 0)
        ui->w_calibration->clear_rows();
    if (!point.empty())
        ui->w_calibration->append_row(point.reading, point.volume);
}

void BLECommandDialog::add_peer_record(const t_ble_base_data_rec& rec, int slot) {
    ui->tw_ble_base_peer_list->show_peer(rec, slot);
}

bool BLECommandDialog::parse_text_reply(const QString& text) {
    // The reply's fields are applied, its log lines added and its box shown when it has a title;
    // the return value is the parser's success flag.
    const zm::t_ble_text_reply r = zm::parse_ble_text_reply(text, device_type);
    if (!r.short_reply.isEmpty())
        qCDebug(lcBle).noquote() << r.short_reply;
    apply(r.fields);
    for (const QString& line : r.log)
        add_log(line);
    if (!r.box_title.isEmpty())
        zm::prompts().information(this, r.box_title, r.box_text);
    return r.succeeded;
}

void BLECommandDialog::apply(const zm::t_ble_reply_fields& f) {
    // Only fields present in the reply change their widget; absent ones keep what they show.
    auto text = [](QLineEdit* w, const std::optional<QString>& v) {
        if (v)
            w->setText(*v);
    };
    auto label = [](QLabel* w, const std::optional<QString>& v) {
        if (v)
            w->setText(*v);
    };
    text(ui->le_dut_len, f.le_dut_len);
    text(ui->le_freq_min, f.le_freq_min);
    text(ui->le_freq_max, f.le_freq_max);
    text(ui->le_level_min, f.le_level_min);
    text(ui->le_level_max, f.le_level_max);
    if (f.cb_escort_emu)
        ui->cb_escort_emu->setChecked(*f.cb_escort_emu);
    if (f.lbl_empty_state)
        ui->w_calibration->set_empty_state(*f.lbl_empty_state);
    if (f.lbl_full_state)
        ui->w_calibration->set_full_state(*f.lbl_full_state);
    if (f.sb_r_avg_rate)
        ui->sb_r_avg_rate->setValue(*f.sb_r_avg_rate);
    if (f.cb_avg_mode)
        ui->cb_avg_mode->setCurrentIndex(*f.cb_avg_mode);
    text(ui->le_temp_c, f.le_temp_c);
    if (f.cb_tc_method)
        ui->cb_tc_method->setCurrentIndex(*f.cb_tc_method);
    text(ui->le_escort_id, f.le_escort_id);
    label(ui->lbl_uptime, f.lbl_uptime);
    label(ui->lbl_fw_version, f.lbl_fw_version);
    label(ui->lbl_hw_version, f.lbl_hw_version);
    label(ui->lbl_cur_level, f.lbl_cur_level);
    if (f.lbl_cur_level)
        emit current_level(f.lbl_cur_level->toInt());
    label(ui->lbl_cur_period, f.lbl_cur_period);
    label(ui->lbl_cur_freq, f.lbl_cur_freq);
    label(ui->lbl_cur_temp, f.lbl_cur_temp);
    label(ui->lbl_cur_battery, f.lbl_cur_battery);
    text(ui->le_ble_base_rs485_port_speed, f.le_ble_base_rs485_port_speed);
    text(ui->le_ble_base_rs232_port_speed, f.le_ble_base_rs232_port_speed);
    if (f.cb_use_rs232)
        ui->cb_use_rs232->setChecked(*f.cb_use_rs232);
}

void BLECommandDialog::add_log(const QString& line) {
    log_lines->add(line);
}

void BLECommandDialog::command_acknowledged(const QString& cmd) {
    // Only the exact text of the pending command counts. An empty pending field never matches, so
    // an acknowledgement with no pending change leaves both passwords as they are.
    if (!pending_supw.isEmpty() && cmd == pending_supw) {
        user_password = pending_user;
        pending_supw.clear();
        pending_user.clear();
        qCDebug(lcBle) << "User password changed";
    }
    if (!pending_smpw.isEmpty() && cmd == pending_smpw) {
        master_password = pending_master;
        pending_smpw.clear();
        pending_master.clear();
        qCDebug(lcBle) << "Master password changed";
    }
}

void BLECommandDialog::log_execute(const QString& cmd) {
    // The command is logged in the form ble_mask_command gives it, not as sent.
    add_log(tr("Выполняем команду %1").arg(zm::ble_mask_command(cmd)));
}

void BLECommandDialog::execute_free_command(const QString& text) {
    // Free commands go out as typed, without any of the build checks.
    log_execute(text);
    emit on_execute_cmd(text);
}

void BLECommandDialog::on_btn_exec_cmd_clicked() {
    execute_free_command(ui->le_ble_cmd->text());
}
void BLECommandDialog::on_btn_exec_ble_base_cmd_clicked() {
    execute_free_command(ui->le_ble_base_cmd->text());
}
void BLECommandDialog::on_btn_exec_ble_usensor_cmd_clicked() {
    execute_free_command(ui->le_ble_usensor_cmd->text());
}

void BLECommandDialog::on_BLECommandDialog_finished(int result) {
    emit on_close_window(result);
}

void BLECommandDialog::on_btn_save_settings_clicked() {
    emit on_save_settings();
}
void BLECommandDialog::on_btn_save_settings_2_clicked() {
    emit on_save_settings();
}
void BLECommandDialog::on_btn_discard_changes_clicked() {
    emit on_discard_changes();
}
void BLECommandDialog::on_btn_discard_changes_2_clicked() {
    emit on_discard_changes();
}
void BLECommandDialog::on_btn_calibrate_empty_clicked() {
    emit on_calibrate_empty();
}
void BLECommandDialog::on_btn_calibrate_full_clicked() {
    emit on_calibrate_full();
}
void BLECommandDialog::on_btn_calibrate_auto_clicked() {
    emit on_calibrate_auto();
}
void BLECommandDialog::on_btn_update_data_clicked() {
    // Asks the device for its current data with the CDAT query.
    emit on_execute_cmd(zm::ble_query("CDAT"));
}

void BLECommandDialog::on_btn_pouring_clicked() {
    emit on_pouring();
}

QVector<t_ct_row> BLECommandDialog::calibration_rows() const {
    return ui->w_calibration->shown_rows();
}

void BLECommandDialog::on_btn_ct_add_record_clicked() {
    ui->w_calibration->on_btn_ct_add_record_clicked();
}

void BLECommandDialog::on_btn_ct_remove_record_clicked() {
    ui->w_calibration->on_btn_ct_remove_record_clicked();
}

void BLECommandDialog::on_btn_ct_export_csv_clicked() {
    ui->w_calibration->on_btn_ct_export_csv_clicked();
}

void BLECommandDialog::on_btn_ct_import_csv_clicked() {
    ui->w_calibration->on_btn_ct_import_csv_clicked();
}

void BLECommandDialog::import_ct_table(const QVector<int>& remove, const QVector<t_ct_row>& add_rows) {
    // The panel's rows become (reading, volume) pairs; removals and additions go out as one
    // sequence or not at all.
    QVector<QPair<int, int>> add;
    for (const t_ct_row& r : add_rows)
        add.append({r.reading, r.volume});
    zm::t_ble_sequence seq;
    QString error;
    if (!zm::ble_ct_replace_sequence(user_password, remove, add, &seq, &error)) {
        report_build_error(error);
        return;
    }
    qCDebug(lcBle).noquote() << "CT import: remove " + QString::number(remove.size()) + ", add " +
                                    QString::number(add.size());
    emit on_execute_cmd(seq);
}

void BLECommandDialog::on_btn_ble_base_bind_clicked() {
    // Nothing is sent unless ask_bind returns a peer.
    if (const auto peer = ui->tw_ble_base_peer_list->ask_bind())
        send_bind(peer->mac, peer->address, peer->slot);
}

void BLECommandDialog::on_btn_ble_base_unbind_clicked() {
    const auto peer = ui->tw_ble_base_peer_list->ask_unbind();
    if (!peer)
        return;
    // An unbind is a bind to the "no address" value; the debug log records it as one.
    PeerTable::log_bind(peer->mac, peer->address);
    send_bind(peer->mac, -1, peer->slot);
}

void BLECommandDialog::send_bind(const QByteArray& mac, int address, int slot) {
    QVector<QString> seq;
    QString error;
    // A negative address selects the unbind sequence; bind and unbind carry the user password and
    // the peer's slot.
    const bool built = address < 0 ? zm::ble_unbind_sequence(user_password, mac, slot, &seq, &error)
                                   : zm::ble_bind_sequence(user_password, mac, address, slot, &seq, &error);
    if (!built) {
        report_build_error(error);
        return;
    }
    // Each command is logged, then the whole sequence is sent in one emit.
    for (const QString& c : seq)
        log_execute(c);
    emit on_execute_cmd(seq);
}

// Opens with the current passwords filled in; the outputs are written only when it returns true,
// after an accepted dialog with valid passwords.
bool BLECommandDialog::ask_passwords(const QString& title, QString* user, QString* master,
                                     bool* use_default) {
    PasswordDialog dlg(this);
    dlg.setWindowTitle(title);
    dlg.set_passwords(user_password, master_password);
    if (zm::prompts().exec_dialog(&dlg) != QDialog::Accepted)
        return false;
    // The dialog refuses such passwords itself; whatever closed it, none of them is taken or sent.
    if (!dlg.passwords_valid()) {
        qCDebug(lcBle) << "Passwords refused: characters that cannot be sent";
        return false;
    }
    dlg.get_passwords(*user, *master);
    *use_default = dlg.use_default();
    return true;
}

// Changes only the dialog's own passwords; nothing is sent to the device. With use_default they
// are also saved to settings as the passwords the next dialog starts with.
void BLECommandDialog::set_passwords() {
    QString user, master;
    bool use_default = false;
    if (!ask_passwords(tr("Ввести пароли"), &user, &master, &use_default))
        return;
    user_password = user;
    master_password = master;
    if (use_default) {
        qCDebug(lcBle) << "Saving INI file";
        const auto s = zm::open_settings(QString::fromLatin1(SETTINGS_GROUP));
        s->setValue(QStringLiteral("master_password"), master_password);
        s->setValue(QStringLiteral("user_password"), user_password);
    }
    qCDebug(lcBle) << "PD exec OK";
}

void BLECommandDialog::change_passwords() {
    // An empty field leaves that password unchanged; both empty build an empty sequence and
    // nothing is sent.
    const auto answer = zm::prompts().question(
        this, tr("Изменение паролей"), tr("Изменить пароли (пустое поле оставляет пароль без изменений)?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    QString new_user, new_master;
    bool use_default = false; // this box ignores it
    if (!ask_passwords(tr("Изменить пароли"), &new_user, &new_master, &use_default))
        return;
    // Both changes go as one sequence: sent as two single commands, the second would find the first
    // still waiting and be refused as busy.
    QVector<QString> seq;
    if (!new_user.isEmpty())
        seq << zm::ble_cmd_supw(user_password, new_user);
    if (!new_master.isEmpty())
        seq << zm::ble_cmd_smpw(master_password, new_master);
    for (const QString& c : seq) {
        // Every command is checked before any is sent; one that is too long stops them all, and no
        // pending change is set.
        const QString error = zm::ble_command_too_long(c);
        if (!error.isEmpty()) {
            report_build_error(error);
            return;
        }
    }
    // A new password holds only once the device acknowledged its command: refused, timed out or lost
    // with the link, the device keeps the old one and so does the dialog.
    pending_supw.clear();
    pending_smpw.clear();
    if (!new_user.isEmpty()) {
        // With both changed, supw is first and smpw last; with only one, first and last are the
        // same command, but only the branch for the changed password runs.
        pending_supw = seq.first();
        pending_user = new_user;
    }
    if (!new_master.isEmpty()) {
        pending_smpw = seq.last();
        pending_master = new_master;
    }
    for (const QString& c : seq)
        log_execute(c);
    // One command is sent as a single string, several as one sequence, none not at all.
    if (seq.size() == 1)
        emit on_execute_cmd(seq.first());
    else if (seq.size() > 1)
        emit on_execute_cmd(seq);
    qCDebug(lcBle) << "PD exec OK";
}

void BLECommandDialog::on_btn_set_passwords_clicked() {
    set_passwords();
}
void BLECommandDialog::on_btn_set_passwords_2_clicked() {
    set_passwords();
}
void BLECommandDialog::on_btn_change_passwords_clicked() {
    change_passwords();
}
void BLECommandDialog::on_btn_change_passwords_2_clicked() {
    change_passwords();
}
