#pragma once
// The adapter link: a worker thread that reads the adapter, runs the text command engine (send a
// command, collect its reply lines, retry on time-out) and hands binary packets on as SensorData.
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>
#include <functional>

class tcBaseExchanger : public QThread {
    Q_OBJECT
  public:
    explicit tcBaseExchanger(QObject* parent = nullptr);
    ~tcBaseExchanger() override;

    // What one pass of the worker loop asks for next.
    enum class Pass { Busy, Idle, LinkClosed, Exit };
    // One pass of the worker loop (run() repeats it); callable directly so the engine can be driven
    // step by step.
    Pass loop_pass();

    // Ends the worker: asks it to leave, waits up to `wait_ms`, and only then stops it by force.
    // Returns false when the forced stop was needed.
    bool stop_worker(int wait_ms);

    bool isLinkOpen() const { return m_bLinkOpen; }

    // How received bytes appear in the debug log; the protocol spoken over the link knows which of them
    // are secret. Plain hex when unset.
    using RxLogText = std::function<QString(const QByteArray&)>;
    void set_rx_log_text(RxLogText f) { m_rxLogText = std::move(f); }
    QString rx_log_text(const QByteArray& bytes) const;

  protected:
    RxLogText m_rxLogText;

    void run() override;
    virtual bool hasIncoming();
    virtual void flushInput();
    virtual QString readIncoming();
    virtual void innerSendCommand(QString strCommand);
    // Called after a forced stop so that a transport can drop state the worker left behind.
    virtual void workerKilled() {}
    // Hands on packets a transport holds back (see tcHIDExchanger): called when a pass read nothing, when
    // the link is closed and when the worker ends, so that nothing held waits for more traffic or is lost.
    virtual void deliverHeld() {}

    // Milliseconds until the current attempt times out (negative when past).
    qint64 msUntilDeadline();
    // The close sequence shared by all transports.
    void closeSequence();

  public slots:
    virtual void innerSocketReadyRead();
    virtual void innerSocketConnected();
    virtual void Disconnect();
    virtual void Connect();
    virtual void SendCommand(QString strCommand, int iTimeout);
    virtual int SendRaw(uint8_t packet_type, uint8_t* data, uint8_t len) = 0;

  signals:
    void Error(QString strError);
    void Message(QString strMessage);
    void Receive(QString strMessage);
    void SensorData(QByteArray strMessage);
    void ReceiveTableRows(QStringList strMessage);
    void ReSendCommand(QString strCommand, int iTimeout);
    void CommandReady();
    void ConnectResult(bool bConnected);
    void DisconnectResult();
    // The old, misspelt names of Receive and ReceiveTableRows, emitted with them for whoever still
    // connects to those.
    void Recieve(QString strMessage);
    void RecieveTableRows(QStringList strMessage);

  protected:
    // Arms a command; true when it replaced (or set) the current one.
    void armCommand(const QString& strCommand, int iTimeout);
    void sendCurrentCommand();
    bool pollForInput();

    QMutex m_cmdMutex; // serialises the command state below; never held across a read
    QString m_strCommand;
    bool m_bSendPending = false;
    bool m_bWaitReply = false;
    QString m_strLastLine;
    std::atomic<bool> m_bLinkOpen{false};
    int m_iRetry = 0;
    int m_iTimeout = 0;
    qint64 m_tDeadline = 0;
    std::atomic<bool> m_bStop{false};
    QStringList m_lstRows;

    int m_iIdleCount = 0;
    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    bool m_bGotReport = false; // set by readIncoming when a report arrived (worker thread only)
    bool m_bClosing = false;   // inside the close sequence: its own write failure must not close again
};
