#include "flowmeter/zmmodbusbasedevice.h"

#include <algorithm>
#include <cstring>

ZMModbusBaseDevice::ZMModbusBaseDevice(QWidget* parent) : ZMModbusBaseDevice(new ModbusSession, parent) {}

ZMModbusBaseDevice::ZMModbusBaseDevice(ModbusSession* session, QWidget* parent)
    : ZMBaseDevice(parent), m_modbus(session) {
    session->setParent(this);
    attach_session(session);
    connect(session, &ModbusSession::reply_received, this,
            [this](quint16 start_reg, const QByteArray& registers) {
                // Aligned for the uint16_t the slot takes; a copy of its own for a handler that spins an
                // event loop.
                uint16_t words[t_modbus_client::MAX_REGISTER_BYTES / 2] = {};
                const int n = std::min<int>(registers.size(), sizeof(words));
                std::memcpy(words, registers.constData(), static_cast<size_t>(n));
                on_modbus_data(start_reg, words, static_cast<uint8_t>(n));
            });
}

void ZMModbusBaseDevice::on_modbus_data(uint16_t, uint16_t*, uint8_t) {}
