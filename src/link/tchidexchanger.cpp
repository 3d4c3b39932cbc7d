#include "link/tchidexchanger.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "link/adapterpacket.h"

#include <QDebug>
#include <cstring>

using zm::HID_REPORT_SIZE;

namespace {
constexpr int kMinReadMs = 500;
// Longer than the longest read the worker can be in (a command's reply time-out).
constexpr int kLendStopWaitMs = 3000;
} // namespace

tcHIDExchanger::tcHIDExchanger(std::unique_ptr<zm::HidPort> port, QObject* parent)
    : tcBaseExchanger(parent), m_port(std::move(port)) {}

tcHIDExchanger::~tcHIDExchanger() {
    stop_worker(3000);
    QMutexLocker lock(&m_portMutex);
    m_port->close();
}

void tcHIDExchanger::Connect() {
    zm::HidPort::OpenResult res;
    {
        QMutexLocker lock(&m_portMutex);
        if (m_bReading || m_bLent) {
            // A worker from the previous link is still inside its read, or the port is lent: opening
            // now would close the handle under its user. The caller retries on its next tick.
            res = zm::HidPort::OpenResult::Failed;
        } else {
            m_bClosePending = false;
            res = m_port->open(zm::ADAPTER_VID, zm::ADAPTER_PID);
        }
    }
    m_lastOpen = res;
    m_bLinkOpen = res == zm::HidPort::OpenResult::Ok;
    emit ConnectResult(m_bLinkOpen);
}

void tcHIDExchanger::Disconnect() {
    closeSequence();
    closeDevice();
}

void tcHIDExchanger::closeDevice() {
    {
        QMutexLocker lock(&m_portMutex);
        if (m_bReading || m_bLent) {
            m_bClosePending = true;
            return; // the reader or the borrower closes it and reports DisconnectResult when done
        }
        m_port->close();
    }
    emit DisconnectResult();
}

void tcHIDExchanger::workerKilled() {
    QMutexLocker lock(&m_portMutex);
    m_bReading = false;
    m_bClosePending = false;
    m_port->close();
}

bool tcHIDExchanger::lendPort(const std::function<void(zm::HidPort*)>& use) {
    if (QThread::currentThread() == this) {
        qCWarning(lcLink) << "HID port cannot be lent from the worker thread";
        return false;
    }
    stop_worker(kLendStopWaitMs);
    {
        QMutexLocker lock(&m_portMutex);
        if (m_bLent || !m_bLinkOpen || !m_port->is_open() || m_bClosePending) {
            qCDebug(lcLink) << "HID port not lent: the link is not open";
            return false;
        }
        m_bLent = true;
    }
    use(m_port.get());
    bool closeNow;
    {
        QMutexLocker lock(&m_portMutex);
        m_bLent = false;
        closeNow = m_bClosePending;
        if (closeNow) {
            m_port->close();
            m_bClosePending = false;
        }
    }
    if (closeNow)
        emit DisconnectResult();
    return true;
}

bool tcHIDExchanger::isPortLent() const {
    QMutexLocker lock(&m_portMutex);
    return m_bLent;
}

bool tcHIDExchanger::replacePort(std::unique_ptr<zm::HidPort> port) {
    if (!port || m_bLinkOpen)
        return false;
    stop_worker(kLendStopWaitMs);
    QMutexLocker lock(&m_portMutex);
    if (m_bReading || m_bLent || m_bLinkOpen)
        return false;
    m_port->close();
    m_port = std::move(port);
    return true;
}

int tcHIDExchanger::writeReport(const uint8_t* report) {
    QMutexLocker lock(&m_portMutex);
    // A lent port carries the borrower's reports only.
    if (!m_port->is_open() || m_bClosePending || m_bLent)
        return -1;
    m_lastSend = zm::now_ms();
    const int n = m_port->write(report, HID_REPORT_SIZE);
    // A reader sleeping through a stream wakes for the reply.
    m_wake.wakeAll();
    return n;
}

