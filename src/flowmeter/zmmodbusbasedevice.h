#pragma once
// A device form that speaks Modbus RTU on the adapter's RS485 line. The conversation itself (the open
// read, its reply limit, the frames) is its Modbus session; the form keeps the operation names and gets
// the answer to its one open read in on_modbus_data.
#include "devices/zmbasedevice.h"
#include "flowmeter/modbussession.h"

class ZMModbusBaseDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    explicit ZMModbusBaseDevice(QWidget* parent = nullptr);

    bool send_modbus_read_request(uint8_t unit, uint8_t function, uint16_t start_reg, uint16_t quantity) {
        return m_modbus->send_read_request(unit, function, start_reg, quantity);
    }
    bool send_modbus_write_request(uint8_t unit, uint8_t function, uint16_t reg, uint16_t value) {
        return m_modbus->send_write_request(unit, function, reg, value);
    }
    bool send_modbus_frame(uint8_t* frame, uint16_t len) { return m_modbus->send_frame(frame, len); }

    bool modbus_transaction_open() const { return m_modbus->transaction_open(); }
    uint16_t modbus_request_register() const { return m_modbus->request_register(); }

  public:
    // The reply to the open read: `reg_data` holds the register words as received (big-endian),
    // `reg_cnt` bytes of them; valid only during the call.
    virtual void on_modbus_data(uint16_t start_reg, uint16_t* reg_data, uint8_t reg_cnt);

  protected:
    // For a form with a session of its own kind; the form owns it.
    ZMModbusBaseDevice(ModbusSession* session, QWidget* parent);

  private:
    ModbusSession* m_modbus;
};
