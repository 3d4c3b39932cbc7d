#pragma once
// The link over a plain USB-RS485 converter: bus requests built for the adapter go out as their bare
// data bytes, and whatever the port receives comes back unchanged through SensorData. No worker thread:
// the port's readyRead drives reception on the GUI thread.
#include "link/tcbaseexchanger.h"

#include <QString>

class QSerialPort;

class tcSerialExchanger : public tcBaseExchanger {
    Q_OBJECT
  public:
    explicit tcSerialExchanger(QObject* parent = nullptr);
    ~tcSerialExchanger() override;

    void set_port(QString strName, int iSpeed);
    // Closes a port that is open, then opens the remembered one at 8N1.
    bool open_port();
    bool is_open() const { return m_bOpen; }
    // The port's own description of its last error (why open_port failed).
    QString port_error_text() const;

  public slots:
    void Disconnect() override;
    void Connect() override {}
    void SendCommand(QString, int) override {}
    int SendRaw(uint8_t packet_type, uint8_t* data, uint8_t len) override;

  private slots:
    void on_port_ready_read();

  private:
    // Reads the port again from the event loop (once, however often it is asked before that).
    void queue_read();

    QString m_strPortName;
    int m_iSpeed = 0;
    QSerialPort* m_pPort = nullptr;
    bool m_bOpen = false;
    // Set while SendRaw waits for its write: the port may read meanwhile, and the receiver must not be
    // entered from inside a send (its receive lock may already be held by the caller).
    bool m_bSending = false;
    bool m_bReadQueued = false;
};
