#include "devices/zmdeviceholder.h"

#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/windowsize.h"
#include "devices/zmbasedevice.h"
#include "devices/zmsession.h"
#include "link/adapterpacket.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>

ZMDeviceHolder::ZMDeviceHolder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZMDeviceHolder"));
    resize(1070, 520);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    zm_device_layout = new QHBoxLayout();
    zm_device_layout->setObjectName(QStringLiteral("zm_device_layout"));
    horizontalLayout->addLayout(zm_device_layout);
    setWindowTitle(QStringLiteral("Dialog"));
    connect(this, &QDialog::finished, this, &ZMDeviceHolder::on_finished);
}

ZMDeviceHolder::~ZMDeviceHolder() {
    delete m_device;
}

void ZMDeviceHolder::set_device(ZMBaseDevice* form) {
    m_device = form;
    zm_device_layout->addWidget(form);
    setGeometry(form->geometry());
    zm::restore_size(this, size_key());
    if (QWidget* p = parentWidget()) {
        const QRect pr = p->geometry();
        int x = (pr.left() + pr.right()) / 2 - width() / 2;
        int y = (pr.top() + pr.bottom()) / 2 - height() / 2;
        // A form larger than a main window near the screen's edge would start off-screen: keep it on.
        if (QScreen* screen = p->screen()) {
            const QRect avail = screen->availableGeometry();
            x = qMax(avail.left(), qMin(x, avail.right() + 1 - width()));
            y = qMax(avail.top(), qMin(y, avail.bottom() + 1 - height()));
        }
        move(x, y);
    }
}

QString ZMDeviceHolder::size_key() const {
    return QString::fromLatin1(m_device->metaObject()->className());
}

bool ZMDeviceHolder::run() {
    QPointer<ZMDeviceHolder> self(this);
    m_in_run = true;
    zm::prompts().exec_dialog(this);
    if (!self)
        return false; // its parent went meanwhile and took it along
    m_in_run = false;
    return m_closed;
}

void ZMDeviceHolder::on_finished() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_device)
        zm::save_size(this, size_key());
    if (m_device)
        m_device->close_form();
    // Boxes still open answer "cancelled"; the form's code behind them then finds itself closed.
    const QList<QDialog*> dialogs = findChildren<QDialog*>();
    for (const QPointer<QDialog> d : dialogs) {
        if (d && d->isVisible())
            d->reject();
    }
    // Inside run() the caller deletes the holder once the modal run is over; a holder that was only
    // shown goes on the next return to the event loop.
    if (!m_in_run)
        deleteLater();
}

void ZMDeviceHolder::reject() {
    if (m_device && !m_closed && m_device->long_operation_running()) {
        qCDebug(lcApp) << "Form busy with an operation that cannot be cut short: close refused";
        return;
    }
    QDialog::reject();
}

void ZMDeviceHolder::on_hid_connect() {
    if (m_device)
        m_device->on_hid_connect();
}

void ZMDeviceHolder::on_hid_disconnect() {
    if (m_device)
        m_device->on_hid_disconnect();
    // Not close(): a form in the middle of a transfer refuses the user's close, not the link's.
    if (!m_closed)
        done(QDialog::Rejected);
}

void ZMDeviceHolder::dispatch_packet(uint8_t* packet) {
    if (!m_device || m_closed)
        return;
    // A form that shows a conversation has it take the packets; the form hears from it by its signals.
    ZMSession* session = m_device->session();
    switch (packet[0]) {
    case zm::PKT_CAN_RX: {
        zm::t_device_can_data can = zm::decode_can_data(packet);
        if (can.claimed > can.count)
            qCDebug(lcApp) << "CAN frame count" << can.claimed << "clamped to" << can.count;
        if (session)
            session->on_can_data(can);
        else
            m_device->on_can_data_received(&can);
        break;
    }
    case zm::PKT_RS232_RX:
    case zm::PKT_RS485_RX: {
        const zm::BusData bus = zm::decode_bus_data(packet);
        if (bus.clamped)
            qCDebug(lcApp) << "Bus data len" << bus.claimed << "clamped to" << bus.len;
        uint8_t* data = packet + 5;
        const bool rs485 = packet[0] == zm::PKT_RS485_RX;
        if (session && rs485)
            session->on_rs485_data(data, bus.len);
        else if (session)
            session->on_rs232_data(data, bus.len);
        else if (rs485)
            m_device->on_rs485_data_received(data, bus.len);
        else
            m_device->on_rs232_data_received(data, bus.len);
        break;
    }
    case zm::PKT_CONFIG_VALUE: {
        zm::t_device_config_param_value v = zm::decode_config_value(packet);
        if (session)
            session->on_config_value(v);
        else
            m_device->on_config_param_value(&v);
        break;
    }
    case zm::PKT_BLE_RX: {
        zm::t_ble_cfg_data_struct b = zm::decode_ble_cfg(packet);
        if (session)
            session->on_ble_data(b);
        else
            m_device->on_ble_data_received(&b);
        break;
    }
    default:
        qCDebug(lcApp).noquote() << "Got unsupported packet_type: " + QString::number(packet[0]);
        break;
    }
}
