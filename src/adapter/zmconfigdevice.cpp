/*
 * Fills three combo boxes with the speeds the adapter can take. apply_value enables each box only
 * when the session's read chain delivers its value and marks it in boxes_read, so Save is offered
 * only after all three were read. A save runs the session's chain, which asks value_for_saving for
 * each parameter as its turn comes, so the values written are the selections at that moment. The
 * firmware update checks the file, suspends the session's ticks, lends the HID port to the loader,
 * journals the outcome and then disconnects the link.
 */
#include "adapter/zmconfigdevice.h"

#include "common/applog.h"
#include "common/clock.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "firmware/t_fw_file.h"
#include "firmware/t_hid_fw_loader.h"
#include "journal/devicejournaltaps.h"
#include "link/tchidexchanger.h"
#include "ui_zmconfigdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>

namespace {
// Both serial boxes list these six rates with the rate itself as item data, so the selected item's
// data is the value written to the adapter.
const uint32_t kPortSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};
// The CAN box holds indexes 1..5 at rows 0..4 with the index as data; select_can_speed relies on
// row = index - 1.
constexpr int kCanSpeedItems = 5; // indexes 1..5
// One bit per box, ORed into boxes_read by apply_value; all three together make 7.
constexpr unsigned kCanBoxRead = 1, kRs232BoxRead = 2, kRs485BoxRead = 4;
constexpr unsigned kAllBoxesRead = kCanBoxRead | kRs232BoxRead | kRs485BoxRead;
} // namespace

ZMConfigDevice::ZMConfigDevice(QWidget* parent)
    : ZMBaseDevice(parent), session(new AdapterConfigSession(this)),
      ui(std::make_unique<Ui::ZMConfigDeviceForm>()) {
    ui->setupUi(this);
    attach_session(session);
    session->set_save_value([this](int id) { return value_for_saving(id); });
    connect(session, &AdapterConfigSession::value_read, this, &ZMConfigDevice::apply_value);
    new AdapterJournalTap(session); // what the adapter takes goes to the service journal
    // When a read chain finishes, Save is enabled only if every box got a value; otherwise it
    // stays off.
    connect(session, &AdapterConfigSession::read_finished, this,
            [this] { ui->btn_save->setEnabled(all_boxes_read()); });
    connect(session, &AdapterConfigSession::save_finished, this, [this] {
        zm::StringToLog(tr("Данные сохранены"));
        ui->lbl_status->setText(tr("Данные сохранены"));
    });
    connect(session, &AdapterConfigSession::chain_stalled, this, &ZMConfigDevice::show_stall);
    connect(session, &AdapterConfigSession::stall_cleared, ui->lbl_status, &QLabel::clear);
    for (QComboBox* box : {ui->cb_rs485_speed, ui->cb_rs232_speed})
        for (uint32_t speed : kPortSpeeds)
            box->addItem(QString::number(speed), speed);
    for (uint32_t index = 1; index <= kCanSpeedItems; ++index)
        ui->cb_can_speed->addItem(zm::can_speed_text(static_cast<uint8_t>(index)), index);
    // The boxes and Save start disabled, so nothing can be changed or saved before the adapter has
    // answered.
    for (QWidget* w : {static_cast<QWidget*>(ui->cb_can_speed), static_cast<QWidget*>(ui->cb_rs485_speed),
                       static_cast<QWidget*>(ui->cb_rs232_speed), static_cast<QWidget*>(ui->btn_save)})
        w->setEnabled(false);
    ui->pb_update_fw->hide();
    ui->lbl_update_fw->hide();
}

ZMConfigDevice::~ZMConfigDevice() = default;

std::optional<uint32_t> ZMConfigDevice::value_for_saving(int id) const {
    const QComboBox* box = nullptr;
    switch (id) {
    case AdapterConfigSession::PARAM_CAN_SPEED:
        box = ui->cb_can_speed;
        break;
    case AdapterConfigSession::PARAM_RS232_SPEED:
        box = ui->cb_rs232_speed;
        break;
    case AdapterConfigSession::PARAM_RS485_SPEED:
        box = ui->cb_rs485_speed;
        break;
    default:
        return std::nullopt;
    }
    bool ok = false;
    // With no item selected, currentData is an invalid QVariant and the conversion fails; then
    // nothing is returned and the session reads the parameter instead of writing it.
    const uint32_t value = box->currentData().toUInt(&ok);
    return ok ? std::optional<uint32_t>(value) : std::nullopt;
}

void ZMConfigDevice::show_stall(int param, bool saving) {
    // Given up: what was read stays on screen, and the technician is told why the rest is missing.
    const QString text =
        saving ? tr("Адаптер не ответил на запрос параметра %1. Сохранение не завершено.").arg(param)
               : tr("Адаптер не ответил на запрос параметра %1. Показаны прочитанные значения, "
                    "сохранение недоступно.")
                     .arg(param);
    ui->lbl_status->setText(text);
    zm::StringToLog(text);
}

void ZMConfigDevice::on_config_param_value(zm::t_device_config_param_value* config_data) {
    if (config_data)
        session->on_config_value(*config_data);
}

bool ZMConfigDevice::all_boxes_read() const {
    return boxes_read == kAllBoxesRead;
}

