#include "lls/zmllsdevice.h"

#include "common/bytes.h"
#include "common/clock.h"
#include "common/prompts.h"
#include "firmware/fwsender.h"
#include "firmware/t_fw_file.h"
#include "lls/llstab.h"
#include "lls/zmllsnewsensordialog.h"
#include "ui_zmllsdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProgressDialog>
#include <QTabBar>
#include <algorithm>

namespace {
// The calibration-table commands: what they do depends on the table they find.
bool is_table_command(const t_lls_cmd& c) {
    return !c.is_read && (c.idx == zm::LLS_P_ADD_CT_REC_CMD || c.idx == zm::LLS_P_REMOVE_CT_REC_CMD);
}

// What a table read-back says: record count, then the two parts.
constexpr uint8_t kTableParams[3] = {zm::LLS_P_REC_NUM, zm::LLS_P_CT_PART1, zm::LLS_P_CT_PART2};

bool same_records(const QVector<zm::t_ct_record>& a, const QVector<zm::t_ct_record>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const zm::t_ct_record& x, const zm::t_ct_record& y) {
                          return x.value == y.value && x.volume == y.volume;
                      });
}

enum class TableOutcome { Done, NotDone, Unknown };

// An add took effect when the table holds its record; a remove when the table is no longer the one it
// was sent to. Without the table before, a remove cannot be judged and is not repeated.
TableOutcome table_outcome(const t_lls_cmd& c, const QVector<zm::t_ct_record>& after) {
    if (c.idx == zm::LLS_P_ADD_CT_REC_CMD) {
        const uint16_t value = zm::get_u16(c.value), volume = zm::get_u16(c.value + 2);
        for (const zm::t_ct_record& r : after)
            if (r.value == value && r.volume == volume)
                return TableOutcome::Done;
        return TableOutcome::NotDone;
    }
    if (!c.table_known)
        return TableOutcome::Unknown;
    return same_records(after, c.table_before) ? TableOutcome::NotDone : TableOutcome::Done;
}
} // namespace

QVector<zm::t_ct_record> ZMLLSDevice::t_table_seen::records() const {
    QVector<zm::t_ct_record> out;
    for (int p = 0; p < 2; ++p)
        if (part_known[p])
            for (const zm::t_ct_record& r : part[p])
                if (!r.empty())
                    out << r;
    return out;
}

ZMLLSDevice::ZMLLSDevice(QWidget* parent)
    : ZMLLSBaseDevice(parent), ui(std::make_unique<Ui::ZMLLSDeviceForm>()) {
    ui->setupUi(this);
    ui->tabWidget->addTab(new QWidget(), QStringLiteral("+"));
    lls_mode = true;
    ui->tabWidget->setTabsClosable(true);
    if (QWidget* close = ui->tabWidget->tabBar()->tabButton(0, QTabBar::RightSide))
        close->hide();
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &ZMLLSDevice::tab_close);
    add_sensor_tab(tr("Новый датчик"), 255);
}

ZMLLSDevice::~ZMLLSDevice() = default;

QString ZMLLSDevice::make_tab_title(const QString& name, uint8_t address) const {
    if (name.isEmpty())
        return tr("Датчик (%1)").arg(address);
    // One substitution pass: a "%2" typed into the name must stay text.
    return QStringLiteral("%1 (%2)").arg(name, QString::number(address));
}

LLSTab* ZMLLSDevice::add_sensor_tab(const QString& name, uint8_t address) {
    auto* tab = new LLSTab();
    connect(tab, &LLSTab::save_param_value, this, &ZMLLSDevice::set_sensor_param_value);
    connect(tab, &LLSTab::get_param_value, this, &ZMLLSDevice::get_sensor_param_value);
    connect(tab, &LLSTab::on_host_command, this, &ZMLLSDevice::host_command);
    connect(tab, &LLSTab::on_fw_update, this, &ZMLLSDevice::update_fw_request);
    tab->sensor_address = address;
    tab->tab_name = name;
    sensor_tabs.append(tab);
    const int at = ui->tabWidget->count() - 1; // just before "+"
    ui->tabWidget->insertTab(at, tab, make_tab_title(name, address));
    ui->tabWidget->setCurrentIndex(at);
    return tab;
}

void ZMLLSDevice::on_tabWidget_tabBarClicked(int index) {
    if (index != ui->tabWidget->count() - 1)
        return;
    // The tab bar makes "+" current after this click; remember what to return to (a new tab if one is
    // added here) so that "+" never stays selected.
    saved_tab_index = -1;
    int keep = ui->tabWidget->currentIndex();
    ZMLLSNewSensorDialog dlg(this);
    if (zm::prompts().exec_dialog(&dlg) == QDialog::Accepted) {
        int address = 0;
        QString name;
        if (dlg.get_values(address, name)) {
            add_sensor_tab(name, static_cast<uint8_t>(address));
            keep = ui->tabWidget->currentIndex();
        }
    }
    saved_tab_index = keep;
    if (ui->tabWidget->currentIndex() == ui->tabWidget->count() - 1)
        on_tabWidget_currentChanged(ui->tabWidget->currentIndex());
}

