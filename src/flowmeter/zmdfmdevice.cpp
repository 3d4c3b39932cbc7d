#include "flowmeter/zmdfmdevice.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "firmware/fwsender.h"
#include "firmware/t_fw_file.h"
#include "journal/devicejournaltaps.h"
#include "ui_zmdfmdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QInputDialog>
#include <algorithm>

ZMDFMDevice::ZMDFMDevice(QWidget* parent) : ZMDFMDevice(new FlowMeterSession, parent) {}

ZMDFMDevice::ZMDFMDevice(FlowMeterSession* s, QWidget* parent)
    : ZMModbusBaseDevice(s, parent), session(s), ui(new Ui::ZMDFMDeviceForm) {
    ui->setupUi(this);
    connect(session, &FlowMeterSession::data_block, this, &ZMDFMDevice::show_data_block);
    connect(session, &FlowMeterSession::settings_block, this, &ZMDFMDevice::show_settings_block);
    connect(session, &FlowMeterSession::adc_block, this, &ZMDFMDevice::show_adc_block);
    new FlowMeterJournalTap(session); // what the meter takes goes to the service journal
    reset_labels();
    touch_activity();
    ui->pb_fw_update->hide();
    ui->pb_fw_update->setTextVisible(false);
}

ZMDFMDevice::~ZMDFMDevice() = default;

void ZMDFMDevice::reset_labels() {
    QLabel* labels[] = {ui->lbl_current_data, ui->lbl_reverse_counter, ui->lbl_counter_1,
                        ui->lbl_counter_2,    ui->lbl_counter_3,       ui->lbl_current_data_ltr,
                        ui->lbl_tmp_ext,      ui->lbl_tmp_int,         ui->lbl_momentary_counter,
                        ui->lbl_netaddress,   ui->lbl_fw_version,      ui->lbl_ppl_value,
                        ui->lbl_adc_values1,  ui->lbl_adc_values2,     ui->lbl_adc_values3};
    for (QLabel* l : labels)
        l->setText(QStringLiteral("---"));
}

QString ZMDFMDevice::scaled_text(uint32_t value, float divisor) {
    const float v = static_cast<float>(value) / divisor;
    return QString::asprintf("%8.3f", static_cast<double>(v));
}

void ZMDFMDevice::on_idle_tick() {
    // The session polls on the same tick, right after this.
    if (is_busy())
        return;
    if (activity_period_elapsed())
        reset_labels();
}

void ZMDFMDevice::on_modbus_data(uint16_t, uint16_t*, uint8_t) {
    // Any answer counts as the meter being there; the session hands the decoded block to the labels.
    touch_activity();
}

void ZMDFMDevice::show_data_block(const zm::dfm::DataBlock& b) {
    auto integer = [](QLabel* l, const std::optional<uint32_t>& v) {
        if (v)
            l->setText(QString::number(*v));
    };
    auto scaled = [](QLabel* l, const auto& v, float divisor) {
        if (v)
            l->setText(scaled_text(*v, divisor));
    };
    integer(ui->lbl_current_data, b.current);
    integer(ui->lbl_reverse_counter, b.reverse);
    integer(ui->lbl_counter_1, b.counter[0]);
    integer(ui->lbl_counter_2, b.counter[1]);
    integer(ui->lbl_counter_3, b.counter[2]);
    scaled(ui->lbl_current_data_ltr, b.litres, 1000.0f);
    scaled(ui->lbl_tmp_ext, b.temp_ext, 100.0f);
    scaled(ui->lbl_tmp_int, b.temp_int, 100.0f);
    scaled(ui->lbl_momentary_counter, b.momentary, 1000.0f);
}

void ZMDFMDevice::show_settings_block(const zm::dfm::SettingsBlock& b) {
    if (b.netaddress)
        ui->lbl_netaddress->setText(QString::number(*b.netaddress));
    if (b.fw_version)
        ui->lbl_fw_version->setText(
            QStringLiteral("%1.%2").arg(*b.fw_version & 0xFF).arg(*b.fw_version >> 8));
    if (b.ppl)
        ui->lbl_ppl_value->setText(scaled_text(*b.ppl, 100.0f));
}

void ZMDFMDevice::show_adc_block(const zm::dfm::AdcBlock& b) {
    QLabel* labels[] = {ui->lbl_adc_values1, ui->lbl_adc_values2, ui->lbl_adc_values3};
    for (int ch = 0; ch < 3; ++ch) {
        if (!b.channel[ch])
            continue;
        const int first = b.channel[ch]->first;
        const int second = b.channel[ch]->second;
        labels[ch]->setText(QStringLiteral("%1/%2/%3").arg(first).arg(second).arg(second - first));
    }
}

void ZMDFMDevice::on_btn_set_modbus_address_clicked() {
    bool ok = false;
    int initial = ui->lbl_netaddress->text().toInt(&ok);
    if (!ok)
        initial = 1;
    QInputDialog dlg(this);
    dlg.setWindowTitle(tr("Сетевой адрес"));
    dlg.setLabelText(tr("Введите сетевой адрес"));
    dlg.setInputMode(QInputDialog::IntInput);
    dlg.setIntRange(1, 254);
    dlg.setIntStep(1);
    dlg.setIntValue(initial);
    // Cancel means no write: the meter's address is changed only when the technician confirms one.
    if (zm::prompts().exec_dialog(&dlg) != QDialog::Accepted)
        return;
    const int address = dlg.intValue();
    if (form_closed())
        return; // closed while the box was open
    const bool sent = session->write_address(static_cast<uint16_t>(address));
    qCDebug(lcModbus).noquote() << (sent ? "Modbus address set OK" : "Modbus address set ERROR");
}

