/*
 * Runs the text command engine as a worker thread: armCommand records one current command under
 * m_cmdMutex, and run() repeats loop_pass, which sends it, matches reply lines against it,
 * collects table rows and re-sends it on time-out up to three attempts in all. Signals go out
 * after the mutex is released. While the link is closed each pass sleeps up to a second, woken
 * early by stop_worker, and the worker leaves after 21 such passes. The transport hooks here do
 * nothing, so input, output and connecting come from a derived class.
 */
#include "link/tcbaseexchanger.h"

#include "common/clock.h"
#include "common/logcategories.h"

#include <QDebug>

namespace {
constexpr int kMinAttemptMs = 500;
constexpr int kMaxAttempts = 3;
constexpr int kIdleExitCount = 21;
} // namespace

tcBaseExchanger::tcBaseExchanger(QObject* parent) : QThread(parent) {
    // Each Receive and ReceiveTableRows is forwarded at once under the misspelt name with the same
    // argument.
    connect(this, &tcBaseExchanger::Receive, this, &tcBaseExchanger::Recieve);
    connect(this, &tcBaseExchanger::ReceiveTableRows, this, &tcBaseExchanger::RecieveTableRows);
}

tcBaseExchanger::~tcBaseExchanger() {
    if (isRunning())
        stop_worker(3000);
}

// Without overrides no input ever arrives and every send goes nowhere.
bool tcBaseExchanger::hasIncoming() {
    return false;
}
void tcBaseExchanger::flushInput() {}
QString tcBaseExchanger::readIncoming() {
    return QString();
}
void tcBaseExchanger::innerSendCommand(QString) {}
void tcBaseExchanger::innerSocketReadyRead() {}
void tcBaseExchanger::innerSocketConnected() {}
void tcBaseExchanger::Connect() {}

void tcBaseExchanger::Disconnect() {
    closeSequence();
}

void tcBaseExchanger::closeSequence() {
    emit Message(QStringLiteral("Prepare close connection."));
    // exchange(false) lets only the first call after an open send the closing command and stop the
    // worker; a second call only emits the two messages.
    if (m_bLinkOpen.exchange(false)) {
        m_bStop = true;
        // Set around the send so that a transport's write-failure path can tell it is already
        // closing.
        m_bClosing = true;
        innerSendCommand(QStringLiteral("LI+WPDX=5919,"));
        m_bClosing = false;
    }
    emit Message(QStringLiteral("Connection closed."));
}

void tcBaseExchanger::armCommand(const QString& strCommand, int iTimeout) {
    QMutexLocker lock(&m_cmdMutex);
    m_bSendPending = true;
    // Re-arming the same text only marks a send pending: retry count, deadline and rows collected
    // so far stay as they were.
    if (strCommand == m_strCommand)
        return;
    m_lstRows.clear();
    m_strCommand = strCommand;
    m_iRetry = 0;
    m_iTimeout = iTimeout;
    // At least 500 ms per attempt: a time-out of 200 gives now + 500, one of 2000 gives now +
    // 2000.
    m_tDeadline = zm::now_ms() + qMax(kMinAttemptMs, iTimeout);
}

void tcBaseExchanger::SendCommand(QString strCommand, int iTimeout) {
    armCommand(strCommand, iTimeout);
}

void tcBaseExchanger::sendCurrentCommand() {
    QString cmd;
    {
        QMutexLocker lock(&m_cmdMutex);
        // The reply wait is set before the send, which runs outside the lock, so a fast reply read
        // by the worker is never taken as unasked.
        m_bWaitReply = true;
        m_bSendPending = false;
        cmd = m_strCommand;
    }
    emit Message("Send: " + cmd);
    innerSendCommand(cmd);
}

qint64 tcBaseExchanger::msUntilDeadline() {
    QMutexLocker lock(&m_cmdMutex);
    return m_tDeadline - zm::now_ms();
}

bool tcBaseExchanger::pollForInput() {
    if (!hasIncoming())
        return false;
    const QString line = readIncoming();
    QString reply;
    QStringList rows;
    {
        QMutexLocker lock(&m_cmdMutex);
        // The line is kept as the last one even when no command waits for it.
        m_strLastLine = line;
        if (!m_bWaitReply)
            return false;
        // Table rows carry a three-character prefix before "+RESP:".
        if (line.midRef(3).startsWith(QLatin1String("+RESP:"))) {
            m_lstRows.append(line);
            return true;
        }
        // The reply must start with "+RESP:" and characters 3..6 of the command; for a command
        // "xx+ABCD=1" that is "+RESP:ABCD". Other lines are dropped.
        if (!line.startsWith(QLatin1String("+RESP:") + m_strCommand.mid(3, 4)))
            return false;
        reply = line;
        // Clearing the command makes the next arm of any text count as new.
        m_strCommand.clear();
        m_bWaitReply = false;
        rows = m_lstRows;
    }
    emit Receive(reply);
    emit ReceiveTableRows(rows);
    emit CommandReady();
    return true;
}

