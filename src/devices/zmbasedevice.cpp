/*
 * Gives each device form one send path and one receive path. Every send method goes through
 * m_sender, whose function is this form's send_raw, and an attached session is given the same
 * function. Closing the form or losing the link therefore stops every sender at one check.
 * Received RS-485 and RS-232 bytes and idle ticks go to the attached session; the other packet
 * hooks are empty defaults for forms to override. LongOperation disables the form's input controls
 * while it lives and is counted, so that the holder can refuse to close.
 */
#include "devices/zmbasedevice.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "devices/zmsession.h"
#include "link/tcbaseexchanger.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>

ZMBaseDevice::ZMBaseDevice(QWidget* parent)
    : QWidget(parent), m_sender([this](uint8_t* packet, uint8_t len) { return send_raw(packet, len); }) {
    qCDebug(lcApp) << "ZMBAse device...";
    connect(&idle_timer, &QTimer::timeout, this, &ZMBaseDevice::on_idle_inner);
    // Ticks start with the form and run every REPLY_LIMIT_MS until close_form stops the timer.
    idle_timer.start(REPLY_LIMIT_MS);
}

ZMBaseDevice::~ZMBaseDevice() = default;

void ZMBaseDevice::close_form() {
    // The guard makes repeated calls harmless: on_form_closed runs once.
    if (m_form_closed)
        return;
    m_form_closed = true;
    idle_timer.stop();
    on_form_closed();
}

ZMBaseDevice::LongOperation::LongOperation(ZMBaseDevice* f) : form(f) {
    // Only controls enabled now are disabled and remembered. A nested operation finds them already
    // off and records none, so only the outer one enables them again.
    ++form->m_long_operations;
    const QList<QWidget*> widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w);
        if (control && w->isEnabled()) {
            w->setEnabled(false);
            // QPointer lets the destructor skip widgets deleted in the meantime.
            disabled.emplace_back(w);
        }
    }
}

ZMBaseDevice::LongOperation::~LongOperation() {
    // form is null when the form was deleted before the operation ended.
    if (!form)
        return;
    --form->m_long_operations;
    // A closed form stays as it is: nothing on it may start again.
    if (form->form_closed())
        return;
    for (const QPointer<QWidget>& w : disabled) {
        if (w)
            w->setEnabled(true);
    }
}

bool ZMBaseDevice::send_raw(uint8_t* packet, uint8_t len) {
    if (m_form_closed) {
        qCDebug(lcApp) << "Form closed: packet not sent";
        return false;
    }
    // A positive result from SendRaw counts as sent.
    if (m_link_up && m_exchanger) {
        // The transport's refusal counts: a firmware transfer must not be reported done when its packets
        // never left.
        return m_exchanger->SendRaw(zm::HID_REPORT_PACKET, packet, len) > 0;
    }
    if (!m_link_up)
        qCDebug(lcApp) << "hid NOT connected";
    if (!m_exchanger)
        qCDebug(lcApp) << "Exchanger NOT connected";
    return false;
}

bool ZMBaseDevice::send_packet(uint8_t packet_type, const uint8_t* data, uint8_t len) {
    return m_sender.send_packet(packet_type, data, len);
}

bool ZMBaseDevice::send_rs485(const uint8_t* data, uint8_t len) {
    return m_sender.send_rs485(data, len);
}

bool ZMBaseDevice::send_rs232(const uint8_t* data, uint8_t len) {
    return m_sender.send_rs232(data, len);
}

bool ZMBaseDevice::send_ble_frame(const uint8_t* data, uint8_t len) {
    return m_sender.send_ble_frame(data, len);
}

bool ZMBaseDevice::send_can_frames(const zm::t_can_frame* frames, uint8_t param, uint8_t count) {
    return m_sender.send_can_frames(frames, param, count);
}

void ZMBaseDevice::attach_session(ZMSession* session) {
    m_session = session;
    if (session)
        session->set_sender([this](uint8_t* packet, uint8_t len) { return send_raw(packet, len); });
}

void ZMBaseDevice::touch_activity() {
    last_activity = zm::now_ms();
}

bool ZMBaseDevice::activity_elapsed(uint32_t seconds) {
    const qint64 now = zm::now_ms();
    // The window restarts on each true result. With seconds 10 and last_activity at 0, a call at
    // 10 001 ms returns true and sets last_activity to 10 001; a call at 15 000 returns false.
    // Exactly 10 000 ms is not enough.
    if (now - last_activity > static_cast<qint64>(seconds) * 1000) {
        last_activity = now;
        return true;
    }
    return false;
}

void ZMBaseDevice::on_can_data_received(zm::t_device_can_data*) {}
void ZMBaseDevice::on_config_param_value(zm::t_device_config_param_value*) {}
void ZMBaseDevice::on_ble_data_received(zm::t_ble_cfg_data_struct*) {}
void ZMBaseDevice::on_lls_data_received(t_lls_data_read_reply*, uint8_t) {}
void ZMBaseDevice::on_hid_connect() {
    // send_raw checks this flag, so sends fail from the disconnect until the next connect.
    m_link_up = true;
}
void ZMBaseDevice::on_hid_disconnect() {
    m_link_up = false;
}

// Every receive path runs on the GUI thread (adapter packets arrive as queued signals, the serial link
// has no worker), so the sessions need no lock.
void ZMBaseDevice::on_rs485_data_received(uint8_t* data, uint8_t len) {
    // With no session attached, the bytes are dropped here.
    if (m_session)
        m_session->on_rs485_data(data, len);
}

void ZMBaseDevice::on_rs232_data_received(uint8_t* data, uint8_t len) {
    if (m_session)
        m_session->on_rs232_data(data, len);
}

void ZMBaseDevice::on_idle_inner() {
    // The form's own tick runs before the session's.
    on_idle_tick();
    if (m_session)
        m_session->tick();
}