void ZMDFMDevice::on_btn_set_ppl_clicked() {
    bool ok = false;
    double initial = ui->lbl_ppl_value->text().trimmed().toDouble(&ok);
    if (!ok)
        initial = 200.0;
    QInputDialog dlg(this);
    dlg.setWindowTitle(tr("Коэффициент расхода"));
    dlg.setLabelText(tr("Введите коэффциент расхода, имп./литр"));
    dlg.setInputMode(QInputDialog::DoubleInput);
    // The register holds hundredths: fewer decimals would round the value shown on its way back.
    dlg.setDoubleDecimals(2);
    dlg.setDoubleRange(0.0, zm::dfm::PPL_MAX);
    dlg.setDoubleValue(initial);
    // Cancel means no write: a default of 200 must not replace the meter's calibration unasked.
    if (zm::prompts().exec_dialog(&dlg) != QDialog::Accepted)
        return;
    const uint16_t value = ppl_register_value(dlg.doubleValue());
    if (form_closed())
        return; // closed while the box was open
    qCDebug(lcModbus).noquote() << "Setting PLL value: " + QString::number(value);
    const bool sent = session->write_ppl(value);
    qCDebug(lcModbus).noquote() << (sent ? "PLL set OK" : "PLL set ERROR");
}

void ZMDFMDevice::on_pushButton_clicked() {
    on_btn_set_ppl_clicked();
}

void ZMDFMDevice::on_btn_fw_update_clicked() {
    load_firmware(true);
}

void ZMDFMDevice::on_btn_fw_load_clicked() {
    load_firmware(false);
}

void ZMDFMDevice::send_reboot() {
    const bool sent = session->send_reboot();
    qCDebug(lcModbus).noquote() << (sent ? "Reboot CMD send OK" : "Reboot CMD send error");
    zm::delay_ms(REBOOT_WAIT_MS);
}

void ZMDFMDevice::load_firmware(bool reboot_first) {
    const QString file = zm::prompts().get_open_file_name(this, tr("Открыть файл"), QString(),
                                                          QStringLiteral("bin files (*.bin)"));
    if (form_closed())
        return; // closed while the dialog was open
    QByteArray image;
    const QString problem = t_fw_file::problem(file, &image);
    if (!problem.isEmpty()) {
        zm::prompts().warning(this, tr("Обновление прошивки"), problem);
        return;
    }
    qCDebug(lcModbus).noquote() << "fw load OK. Size: " + QString::number(image.size());
    // Before the meter is told to reboot into its loader: an image it cannot take must leave it running.
    const zm::FwSendResult check = zm::check_fw_sendable(image);
    if (!check.ok) {
        zm::prompts().critical(this, tr("Обновление прошивки"),
                               tr("Обновление прошивки не выполнено: %1").arg(zm::fw_send_error_text(check)));
        return;
    }
    const zm::FwSendResult res = transfer_firmware(image, reboot_first);
    FlowMeterJournalTap::of(session)->firmware_done(file, image, res.ok,
                                                    res.ok ? QString() : zm::fw_send_error_text(res));
    if (res.ok) {
        zm::prompts().information(this, tr("Обновление прошивки"), tr("Обновление прошивки завершено"));
        return;
    }
    QString text = tr("Обновление прошивки не выполнено: %1").arg(zm::fw_send_error_text(res));
    // A meter told to reboot, or that took part of an image, may be left waiting in its loader.
    if (reboot_first || res.offset > 0)
        text += QLatin1Char(' ') + tr("Расходомер может потребовать повторной загрузки прошивки.");
    zm::prompts().critical(this, tr("Обновление прошивки"), text);
}

zm::FwSendResult ZMDFMDevice::transfer_firmware(const QByteArray& image, bool reboot_first) {
    // No poll, no other write and no second upload may slip between the blocks, and Esc does not cut the
    // image short. A pulled adapter does: its sends fail.
    const LongOperation op(this);
    const bool was_busy = session->is_suspended();
    session->set_suspended(true);
    if (reboot_first)
        send_reboot();
    ui->pb_fw_update->show();
    reset_labels();
    zm::FwSendResult res;
    if (link_up() && !form_closed()) {
        res = zm::send_fw_image_blocks([this](uint8_t* packet, uint8_t len) { return send_raw(packet, len); },
                                       image,
                                       [this](uint32_t size, uint32_t offset) {
                                           ui->pb_fw_update->setMaximum(static_cast<int>(size));
                                           ui->pb_fw_update->setValue(static_cast<int>(offset));
                                           // Paints the bar and hears a pulled adapter; the form's
                                           // controls are disabled, so no click starts anything.
                                           QCoreApplication::processEvents();
                                       });
    } else {
        // The link went during the reboot wait: nothing of the image left.
        res.reason = zm::FwSendError::SendFailed;
    }
    ui->pb_fw_update->hide();
    session->set_suspended(was_busy);
    return res;
}