void ZMLLSDevice::on_tabWidget_currentChanged(int index) {
    if (saved_tab_index == -1)
        return;
    const int restore = saved_tab_index;
    saved_tab_index = -1;
    if (index == ui->tabWidget->count() - 1 && restore < ui->tabWidget->count() - 1)
        ui->tabWidget->setCurrentIndex(restore);
}

void ZMLLSDevice::tab_close(int index) {
    if (index < 0 || index >= ui->tabWidget->count() - 1)
        return; // -1, or the "+" tab
    auto* tab = qobject_cast<LLSTab*>(ui->tabWidget->widget(index));
    ui->tabWidget->removeTab(index);
    sensor_tabs.removeOne(tab);
    delete tab;
    // Qt moves to the tab on the right, which may be "+"; a sensor tab is what the technician expects.
    if (ui->tabWidget->currentIndex() == ui->tabWidget->count() - 1 && ui->tabWidget->count() > 1)
        ui->tabWidget->setCurrentIndex(ui->tabWidget->count() - 2);
    if (poll_cursor >= sensor_tabs.size())
        poll_cursor = 0;
}

void ZMLLSDevice::on_hid_connect() {
    ZMLLSBaseDevice::on_hid_connect();
    lls_poll(false);
}

void ZMLLSDevice::on_idle_tick() {
    if (inflight_idx >= 0 && zm::now_ms() - inflight_since < REPLY_LIMIT_MS)
        return;
    inflight_idx = -1;
    if (!cmd_queue.isEmpty() && !busy) {
        send_queued_command();
        return;
    }
    lls_poll(false);
}

void ZMLLSDevice::send_queued_command() {
    // A table command settled without a send leaves this tick's send to the next entry.
    while (!cmd_queue.isEmpty() && !table_command_may_send()) {
    }
    if (cmd_queue.isEmpty())
        return;
    // A copy: a transport that answered at once could acknowledge (and remove) the entry during the send.
    const t_lls_cmd c = cmd_queue.first();
    cmd_queue.first().retries = c.retries + 1;
    if (c.retries + 1 > MAX_SENDS) {
        // Out of the queue before the box: the box's event loop keeps the idle tick running, and a tick
        // must not find the abandoned entry again.
        const uint8_t address = c.address;
        cmd_queue.removeFirst();
        zm::prompts().critical(this, tr("Ошибка отправки команды"),
                               tr("Ошибка отправки команды на датчик %1").arg(address));
        return;
    }
    if (c.is_read) {
        send_lls_read_param(c.address, static_cast<uint8_t>(c.idx));
    } else {
        t_param_value pv;
        pv.idx = c.idx;
        pv.len = c.len;
        std::copy(std::begin(c.value), std::end(c.value), pv.value);
        pv.pin = c.pin;
        pv.changed = c.changed;
        send_lls_write_param(c.address, pv);
    }
}

bool ZMLLSDevice::table_command_may_send() {
    t_lls_cmd& c = cmd_queue.first();
    if (!is_table_command(c))
        return true;
    const t_table_seen seen = table_seen.value(c.address);
    if (c.retries == 0) {
        c.table_known = seen.part_known[0] && seen.part_known[1];
        c.table_before = seen.records();
        return true;
    }
    const QString what = QString::number(c.idx) + " to " + QString::number(c.address);
    if (!c.checking) {
        // The reply was lost: the sensor may or may not have done it. Ask the table first.
        qDebug().noquote() << "LLS no reply to table command " + what + "; reading the table back";
        c.checking = true;
        std::copy(std::begin(seen.reads), std::end(seen.reads), c.reads_at_check);
        const uint8_t address = c.address;
        for (int k = 2; k >= 0; --k) {
            t_lls_cmd read;
            read.address = address;
            read.is_read = true;
            read.idx = kTableParams[k];
            cmd_queue.prepend(read);
        }
        return false;
    }
    c.checking = false;
    for (int k = 0; k < 3; ++k) {
        if (seen.reads[k] == c.reads_at_check[k]) {
            // The read-back itself failed (and said so); without it a repeat would be blind.
            qDebug().noquote() << "LLS table not read back; table command " + what + " not repeated";
            cmd_queue.removeFirst();
            return false;
        }
    }
    const QVector<zm::t_ct_record> after = seen.records();
    TableOutcome outcome = table_outcome(c, after);
    if (seen.rec_num != after.size())
        outcome = TableOutcome::Unknown; // the count and the parts disagree: trust neither
    switch (outcome) {
    case TableOutcome::NotDone:
        qDebug().noquote() << "LLS table command " + what + " did not take effect; sending it again";
        return true;
    case TableOutcome::Done:
        qDebug().noquote() << "LLS table command " + what + " took effect; its reply was lost";
        break;
    case TableOutcome::Unknown:
        qDebug().noquote() << "LLS table command " + what + ": effect unknown, not repeated";
        break;
    }
    cmd_queue.removeFirst();
    return false;
}

