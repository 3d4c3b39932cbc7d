#include "flowmeter/modbussession.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "link/adapterpacket.h"

#include <QDebug>

bool ModbusSession::send_frame(uint8_t* frame, uint16_t len) {
    // A frame the adapter would cut short would reach the device with a broken CRC.
    if (len < t_modbus_codec::CRC_LEN || len > zm::BUS_DATA_MAX) {
        qCDebug(lcModbus).noquote() << "Invalid modbus frame len: " + QString::number(len);
        return false;
    }
    t_modbus_codec::seal(frame, len);
    return sender().send_rs485(frame, static_cast<uint8_t>(len));
}

bool ModbusSession::send_read_request(uint8_t unit, uint8_t function, uint16_t start_reg, uint16_t quantity) {
    t_modbus_codec::Request f = t_modbus_codec::read_request(unit, function, start_reg, quantity);
    client.open(unit, function, start_reg, quantity, zm::now_ms());
    return send_frame(f.data(), static_cast<uint16_t>(f.size()));
}

bool ModbusSession::send_write_request(uint8_t unit, uint8_t function, uint16_t reg, uint16_t value) {
    t_modbus_codec::Request f = t_modbus_codec::write_request(unit, function, reg, value);
    return send_frame(f.data(), static_cast<uint16_t>(f.size()));
}

void ModbusSession::tick() {
    client.expire(zm::now_ms());
}

void ModbusSession::take(const uint8_t* data, int len) {
    if (!client.feed(data, len, zm::now_ms()))
        return;
    // A copy, taken after the client settled: a handler that spins an event loop may take the next reply.
    const t_modbus_client::Reply& r = client.reply();
    take_reply(r.start_reg, QByteArray(reinterpret_cast<const char*>(r.words), r.reg_bytes));
}

void ModbusSession::take_reply(quint16 start_reg, const QByteArray& registers) {
    emit reply_received(start_reg, registers);
}
