#pragma once
// A device form that speaks Modbus RTU on the adapter's RS485 line: sends read and write requests and
// gets the answer to its one open read delivered to on_modbus_data. The flow meter form builds on it;
// the subclass switches modbus_mode on.
#include "devices/zmbasedevice.h"
#include "flowmeter/modbusclient.h"

class ZMModbusBaseDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    explicit ZMModbusBaseDevice(QWidget* parent = nullptr);

    // Opens the transaction (whatever the send's result), then sends the read. True when handed to the
    // adapter, which says nothing about whether the device answered.
    bool send_modbus_read_request(uint8_t unit, uint8_t function, uint16_t start_reg, uint16_t quantity);
    // Leaves the open transaction alone.
    bool send_modbus_write_request(uint8_t unit, uint8_t function, uint16_t reg, uint16_t value);
    // Writes the CRC of bytes 0..len-3 into the frame's last two bytes and sends all len bytes.
    bool send_modbus_frame(uint8_t* frame, uint16_t len);

    bool modbus_transaction_open() const { return client.is_open(); }
    uint16_t modbus_request_register() const { return client.start_reg(); }

  private:
    // Ties the pure client to this form: its clock and its on_modbus_data.
    class ClientHook : public t_bus_reply_hook {
      public:
        explicit ClientHook(ZMModbusBaseDevice* owner) : owner(owner) {}
        bool take(const uint8_t* data, int len) override;
        void deliver() override;
        void expire() override;

      private:
        ZMModbusBaseDevice* owner;
    };

    t_modbus_client client;
    ClientHook hook{this};
};
