/*
 * Builds and checks RTU frames. build lays out the six leading bytes of a request, and seal
 * appends their CRC. check_reply verifies a payload's CRC before reading only the fields its
 * length covers.
 */
#include "flowmeter/modbuscodec.h"

#include <algorithm>

uint16_t t_modbus_codec::crc16(const uint8_t* data, size_t len) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < len; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

namespace {
t_modbus_codec::Request build(uint8_t unit, uint8_t function, uint16_t word1, uint16_t word2) {
    t_modbus_codec::Request f{};
    f[0] = unit;
    f[1] = function;
    // Both words go high byte first, while the CRC that seal appends goes low byte first.
    f[2] = static_cast<uint8_t>(word1 >> 8);
    f[3] = static_cast<uint8_t>(word1);
    f[4] = static_cast<uint8_t>(word2 >> 8);
    f[5] = static_cast<uint8_t>(word2);
    t_modbus_codec::seal(f.data(), f.size());
    return f;
}
} // namespace

t_modbus_codec::Request t_modbus_codec::read_request(uint8_t unit, uint8_t function, uint16_t start_reg,
                                                     uint16_t quantity) {
    return build(unit, function, start_reg, quantity);
}

t_modbus_codec::Request t_modbus_codec::write_request(uint8_t unit, uint8_t function, uint16_t reg,
                                                      uint16_t value) {
    return build(unit, function, reg, value);
}

bool t_modbus_codec::seal(uint8_t* frame, size_t len) {
    if (!frame || len < CRC_LEN)
        return false;
    const uint16_t crc = crc16(frame, len - CRC_LEN);
    frame[len - 2] = static_cast<uint8_t>(crc);
    frame[len - 1] = static_cast<uint8_t>(crc >> 8);
    return true;
}

t_modbus_codec::Reply t_modbus_codec::check_reply(const uint8_t* data, size_t len) {
    Reply r;
    if (!data || len < CRC_LEN)
        return r;
    // The received CRC is little-endian: the second-to-last byte is its low byte.
    const uint16_t received = static_cast<uint16_t>(data[len - 2] | (data[len - 1] << 8));
    if (crc16(data, len - CRC_LEN) != received) {
        r.status = Check::BadCrc;
        return r;
    }
    r.status = Check::Ok;
    // Short payloads can pass the CRC too: only the fields that precede the CRC are read.
    if (len >= 4)
        r.function = data[1];
    if (len >= REPLY_HEADER_LEN + CRC_LEN)
        r.byte_count = data[2];
    r.exception = (r.function & EXCEPTION_FLAG) != 0;
    if (r.exception) {
        r.exception_code = r.byte_count;
        return r;
    }
    // A 16-register reply is 3 + 32 + 2 = 37 bytes, giving present 32 and data_len 32. Cut to 20
    // bytes, present and data_len are 15. A 4-byte payload gives present −1, clamped to data_len
    // 0.
    const int present = static_cast<int>(len) - REPLY_HEADER_LEN - CRC_LEN;
    r.data_len = std::max(0, std::min<int>(r.byte_count, present));
    return r;
}
