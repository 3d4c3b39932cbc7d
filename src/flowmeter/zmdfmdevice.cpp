#include "flowmeter/zmdfmdevice.h"

#include "common/clock.h"
#include "common/prompts.h"
#include "firmware/fwsender.h"
#include "firmware/t_fw_file.h"
#include "ui_zmdfmdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QInputDialog>
#include <algorithm>

namespace {
// Registers of a reply, bounded by what really arrived: a short or exception reply has fewer.
class Regs {
  public:
    Regs(const uint8_t* bytes, int count) : bytes(bytes), count(count) {}
    bool has(int i, int n = 1) const { return (i + n) * 2 <= count; }
    uint16_t u16(int i) const { return static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]); }
    // Two registers, the low word first.
    uint32_t u32(int i) const {
        return static_cast<uint32_t>(u16(i)) | (static_cast<uint32_t>(u16(i + 1)) << 16);
    }

  private:
    const uint8_t* bytes;
    int count;
};
} // namespace

ZMDFMDevice::ZMDFMDevice(QWidget* parent) : ZMModbusBaseDevice(parent), ui(new Ui::ZMDFMDeviceForm) {
    ui->setupUi(this);
    modbus_mode = true;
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

uint16_t ZMDFMDevice::ppl_register_value(double ppl) {
    // The dialog rounds its limit to its one decimal, so 655.4 can be entered; its hundredths would not
    // fit the register and would wrap to a tiny value. Kept within the range the register holds.
    const double bounded = std::clamp(ppl, 0.0, PPL_MAX);
    const float hundredths = static_cast<float>(bounded) * 100.0f;
    return static_cast<uint16_t>(static_cast<uint32_t>(hundredths) & 0xFFFF);
}

void ZMDFMDevice::on_idle_tick() {
    if (busy)
        return;
    if (activity_period_elapsed())
        reset_labels();
    uint16_t start = 0;
    switch (poll_step) {
    case 0:
        start = BLOCK_DATA;
        poll_step = 1;
        break;
    case 1:
        start = BLOCK_SETTINGS;
        poll_step = 2;
        break;
    case 2:
        start = BLOCK_ADC;
        poll_step = 0;
        break;
    default:
        poll_step = 0;
        return;
    }
    if (!send_modbus_read_request(UNIT, t_modbus_codec::FN_READ_INPUT_REGISTERS, start, BLOCK_REGS))
        qDebug().noquote() << "Modbus request error";
}

void ZMDFMDevice::on_modbus_data(uint16_t start_reg, uint16_t* reg_data, uint8_t reg_cnt) {
    touch_activity();
    const auto* bytes = reinterpret_cast<const uint8_t*>(reg_data);
    switch (start_reg) {
    case BLOCK_DATA:
        show_data_block(bytes, reg_cnt);
        break;
    case BLOCK_SETTINGS:
        show_settings_block(bytes, reg_cnt);
        break;
    case BLOCK_ADC:
        show_adc_block(bytes, reg_cnt);
        break;
    default:
        break;
    }
}

void ZMDFMDevice::show_data_block(const uint8_t* bytes, int count) {
    const Regs r(bytes, count);
    auto integer = [&](QLabel* l, int i) {
        if (r.has(i, 2))
            l->setText(QString::number(r.u32(i)));
    };
    integer(ui->lbl_current_data, 0);
    integer(ui->lbl_reverse_counter, 2);
    integer(ui->lbl_counter_1, 4);
    integer(ui->lbl_counter_2, 6);
    integer(ui->lbl_counter_3, 8);
    if (r.has(10, 2))
        ui->lbl_current_data_ltr->setText(scaled_text(r.u32(10), 1000.0f));
    // Offset 11 (also the litres' high word) is what the meter's users have always been shown here.
    if (r.has(11))
        ui->lbl_tmp_ext->setText(scaled_text(r.u16(11), 100.0f));
    if (r.has(13))
        ui->lbl_tmp_int->setText(scaled_text(r.u16(13), 100.0f));
    if (r.has(14, 2))
        ui->lbl_momentary_counter->setText(scaled_text(r.u32(14), 1000.0f));
}

void ZMDFMDevice::show_settings_block(const uint8_t* bytes, int count) {
    const Regs r(bytes, count);
    if (r.has(0))
        ui->lbl_netaddress->setText(QString::number(r.u16(0)));
    if (r.has(3)) {
        const uint16_t v = r.u16(3);
        ui->lbl_fw_version->setText(QStringLiteral("%1.%2").arg(v & 0xFF).arg(v >> 8));
    }
    if (r.has(4))
        ui->lbl_ppl_value->setText(scaled_text(r.u16(4), 100.0f));
}

void ZMDFMDevice::show_adc_block(const uint8_t* bytes, int count) {
    const Regs r(bytes, count);
    QLabel* labels[] = {ui->lbl_adc_values1, ui->lbl_adc_values2, ui->lbl_adc_values3};
    for (int ch = 0; ch < 3; ++ch) {
        const int i = 2 * ch;
        if (!r.has(i, 2))
            continue;
        const int first = r.u16(i);
        const int second = r.u16(i + 1);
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
    const bool sent = send_modbus_write_request(UNIT, t_modbus_codec::FN_WRITE_SINGLE_REGISTER,
                                                REG_NETADDRESS, static_cast<uint16_t>(address));
    qDebug().noquote() << (sent ? "Modbus address set OK" : "Modbus address set ERROR");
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
    dlg.setDoubleRange(0.0, PPL_MAX);
    dlg.setDoubleValue(initial);
    // Cancel means no write: a default of 200 must not replace the meter's calibration unasked.
    if (zm::prompts().exec_dialog(&dlg) != QDialog::Accepted)
        return;
    const uint16_t value = ppl_register_value(dlg.doubleValue());
    if (form_closed())
        return; // closed while the box was open
    qDebug().noquote() << "Setting PLL value: " + QString::number(value);
    const bool sent =
        send_modbus_write_request(UNIT, t_modbus_codec::FN_WRITE_SINGLE_REGISTER, REG_PPL, value);
    qDebug().noquote() << (sent ? "PLL set OK" : "PLL set ERROR");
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
    const bool sent =
        send_modbus_write_request(UNIT, t_modbus_codec::FN_WRITE_SINGLE_REGISTER, REG_REBOOT, REBOOT_CMD);
    qDebug().noquote() << (sent ? "Reboot CMD send OK" : "Reboot CMD send error");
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
    qDebug().noquote() << "fw load OK. Size: " + QString::number(image.size());
    // Before the meter is told to reboot into its loader: an image it cannot take must leave it running.
    const zm::FwSendResult check = zm::check_fw_sendable(image);
    if (!check.ok) {
        zm::prompts().critical(this, tr("Обновление прошивки"),
                               tr("Обновление прошивки не выполнено: %1").arg(zm::fw_send_error_text(check)));
        return;
    }
    const zm::FwSendResult res = transfer_firmware(image, reboot_first);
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
    const bool was_busy = busy;
    busy = true;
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
    busy = was_busy;
    return res;
}