void ZMConfigDevice::apply_value(int id, uint32_t value) {
    switch (id) {
    case AdapterConfigSession::PARAM_CAN_SPEED:
        ui->cb_can_speed->setEnabled(true);
        select_can_speed(value);
        boxes_read |= kCanBoxRead;
        break;
    case AdapterConfigSession::PARAM_RS232_SPEED:
        ui->cb_rs232_speed->setEnabled(true);
        select_speed(ui->cb_rs232_speed, value);
        boxes_read |= kRs232BoxRead;
        break;
    case AdapterConfigSession::PARAM_RS485_SPEED:
        ui->cb_rs485_speed->setEnabled(true);
        select_speed(ui->cb_rs485_speed, value);
        boxes_read |= kRs485BoxRead;
        break;
    default:
        qCDebug(lcAdapter).noquote() << "Skipping param idx: " + QString::number(id);
        break;
    }
}

void ZMConfigDevice::select_speed(QComboBox* box, uint32_t speed) {
    // A rate the list lacks is shown as 19200 instead, so a later save writes 19200, not the
    // adapter's value.
    int index = box->findData(speed);
    if (index < 0) {
        qCDebug(lcAdapter).noquote()
            << QStringLiteral("Unknown speed %1 shown as %2").arg(speed).arg(UNKNOWN_SPEED_SHOWN);
        index = box->findData(UNKNOWN_SPEED_SHOWN);
    }
    box->setCurrentIndex(index);
}

void ZMConfigDevice::select_can_speed(uint32_t index) {
    QComboBox* box = ui->cb_can_speed;
    // An index the list does not know gets an item of its own holding the adapter's value, so that a
    // save writes back what the adapter had unless the technician picks a listed speed.
    while (box->count() > kCanSpeedItems)
        box->removeItem(box->count() - 1);
    if (index >= 1 && index <= kCanSpeedItems) {
        box->setCurrentIndex(static_cast<int>(index) - 1);
        return;
    }
    qCDebug(lcAdapter).noquote() << "Unknown CAN speed index: " + QString::number(index);
    box->addItem(QStringLiteral("? (%1)").arg(index), index);
    box->setCurrentIndex(box->count() - 1);
}

void ZMConfigDevice::on_btn_save_clicked() {
    qCDebug(lcAdapter) << "BTN save pressed";
    // Save is disabled in this state; the check also covers the slot being called directly.
    if (!all_boxes_read()) {
        qCDebug(lcAdapter) << "Save refused: not every setting was read from the adapter";
        return;
    }
    // Only a Yes saves: a box closed under the form (its holder gone) has no button pressed.
    if (zm::prompts().question(this, tr("Сохранение данных"), tr("Сохранить данные?"),
                               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    session->start_save();
}

void ZMConfigDevice::on_btn_fw_update_clicked() {
    // fw_busy refuses a new update while one runs, since the progress callback processes events
    // during the transfer.
    if (fw_busy)
        return;
    const QString file = zm::prompts().get_open_file_name(this, tr("Открыть файл"), QString(),
                                                          QStringLiteral("bin files (*.bin)"));
    if (file.isEmpty())
        return; // the dialog was cancelled
    QByteArray image;
    // problem fills image and returns an empty string for a usable file; any other text is shown
    // as it is, and nothing is sent.
    const QString problem = t_fw_file::problem(file, &image);
    if (!problem.isEmpty()) {
        zm::prompts().warning(this, tr("Обновление прошивки"), problem);
        return;
    }
    zm::StringToLog("fw load OK. Size: " + QString::number(image.size()));
    const bool updated = run_fw_update(image);
    // The journal gets the outcome of failures too, including an update that could not start.
    AdapterJournalTap::of(session)->firmware_done(file, image, updated);
    if (updated)
        zm::prompts().information(this, tr("Обновление прошивки"), tr("Обновление прошивки завершено"));
    else
        zm::prompts().critical(
            this, tr("Обновление прошивки"),
            tr("Обновление прошивки адаптера не выполнено. Подробности в журнале debug.log."));
    // The worker was stopped for the transfer and the adapter restarts after it: the link is closed, the
    // main window closes this form and connects again.
    if (m_exchanger)
        m_exchanger->Disconnect();
}

bool ZMConfigDevice::run_fw_update(const QByteArray& image) {
    auto* ex = qobject_cast<tcHIDExchanger*>(m_exchanger);
    // Without a HID exchanger or with the link down, nothing is suspended or changed on the form,
    // and the update counts as failed.
    if (!ex || !link_up()) {
        qCDebug(lcAdapter) << "hid NOT connected";
        return false;
    }
    fw_busy = true;
    session->set_suspended(true);
    // Save's state is remembered so it comes back as it was; both buttons stay off during the
    // transfer.
    const bool save_enabled = ui->btn_save->isEnabled();
    ui->btn_save->setEnabled(false);
    ui->btn_fw_update->setEnabled(false);
    // The range starts from the image size; the loader's callback then replaces the maximum with
    // its own total.
    ui->pb_update_fw->setRange(0, image.size());
    ui->pb_update_fw->setValue(0);
    ui->pb_update_fw->show();
    ui->lbl_update_fw->show();

    // result stays -1 unless the loader runs; success needs both the lend and a loader result of
    // 0.
    int result = -1;
    const bool lent = ex->lendPort([&](zm::HidPort* port) {
        t_hid_fw_loader loader(port, [this](uint32_t total, uint32_t done) {
            ui->pb_update_fw->setMaximum(static_cast<int>(total));
            ui->pb_update_fw->setValue(static_cast<int>(done));
            // Paint the bar, but take no clicks: nothing may start or close while the port is lent.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        result = loader.load(reinterpret_cast<const uint8_t*>(image.constData()),
                             static_cast<uint32_t>(image.size()));
    });

    // These steps run whether the load succeeded or not; the progress bar and its label stay
    // visible afterwards.
    fw_busy = false;
    session->set_suspended(false);
    ui->btn_fw_update->setEnabled(true);
    ui->btn_save->setEnabled(save_enabled);
    return lent && result == 0;
}