void ZMLLSDevice::note_table_reply(uint8_t address, const t_lls_data_read_reply& reply, int len) {
    t_param_value pv;
    uint8_t status = 0;
    if (zm::decode_lls_param_reply(reply.raw, len, &pv, &status) != zm::ParamReply::Ok)
        return;
    const auto* at = std::find(std::begin(kTableParams), std::end(kTableParams), pv.idx);
    if (at == std::end(kTableParams))
        return;
    const int k = static_cast<int>(at - std::begin(kTableParams));
    t_table_seen& seen = table_seen[address];
    if (k == 0) {
        seen.rec_num = static_cast<int>(pv.number());
    } else {
        zm::decode_ct_part(pv, seen.part[k - 1]);
        seen.part_known[k - 1] = true;
    }
    ++seen.reads[k];
}

void ZMLLSDevice::lls_poll(bool after_param_reply) {
    if (busy)
        return;
    for (LLSTab* tab : sensor_tabs) {
        uint8_t idx = 0;
        if (tab->next_param_to_read(idx)) {
            if (send_lls_read_param(tab->sensor_address, idx)) {
                inflight_idx = idx;
                inflight_since = zm::now_ms();
            }
            return;
        }
    }
    if (after_param_reply || sensor_tabs.isEmpty())
        return;
    if (poll_cursor >= sensor_tabs.size())
        poll_cursor = 0;
    send_lls_read_data(sensor_tabs[poll_cursor]->sensor_address);
    if (++poll_cursor >= sensor_tabs.size())
        poll_cursor = 0;
}

void ZMLLSDevice::set_sensor_param_value(uint8_t sensor_id, t_param_value* value) {
    if (!value)
        return;
    // The newest value of a plain parameter replaces a pending write of it, unless something was queued
    // for that parameter after the write (a read must not be answered with a value written later).
    t_lls_cmd* entry = nullptr;
    for (int i = cmd_queue.size() - 1; i >= 0; --i) {
        t_lls_cmd& c = cmd_queue[i];
        if (c.address == sensor_id && c.idx == value->idx) {
            if (!c.is_read && !zm::lls_is_command(c.idx))
                entry = &c;
            break;
        }
    }
    if (!entry) {
        t_lls_cmd c;
        c.address = sensor_id;
        c.is_read = false;
        c.idx = value->idx;
        cmd_queue.append(c);
        entry = &cmd_queue.last();
    }
    entry->len = value->len;
    std::copy(std::begin(value->value), std::end(value->value), entry->value);
    entry->pin = value->pin;
    entry->changed = value->changed;
    entry->retries = 0;
}

void ZMLLSDevice::get_sensor_param_value(uint8_t sensor_id, uint8_t idx) {
    // A read of the parameter still waiting after the last write to that sensor brings the newest value
    // anyway. Any write may change it (a calibration record changes the table parts), so a read queued
    // before a write is not enough.
    for (int i = cmd_queue.size() - 1; i >= 0; --i) {
        const t_lls_cmd& c = cmd_queue[i];
        if (c.address != sensor_id)
            continue;
        if (!c.is_read)
            break;
        if (c.idx == idx && c.retries == 0)
            return;
    }
    t_lls_cmd c;
    c.address = sensor_id;
    c.is_read = true;
    c.idx = idx;
    cmd_queue.append(c);
}

void ZMLLSDevice::clear_cmd_queue() {
    cmd_queue.clear();
}

void ZMLLSDevice::ack_queued_commands(uint8_t address, uint8_t idx) {
    // Only a sent entry can be answered; with sends from the head that is the first match. A sensor that
    // took a new address answers its address write from there.
    for (int i = 0; i < cmd_queue.size(); ++i) {
        const t_lls_cmd& c = cmd_queue[i];
        if (c.retries == 0 || c.idx != idx)
            continue;
        const bool moved = !c.is_read && idx == zm::LLS_P_NET_ADDRESS && c.len >= 1 && c.value[0] == address;
        if (c.address != address && !moved)
            continue;
        const uint8_t from = c.address;
        cmd_queue.removeAt(i);
        if (moved && from != address)
            retarget_queue(from, address);
        return;
    }
}

