#include "flowmeter/zmmodbusbasedevice.h"

#include "common/clock.h"
#include "link/adapterpacket.h"

#include <QDebug>

ZMModbusBaseDevice::ZMModbusBaseDevice(QWidget* parent) : ZMBaseDevice(parent) {
    install_modbus_parser(&hook);
}

bool ZMModbusBaseDevice::ClientHook::take(const uint8_t* data, int len) {
    return owner->client.feed(data, len, zm::now_ms());
}

void ZMModbusBaseDevice::ClientHook::deliver() {
    // A copy: a handler that spins an event loop may take the next reply before it returns.
    t_modbus_client::Reply r = owner->client.reply();
    owner->on_modbus_data(r.start_reg, r.words, r.reg_bytes);
}

void ZMModbusBaseDevice::ClientHook::expire() {
    owner->client.expire(zm::now_ms());
}

bool ZMModbusBaseDevice::send_modbus_frame(uint8_t* frame, uint16_t len) {
    // A frame the adapter would cut short would reach the device with a broken CRC.
    if (len < t_modbus_codec::CRC_LEN || len > zm::BUS_DATA_MAX) {
        qDebug().noquote() << "Invalid modbus frame len: " + QString::number(len);
        return false;
    }
    t_modbus_codec::seal(frame, len);
    return send_rs485(frame, static_cast<uint8_t>(len));
}

bool ZMModbusBaseDevice::send_modbus_read_request(uint8_t unit, uint8_t function, uint16_t start_reg,
                                                  uint16_t quantity) {
    t_modbus_codec::Request f = t_modbus_codec::read_request(unit, function, start_reg, quantity);
    client.open(unit, function, start_reg, quantity, zm::now_ms());
    return send_modbus_frame(f.data(), static_cast<uint16_t>(f.size()));
}

bool ZMModbusBaseDevice::send_modbus_write_request(uint8_t unit, uint8_t function, uint16_t reg,
                                                   uint16_t value) {
    t_modbus_codec::Request f = t_modbus_codec::write_request(unit, function, reg, value);
    return send_modbus_frame(f.data(), static_cast<uint16_t>(f.size()));
}
