/*
 * Drives the flow meter over the generic Modbus session. Each tick reads the next of blocks 1000,
 * 2000 and 3000. Each answered reply whose start register names one of those blocks is decoded and
 * emitted as that block's signal. Writes go to unit 255 as single-register writes and open no
 * read.
 */
#include "flowmeter/flowmetersession.h"
#include "common/logcategories.h"

#include <QDebug>

using namespace zm::dfm;

bool FlowMeterSession::write_address(uint16_t address) {
    const bool sent =
        send_write_request(UNIT, t_modbus_codec::FN_WRITE_SINGLE_REGISTER, REG_NETADDRESS, address);
    // Only a write the adapter took is announced, so nothing waits for a value that never left.
    if (sent)
        emit write_sent(REG_NETADDRESS, address);
    return sent;
}

bool FlowMeterSession::write_ppl(uint16_t register_value) {
    const bool sent =
        send_write_request(UNIT, t_modbus_codec::FN_WRITE_SINGLE_REGISTER, REG_PPL, register_value);
    if (sent)
        emit write_sent(REG_PPL, register_value);
    return sent;
}

bool FlowMeterSession::send_reboot() {
    return send_write_request(UNIT, t_modbus_codec::FN_WRITE_SINGLE_REGISTER, REG_REBOOT, REBOOT_CMD);
}

void FlowMeterSession::tick() {
    if (!suspended) {
        static const uint16_t blocks[] = {BLOCK_DATA, BLOCK_SETTINGS, BLOCK_ADC};
        // poll_step runs 0, 1, 2, 0 and so on, so three ticks read all three blocks, 16 registers
        // each.
        const uint16_t start = blocks[poll_step];
        poll_step = (poll_step + 1) % 3;
        if (!send_read_request(UNIT, t_modbus_codec::FN_READ_INPUT_REGISTERS, start, BLOCK_REGS))
            qCDebug(lcModbus).noquote() << "Modbus request error";
    }
    ModbusSession::tick();
}

void FlowMeterSession::take_reply(quint16 start_reg, const QByteArray& registers) {
    // The raw reply_received goes out before the decoded block. A start register outside the three
    // blocks gets only that.
    ModbusSession::take_reply(start_reg, registers);
    const auto* bytes = reinterpret_cast<const uint8_t*>(registers.constData());
    const int count = registers.size();
    switch (start_reg) {
    case BLOCK_DATA:
        emit data_block(decode_data_block(bytes, count));
        break;
    case BLOCK_SETTINGS:
        emit settings_block(decode_settings_block(bytes, count));
        break;
    case BLOCK_ADC:
        emit adc_block(decode_adc_block(bytes, count));
        break;
    default:
        break;
    }
}
