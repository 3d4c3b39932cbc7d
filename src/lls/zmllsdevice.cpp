#include "lls/zmllsdevice.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "firmware/fwsender.h"
#include "firmware/t_fw_file.h"
#include "journal/llsjournaltap.h"
#include "lls/llstab.h"
#include "lls/zmllsnewsensordialog.h"
#include "ui_zmllsdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProgressDialog>
#include <QTabBar>

ZMLLSDevice::ZMLLSDevice(QWidget* parent)
    : ZMBaseDevice(parent), ui(std::make_unique<Ui::ZMLLSDeviceForm>()) {
    ui->setupUi(this);
    ui->tabWidget->addTab(new QWidget(), QStringLiteral("+"));
    bus.set_sensors(&tab_sensors);
    connect(&bus, &LLSBusSession::reply_received, this, &ZMLLSDevice::show_reply);
    connect(&bus, &LLSBusSession::command_failed, this, &ZMLLSDevice::report_send_failure);
    new LLSJournalTap(&bus); // what the sensors acknowledge goes to the service journal
    attach_session(&bus);
    ui->tabWidget->setTabsClosable(true);
    if (QWidget* close = ui->tabWidget->tabBar()->tabButton(0, QTabBar::RightSide))
        close->hide();
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &ZMLLSDevice::tab_close);
    add_sensor_tab(tr("Новый датчик"), 255);
}

ZMLLSDevice::~ZMLLSDevice() {
    // The base outlives the session member: nothing may reach it from there.
    attach_session(nullptr);
}

uint8_t ZMLLSDevice::TabSensors::sensor_address(int i) const {
    return tabs[i]->sensor_address;
}

bool ZMLLSDevice::TabSensors::sensor_next_param(int i, uint8_t& idx) {
    return tabs[i]->next_param_to_read(idx);
}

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
}

void ZMLLSDevice::on_hid_connect() {
    ZMBaseDevice::on_hid_connect();
    bus.poll(false);
}

void ZMLLSDevice::report_send_failure(uint8_t address) {
    zm::prompts().critical(this, tr("Ошибка отправки команды"),
                           tr("Ошибка отправки команды на датчик %1").arg(address));
}

void ZMLLSDevice::set_sensor_param_value(uint8_t sensor_id, t_param_value* value) {
    if (value)
        bus.queue_write(sensor_id, *value);
}

void ZMLLSDevice::get_sensor_param_value(uint8_t sensor_id, uint8_t idx) {
    bus.queue_read(sensor_id, idx);
}

void ZMLLSDevice::on_lls_data_received(t_lls_data_read_reply* lls_data, uint8_t data_len) {
    if (!lls_data)
        return;
    t_lls_data_read_reply reply = *lls_data;
    reply.len = data_len;
    bus.take_reply(reply);
}

void ZMLLSDevice::show_reply(const t_lls_data_read_reply& reply) {
    for (LLSTab* tab : sensor_tabs)
        tab->on_lls_reply(&reply, static_cast<uint8_t>(reply.len));
}

void ZMLLSDevice::host_command(void* tab, uint8_t cmd, uint32_t data) {
    qCDebug(lcLls).noquote() << "Host CMD: " + QString::number(cmd) + "; data: " + QString::number(data);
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
    bus.set_busy(true);
    t_param_value force;
    force.idx = zm::LLS_P_FORCE_FW_UPDATE;
    force.len = 2;
    force.set_number(0);
    force.pin = pin;
    if (send_fw_update_cmd)
        bus.send_lls_write_param(sensor_id, force);
    zm::delay_ms(FW_SETTLE_MS);
    QString error;
    const bool ok = run_fw_transfer(image, &error);
    LLSJournalTap::of(&bus)->firmware_done(sensor_id, f_name, image, ok, error);
    zm::delay_ms(FW_SETTLE_MS);
    if (ok)
        zm::prompts().information(this, tr("Обновление прошивки"), tr("Обновление прошивки завершено"));
    else
        // The sensor was told to enter its loader: it may wait there for an image.
        zm::prompts().critical(this, tr("Обновление прошивки"),
                               tr("Обновление прошивки не выполнено: %1").arg(error) + QLatin1Char(' ') +
                                   tr("Датчик может потребовать повторной загрузки прошивки."));
    bus.set_busy(false);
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
    const zm::FwSendResult res =
        zm::send_fw_image([this](uint8_t* packet, uint8_t len) { return send_raw(packet, len); }, image,
                          [&progress](uint32_t size, uint32_t offset) {
                              qCDebug(lcLls).noquote() << "fw_size: " + QString::number(size) +
                                                              "; sent: " + QString::number(offset);
                              progress.setValue(static_cast<int>(offset));
                              QCoreApplication::processEvents();
                          });
    if (!res.ok && error)
        *error = zm::fw_send_error_text(res);
    return res.ok;
}
