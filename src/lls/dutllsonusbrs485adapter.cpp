/*
 * Runs one LLS sensor session over a plain USB-RS485 converter. It loads the port name, speed and
 * sensor id from its settings group, and shows the setup dialog when no port is known or the port
 * fails to open. It then hands a stack-held tcSerialExchanger to a ZMLLSDevice form inside a
 * ZMDeviceHolder and runs the holder. The member `form` is set only while that form exists, and
 * on_serial_data passes received bytes on only while it is set.
 */
#include "lls/dutllsonusbrs485adapter.h"

#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/settings.h"
#include "devices/zmdeviceholder.h"
#include "link/tcserialexchanger.h"
#include "lls/llsprotocol.h"
#include "lls/serialsetupdialog.h"
#include "lls/zmllsdevice.h"

#include <QDebug>
#include <memory>

namespace {
const char* const kGroup = "DUTLLSUSBRS485";
}

DUTLLSOnUSBRS485Adapter::DUTLLSOnUSBRS485Adapter(QObject* parent) : QObject(parent) {}

void DUTLLSOnUSBRS485Adapter::load_settings() {
    const auto ini = zm::open_settings(QString::fromLatin1(kGroup));
    serial_port_name = ini->value("serial_port_name", QString()).toString();
    bool ok = false;
    serial_port_speed = ini->value("serial_port_speed", 0).toInt(&ok);
    // An unreadable or negative speed falls back to 0 rather than being kept.
    if (!ok || serial_port_speed < 0) {
        qCDebug(lcLls) << "Bad serial_port_speed in the INI file, using 0";
        serial_port_speed = 0;
    }
    dut_id = ini->value("dut_id", 0).toInt(&ok);
    if (!ok)
        dut_id = 0;
}

void DUTLLSOnUSBRS485Adapter::save_settings() {
    const auto ini = zm::open_settings(QString::fromLatin1(kGroup));
    ini->setValue("serial_port_name", serial_port_name);
    ini->setValue("serial_port_speed", serial_port_speed);
    ini->setValue("dut_id", dut_id);
}

bool DUTLLSOnUSBRS485Adapter::display_serial_setup_dialog() {
    SerialSetupDialog dlg;
    dlg.init_values(serial_port_name, serial_port_speed, dut_id);
    // On cancel the members keep their loaded values and nothing is saved.
    if (zm::prompts().exec_dialog(&dlg) != QDialog::Accepted) {
        qCDebug(lcLls) << "display_serial_setup_dialog cancelled";
        return false;
    }
    qCDebug(lcLls) << "display_serial_setup_dialog OK";
    serial_port_name = dlg.get_port_name();
    serial_port_speed = dlg.get_port_speed();
    dut_id = dlg.get_dut_id();
    save_settings();
    return true;
}

bool DUTLLSOnUSBRS485Adapter::run(QWidget* parent) {
    load_settings();
    if (serial_port_name.isEmpty())
        display_serial_setup_dialog();
    // Still empty here means the dialog was cancelled, so the run ends before any port is opened.
    if (serial_port_name.isEmpty())
        return false;

    tcSerialExchanger exchanger;
    connect(&exchanger, &tcBaseExchanger::SensorData, this, &DUTLLSOnUSBRS485Adapter::on_serial_data);
    auto holder = std::make_unique<ZMDeviceHolder>(parent);
    holder->setWindowTitle(tr("Конфигурирование ДУТ/LLS"));
    auto new_form = std::make_unique<ZMLLSDevice>();

    exchanger.set_rx_log_text(zm::lls_log_hex);
    exchanger.set_port(serial_port_name, serial_port_speed);
    // Only one retry: the technician may pick another port, but a cancelled dialog retries the
    // same settings once more.
    if (!exchanger.open_port()) {
        display_serial_setup_dialog();
        exchanger.set_port(serial_port_name, serial_port_speed);
        if (!exchanger.open_port()) {
            zm::prompts().warning(
                parent, tr("Конфигурирование ДУТ/LLS"),
                tr("Не удалось открыть порт %1: %2").arg(serial_port_name, exchanger.port_error_text()));
            return false;
        }
    }
    // Set before on_hid_connect so that replies to the form's first requests already reach it.
    form = new_form.get();
    form->set_exchanger(&exchanger);
    form->on_hid_connect();
    holder->set_device(new_form.release());
    holder->run();
    // The form holds a pointer to `exchanger`, so it must go before the exchanger does;
    // `exchanger` is declared before `holder`, which also keeps this order on the early returns.
    holder.reset(); // deletes the form: its modal run is over, or (tests) it was only shown
    form = nullptr;
    exchanger.Disconnect();
    return true;
}

void DUTLLSOnUSBRS485Adapter::on_serial_data(QByteArray data) {
    qCDebug(lcLls).noquote() << "Serial data on slot: " + zm::lls_log_hex(data);
    if (!form)
        return;
    // The length goes to the form as uint8_t, so a burst is cut into pieces of at most MAX_PIECE
    // bytes.
    for (int at = 0; at < data.size(); at += MAX_PIECE) {
        QByteArray piece = data.mid(at, MAX_PIECE);
        form->on_rs485_data_received(reinterpret_cast<uint8_t*>(piece.data()),
                                     static_cast<uint8_t>(piece.size()));
        if (!form)
            return; // the form went while a reply was handled (its holder closed)
    }
}
