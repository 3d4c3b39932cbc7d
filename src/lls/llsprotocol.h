#pragma once
// LLS fuel level sensor protocol: frames, CRC and the records replies are decoded into.
#include <cstddef>
#include <cstdint>

// One assembled LLS reply as received: prefix, address, command, payload, CRC.
struct t_lls_data_read_reply {
    static constexpr int MAX_LEN = 128;
    uint8_t raw[MAX_LEN] = {};
    int len = 0;

    uint8_t prefix() const { return raw[0]; }
    uint8_t address() const { return raw[1]; }
    uint8_t cmd() const { return raw[2]; }
};

namespace zm {
constexpr uint8_t LLS_PREFIX_REQUEST = 0x31;
constexpr uint8_t LLS_PREFIX_REPLY = 0x3E;

// Dallas/Maxim CRC-8: reflected polynomial 0x8C, initial 0, no final XOR.
uint8_t crc8_dallas(const uint8_t* data, size_t len);
} // namespace zm