void ZMLLSDevice::retarget_queue(uint8_t from, uint8_t to) {
    for (t_lls_cmd& c : cmd_queue)
        if (c.address == from)
            c.address = to;
    if (table_seen.contains(from))
        table_seen.insert(to, table_seen.take(from));
}

void ZMLLSDevice::on_lls_data_received(t_lls_data_read_reply* lls_data, uint8_t data_len) {
    if (!lls_data)
        return;
    if (!busy)
        for (LLSTab* tab : sensor_tabs)
            tab->on_lls_reply(lls_data, data_len);
    if (lls_data->cmd() == zm::LLS_CMD_PARAM && data_len > zm::LLS_PARAM_IDX_OFS) {
        if (lls_data->raw[zm::LLS_PARAM_IDX_OFS] == inflight_idx)
            inflight_idx = -1;
        note_table_reply(lls_data->address(), *lls_data, data_len);
        lls_poll(true);
        ack_queued_commands(lls_data->address(), lls_data->raw[zm::LLS_PARAM_IDX_OFS]);
    }
}

void ZMLLSDevice::host_command(void* tab, uint8_t cmd, uint32_t data) {
    qDebug().noquote() << "Host CMD: " + QString::number(cmd) + "; data: " + QString::number(data);
    if (cmd == zm::HOST_CMD_RETITLE) {
        // Only a tab of this form may retitle itself; the pointer is checked before it is used.
        for (LLSTab* t : sensor_tabs) {
            if (t == tab) {
                const int index = ui->tabWidget->indexOf(t);
                if (index >= 0)
                    ui->tabWidget->setTabText(index, make_tab_title(t->tab_name, t->sensor_address));
            }
        }
    } else if (cmd == zm::HOST_CMD_SENSOR_LOST) {
        clear_cmd_queue();
    }
}

void ZMLLSDevice::update_fw_request(QString f_name, uint8_t sensor_id, QString pin, bool send_fw_update_cmd) {
    QByteArray image;
    const QString problem = t_fw_file::problem(f_name, &image);
    if (!problem.isEmpty()) {
        zm::prompts().warning(this, tr("Обновление прошивки"), problem);
        return;
    }
    // Before the sensor is told to enter its loader: a bad image must leave it in normal operation.
    const zm::FwSendResult check = zm::check_fw_sendable(image);
    if (!check.ok) {
        zm::prompts().critical(this, tr("Обновление прошивки"),
                               tr("Обновление прошивки не выполнено: %1").arg(zm::fw_send_error_text(check)));
        return;
    }
    // No queued command, tab button or Esc between the sensor's loader command and the image's end.
    const LongOperation op(this);
    busy = true;
    t_param_value force;
    force.idx = zm::LLS_P_FORCE_FW_UPDATE;
    force.len = 2;
    force.set_number(0);
    force.pin = pin;
    if (send_fw_update_cmd)
        send_lls_write_param(sensor_id, force);
    zm::delay_ms(FW_SETTLE_MS);
    QString error;
    const bool ok = run_fw_transfer(image, &error);
    zm::delay_ms(FW_SETTLE_MS);
    if (ok)
        zm::prompts().information(this, tr("Обновление прошивки"), tr("Обновление прошивки завершено"));
    else
        // The sensor was told to enter its loader: it may wait there for an image.
        zm::prompts().critical(this, tr("Обновление прошивки"),
                               tr("Обновление прошивки не выполнено: %1").arg(error) + QLatin1Char(' ') +
                                   tr("Датчик может потребовать повторной загрузки прошивки."));
    busy = false;
    clear_cmd_queue();
}

bool ZMLLSDevice::run_fw_transfer(const QByteArray& image, QString* error) {
    // Stays on the stack: closed and gone on every way out. It cannot be cancelled: a half-written
    // sensor firmware is worse than a wait.
    QProgressDialog progress(tr("Обновление прошивки"), tr("Нельзя отменить"), 0, image.size(), this);
    progress.setWindowTitle(tr("Обновление прошивки"));
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    const zm::FwSendResult res = zm::send_fw_image(
        [this](uint8_t* packet, uint8_t len) { return send_raw(packet, len); }, image,
        [&progress](uint32_t size, uint32_t offset) {
            qDebug().noquote() << "fw_size: " + QString::number(size) + "; sent: " + QString::number(offset);
            progress.setValue(static_cast<int>(offset));
            QCoreApplication::processEvents();
        });
    if (!res.ok && error)
        *error = zm::fw_send_error_text(res);
    return res.ok;
}
