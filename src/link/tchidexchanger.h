#pragma once
// The adapter link over USB HID.
#include "link/hidport.h"
#include "link/tcbaseexchanger.h"

#include <QByteArray>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

class tcHIDExchanger : public tcBaseExchanger {
    Q_OBJECT
  public:
    // Takes the port it talks through; the tool passes the hidapi one.
    explicit tcHIDExchanger(std::unique_ptr<zm::HidPort> port = zm::make_hidapi_port(),
                            QObject* parent = nullptr);
    ~tcHIDExchanger() override;

    // Why the last Connect() failed (Ok after a success).
    zm::HidPort::OpenResult lastOpenResult() const { return m_lastOpen; }

    // Lends the open port to `use` (the adapter firmware loader), on the calling thread, after stopping
    // the worker so that nothing else reads it. While lent the link writes nothing, opens nothing and
    // closes nothing: a close asked for meanwhile happens when `use` returns. The worker stays stopped
    // afterwards; the caller ends the link with Disconnect() or restarts the worker. Returns false,
    // without calling `use`, when there is no open port to lend.
    bool lendPort(const std::function<void(zm::HidPort*)>& use);
    bool isPortLent() const;

    // Puts `port` in place of the current one (the demo's virtual adapter), stopping the worker and
    // closing the old port. Only while no link is open and the port is not lent: false, with `port`
    // dropped, otherwise.
    bool replacePort(std::unique_ptr<zm::HidPort> port);

    // Packets that stream in unasked (radio reports, a bus another master polls) are handed on in small
    // batches: each one on its own would wake the GUI thread, and lay out and sort its tables, up to a
    // thousand times a second. A packet goes on at once when the link was quiet for HOLD_MS or the tool
    // sent something in the last REPLY_WINDOW_MS (a reply, or the several packets of one, that someone
    // waits for); otherwise it is held, and what is held goes on as soon as a read finds nothing more
    // after HOLD_MS (at the latest after HELD_MAX packets or twice HOLD_MS). On a port that buffers its
    // reports the reader sleeps through the HOLD_MS of a stream and then takes what came in one go: one
    // wake-up of the reader per batch too, instead of one per report.
    static constexpr int HOLD_MS = 10;
    static constexpr int REPLY_WINDOW_MS = 50;
    static constexpr int HELD_MAX = 64;

  protected:
    bool hasIncoming() override { return true; }
    QString readIncoming() override;
    void innerSendCommand(QString strCommand) override;
    void workerKilled() override;
    void deliverHeld() override;

  public slots:
    void Disconnect() override;
    void Connect() override;
    void SendCommand(QString strCommand, int iTimeout) override;
    int SendRaw(uint8_t packet_type, uint8_t* data, uint8_t len) override;

  private:
    // Closes the handle now, or hands the close to the worker when it is inside a read.
    void closeDevice();
    int writeReport(const uint8_t* report);
    void deliverPacket(QByteArray packet);
    // Milliseconds the read may wait before what is held must go on (-1: nothing held).
    int holdRemainingMs() const;
    bool replyAwaited(qint64 now) const { return now - m_lastSend <= REPLY_WINDOW_MS; }

    // Times on the tool's clock (zm::now_ms), long ago at first. Worker side (or whoever runs the passes):
    // the packets held back, when the first of them came, when packets last went on.
    static constexpr qint64 kLongAgo = -(qint64(1) << 40);
    QVector<QByteArray> m_held;
    qint64 m_heldSince = kLongAgo;
    qint64 m_lastDelivery = kLongAgo;
    // When the tool last wrote to the adapter; written by the sending thread.
    std::atomic<qint64> m_lastSend{kLongAgo};

    std::unique_ptr<zm::HidPort> m_port;
    // Guards the handle's life: the worker marks its reads, and a close requested meanwhile is left
    // to the worker, which does it as soon as its read returns.
    mutable QMutex m_portMutex;
    bool m_bReading = false;
    bool m_bClosePending = false;
    bool m_bLent = false;
    zm::HidPort::OpenResult m_lastOpen = zm::HidPort::OpenResult::NotFound;
};