QString tcBaseExchanger::rx_log_text(const QByteArray& bytes) const {
    // The fallback shows bytes as lowercase hex pairs joined by colons, so 0x01 0xAB gives
    // "01:ab".
    return m_rxLogText ? m_rxLogText(bytes) : QString::fromLatin1(bytes.toHex(':'));
}

tcBaseExchanger::Pass tcBaseExchanger::loop_pass() {
    if (m_bStop || isInterruptionRequested()) {
        deliverHeld();
        return Pass::Exit;
    }
    if (!m_bLinkOpen) {
        // Whatever came before the close goes on now, not after a reconnect.
        deliverHeld();
        // Each closed pass sleeps a second; the 21st sleep ends the worker.
        if (m_iIdleCount >= kIdleExitCount)
            return Pass::Exit;
        // Starting from 0, 21 closed passes return LinkClosed and the 22nd returns Exit.
        ++m_iIdleCount;
        return Pass::LinkClosed;
    }
    // An open link restarts the count, so a link that reopens keeps the worker alive.
    m_iIdleCount = 0;

    bool pending;
    {
        QMutexLocker lock(&m_cmdMutex);
        pending = m_bSendPending;
    }
    if (pending) {
        sendCurrentCommand();
        return Pass::Busy;
    }
    // Cleared before reading so it tells only whether this pass's read brought a report.
    m_bGotReport = false;
    if (pollForInput())
        return Pass::Busy;
    // A pass that read something goes straight back to the (blocking) read; only an empty one sleeps.
    const Pass quiet = m_bGotReport ? Pass::Busy : Pass::Idle;
    if (!m_bGotReport)
        deliverHeld();

    QString error;
    bool ready = false;
    {
        QMutexLocker lock(&m_cmdMutex);
        if (!m_bWaitReply || zm::now_ms() < m_tDeadline)
            return quiet;
        // The first and second time-outs re-send with a fresh deadline; the third gives up and
        // emits CommandReady after the error, leaving the command text set.
        ++m_iRetry;
        if (m_iRetry < kMaxAttempts) {
            m_bWaitReply = false;
            m_bSendPending = true;
            error = m_strCommand + " CMD responce timeout. Retry.";
            m_tDeadline = zm::now_ms() + qMax(kMinAttemptMs, m_iTimeout);
        } else {
            m_iRetry = 0;
            error = m_strCommand + " CMD responce timeout.";
            m_bWaitReply = false;
            ready = true;
        }
    }
    emit Error(error);
    if (ready)
        emit CommandReady();
    return Pass::Busy;
}

void tcBaseExchanger::run() {
    // Cleared on entry so that a worker started again after stop_worker keeps running.
    m_bStop = false;
    m_iIdleCount = 0;
    for (;;) {
        switch (loop_pass()) {
        case Pass::Exit:
            return;
        case Pass::LinkClosed: {
            // Interruptible, so that a stop request does not wait out the second.
            QMutexLocker lock(&m_wakeMutex);
            // m_bStop is checked under the mutex stop_worker takes to set it, so a stop that lands
            // before the wait is not slept through.
            if (!m_bStop)
                m_wake.wait(&m_wakeMutex, 1000);
            break;
        }
        case Pass::Idle:
            QThread::msleep(1);
            break;
        case Pass::Busy:
            break;
        }
    }
}

bool tcBaseExchanger::stop_worker(int wait_ms) {
    // Returns true when no worker runs; false only after terminate(), when workerKilled lets the
    // transport drop what the worker held.
    if (!isRunning())
        return true;
    {
        QMutexLocker lock(&m_wakeMutex);
        m_bStop = true;
        m_wake.wakeAll();
    }
    requestInterruption();
    if (wait(static_cast<unsigned long>(wait_ms)))
        return true;
    qCWarning(lcLink) << "Exchanger worker did not stop in" << wait_ms << "ms; terminating it";
    terminate();
    wait();
    workerKilled();
    return false;
}
