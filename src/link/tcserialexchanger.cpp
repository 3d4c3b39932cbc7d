#include "link/tcserialexchanger.h"

#include "common/logcategories.h"
#include "link/adapterpacket.h"

#include <QDebug>
#include <QSerialPort>

namespace {
constexpr int kWriteWaitMs = 30000;
} // namespace

tcSerialExchanger::tcSerialExchanger(QObject* parent)
    : tcBaseExchanger(parent), m_pPort(new QSerialPort(this)) {
    connect(m_pPort, &QSerialPort::readyRead, this, &tcSerialExchanger::on_port_ready_read);
}

tcSerialExchanger::~tcSerialExchanger() {
    Disconnect();
}

void tcSerialExchanger::set_port(QString strName, int iSpeed) {
    m_strPortName = strName;
    m_iSpeed = iSpeed;
}

QString tcSerialExchanger::port_error_text() const {
    return m_pPort->errorString();
}

bool tcSerialExchanger::open_port() {
    Disconnect();
    m_pPort->setPortName(m_strPortName);
    m_pPort->setBaudRate(m_iSpeed, QSerialPort::AllDirections);
    m_pPort->setDataBits(QSerialPort::Data8);
    m_pPort->setParity(QSerialPort::NoParity);
    m_pPort->setStopBits(QSerialPort::OneStop);
    qCDebug(lcLink).noquote() << "Connect to serial port " + m_strPortName +
                                     "; speed: " + QString::number(m_iSpeed);
    m_bOpen = m_pPort->open(QIODevice::ReadWrite);
    if (m_bOpen)
        qCDebug(lcLink).noquote() << "Modbus connect OK";
    else
        qCDebug(lcLink).noquote() << "Modbus connect ERROR: " + m_pPort->errorString();
    return m_bOpen;
}

void tcSerialExchanger::Disconnect() {
    if (m_pPort->isOpen())
        m_pPort->close();
    m_bOpen = false;
}

int tcSerialExchanger::SendRaw(uint8_t, uint8_t* data, uint8_t) {
    if (!data)
        return 0;
    const uint8_t type = data[0];
    // A bus request keeps its length and data where received bus data does; the decoder also keeps a
    // length byte that claims more than the packet holds from reading past it.
    const zm::BusData bus = zm::decode_bus_data(data);
    const uint8_t claimed = bus.claimed;
    qCDebug(lcLink).noquote() << "Send serial exchanger data. len: " + QString::number(claimed) +
                                     " type: " + QString::number(type);
    if (type != zm::PKT_RS485_TX && type != zm::PKT_RS232_TX) {
        qCDebug(lcLink).noquote() << "Serial exchanger type: " + QString::number(type) + " not supported";
        return 0;
    }
    const int n = bus.len;
    if (!m_bOpen) {
        qCDebug(lcLink).noquote() << "Serial port is not open";
        return 0;
    }
    if (n == 0)
        return 1;
    m_bSending = true;
    const bool ok = m_pPort->write(reinterpret_cast<const char*>(bus.data), n) == n &&
                    m_pPort->waitForBytesWritten(kWriteWaitMs);
    m_bSending = false;
    return ok ? 1 : 0;
}

void tcSerialExchanger::queue_read() {
    if (m_bReadQueued)
        return;
    m_bReadQueued = true;
    QMetaObject::invokeMethod(this, &tcSerialExchanger::on_port_ready_read, Qt::QueuedConnection);
}

void tcSerialExchanger::on_port_ready_read() {
    if (m_bSending) {
        // The bytes stay buffered in the port; readyRead will not fire again for them, so come back
        // from the event loop once the send is over.
        queue_read();
        return;
    }
    m_bReadQueued = false;
    if (!m_pPort->isOpen())
        return;
    const QByteArray bytes = m_pPort->readAll();
    if (bytes.isEmpty())
        return;
    qCDebug(lcLink).noquote() << "Got serial reply " + QString::number(bytes.size()) + " bytes " +
                                     rx_log_text(bytes);
    emit SensorData(bytes);
    // While a receiver of readyRead is still running, the port takes in new bytes without signalling
    // them (a request sent from the reply handler waits for its write; a message box runs its event
    // loop): fetch them from the event loop, or they would wait for the next burst.
    if (m_pPort->isOpen() && m_pPort->bytesAvailable() > 0)
        queue_read();
}
