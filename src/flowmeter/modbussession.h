#pragma once
// A Modbus RTU conversation on the adapter's RS485 line: sends read and write requests, keeps the one
// open read, takes the reply that answers it out of the received RS485 and RS232 payloads and forgets the
// read once its reply limit has passed (on the tick). The answered reply leaves as a value.
#include "devices/zmsession.h"
#include "flowmeter/modbusclient.h"

#include <QByteArray>

class ModbusSession : public ZMSession {
    Q_OBJECT
  public:
    explicit ModbusSession(QObject* parent = nullptr) : ZMSession(parent) {}

    // Opens the transaction (whatever the send's result), then sends the read. True when handed to the
    // adapter, which says nothing about whether the device answered.
    bool send_read_request(uint8_t unit, uint8_t function, uint16_t start_reg, uint16_t quantity);
    // Leaves the open transaction alone.
    bool send_write_request(uint8_t unit, uint8_t function, uint16_t reg, uint16_t value);
    // Writes the CRC of bytes 0..len-3 into the frame's last two bytes and sends all len bytes.
    bool send_frame(uint8_t* frame, uint16_t len);

    bool transaction_open() const { return client.is_open(); }
    uint16_t request_register() const { return client.start_reg(); }

    void on_rs485_data(const uint8_t* data, int len) override { take(data, len); }
    void on_rs232_data(const uint8_t* data, int len) override { take(data, len); }
    void tick() override;

  signals:
    // The reply to the open read: the register words as received (big-endian), no more than arrived
    // before the CRC and none for an exception.
    void reply_received(quint16 start_reg, const QByteArray& registers);

  protected:
    // The answered reply, once the transaction is closed; the base emits reply_received.
    virtual void take_reply(quint16 start_reg, const QByteArray& registers);

  private:
    void take(const uint8_t* data, int len);

    t_modbus_client client;
};