void tcHIDExchanger::deliverPacket(QByteArray packet) {
    const qint64 now = zm::now_ms();
    const bool awaited = replyAwaited(now);
    if (m_held.isEmpty() && (awaited || now - m_lastDelivery >= HOLD_MS)) {
        m_lastDelivery = now;
        emit SensorData(packet);
        return;
    }
    if (m_held.isEmpty())
        m_heldSince = now;
    m_held.append(std::move(packet));
    if (awaited || m_held.size() >= HELD_MAX || now - m_heldSince >= 2 * HOLD_MS)
        deliverHeld();
}

void tcHIDExchanger::deliverHeld() {
    if (m_held.isEmpty())
        return;
    m_lastDelivery = zm::now_ms();
    // Emitted one by one, back to back: the GUI thread takes them all in one wake-up.
    const QVector<QByteArray> held = std::move(m_held);
    m_held.clear();
    for (const QByteArray& p : held)
        emit SensorData(p);
}

int tcHIDExchanger::holdRemainingMs() const {
    if (m_held.isEmpty())
        return -1;
    return static_cast<int>(qBound<qint64>(0, m_heldSince + HOLD_MS - zm::now_ms(), HOLD_MS));
}

void tcHIDExchanger::SendCommand(QString strCommand, int iTimeout) {
    armCommand(strCommand, iTimeout);
    sendCurrentCommand();
}

void tcHIDExchanger::innerSendCommand(QString strCommand) {
    bool too_long = false;
    const auto report = zm::build_text_report(strCommand, &too_long);
    if (too_long)
        qCDebug(lcLink).noquote() << "Long command" << strCommand;
    if (writeReport(report.data()) == -1 && !m_bClosing)
        Disconnect();
}

int tcHIDExchanger::SendRaw(uint8_t packet_type, uint8_t* data, uint8_t) {
    uint8_t report[HID_REPORT_SIZE];
    report[0] = packet_type;
    std::memcpy(report + 1, data, zm::PACKET_SIZE);
    return writeReport(report);
}

QString tcHIDExchanger::readIncoming() {
    uint8_t buf[HID_REPORT_SIZE] = {};
    {
        QMutexLocker lock(&m_portMutex);
        if (!m_port->is_open() || m_bClosePending || m_bLent) {
            lock.unlock();
            deliverHeld();
            return QString();
        }
        m_bReading = true;
    }
    int timeout = static_cast<int>(qMax<qint64>(kMinReadMs, msUntilDeadline()));
    const int held_left = holdRemainingMs();
    if (held_left > 0 && m_port->buffers_reports() && !replyAwaited(zm::now_ms())) {
        // Streaming: the reports wait in the port's buffer while the reader sleeps (a send or a stop wakes
        // it), then are taken without waiting.
        QMutexLocker lock(&m_wakeMutex);
        if (!m_bStop)
            m_wake.wait(&m_wakeMutex, static_cast<unsigned long>(held_left));
        timeout = 0;
    } else if (held_left >= 0) {
        timeout = qMin(timeout, held_left);
    }
    const int n = m_port->read(buf, sizeof(buf), timeout);
    bool closeNow;
    {
        QMutexLocker lock(&m_portMutex);
        m_bReading = false;
        closeNow = m_bClosePending;
        if (closeNow) {
            m_port->close();
            m_bClosePending = false;
        }
    }
    if (closeNow) {
        deliverHeld();
        emit DisconnectResult();
        return QString();
    }
    if (n < 0) {
        deliverHeld();
        Disconnect();
        return QString();
    }
    if (n == 0)
        return QString(); // the pass found nothing: it hands on what is held
    m_bGotReport = true;
    switch (buf[0]) {
    case zm::HID_REPORT_DEBUG:
        qCDebug(lcLink).noquote() << "HID_DEBUG: " + zm::report_text(buf, n);
        return QString();
    case zm::HID_REPORT_PACKET:
        // A short report leaves zeros at its end: the packet is always 63 bytes.
        deliverPacket(QByteArray(reinterpret_cast<const char*>(buf + 1), zm::PACKET_SIZE));
        return QString();
    case zm::HID_REPORT_TEXT:
        // A text reply must not overtake the packets that came before it.
        deliverHeld();
        return zm::report_text(buf, n);
    default:
        return QString();
    }
}
