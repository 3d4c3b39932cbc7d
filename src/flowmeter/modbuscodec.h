#pragma once
// Modbus RTU frames as the flow meter speaks them: 8-byte read and write requests and the replies to
// them. Pure: bytes in, bytes or a verdict out; every offset and the CRC live here once.
#include <array>
#include <cstddef>
#include <cstdint>

class t_modbus_codec {
  public:
    static constexpr int REQUEST_LEN = 8;
    static constexpr int REPLY_HEADER_LEN = 3; // unit, function, byte count
    static constexpr int CRC_LEN = 2;
    static constexpr uint8_t FN_READ_INPUT_REGISTERS = 4;
    static constexpr uint8_t FN_WRITE_SINGLE_REGISTER = 6;
    static constexpr uint8_t EXCEPTION_FLAG = 0x80;

    using Request = std::array<uint8_t, REQUEST_LEN>;

    // CRC-16/MODBUS: init 0xFFFF, reflected polynomial 0xA001 (0x8005), no final XOR; stored low byte
    // first. An empty input gives 0xFFFF.
    static uint16_t crc16(const uint8_t* data, size_t len);

    // unit, function, first register (big-endian), quantity (big-endian), CRC.
    static Request read_request(uint8_t unit, uint8_t function, uint16_t start_reg, uint16_t quantity);
    // unit, function, register (big-endian), value (big-endian), CRC.
    static Request write_request(uint8_t unit, uint8_t function, uint16_t reg, uint16_t value);
    // Writes the CRC of bytes 0..len-3 into the last two bytes; false (nothing written) when len < 2.
    static bool seal(uint8_t* frame, size_t len);

    enum class Check { Ok, TooShort, BadCrc };
    struct Reply {
        Check status = Check::TooShort;
        uint8_t function = 0;
        uint8_t byte_count = 0; // byte 2 as received (the exception code in an exception reply)
        bool exception = false;
        uint8_t exception_code = 0;
        // Register bytes really present from byte 3 on: the byte count, but never more than arrived
        // before the CRC, and none in an exception reply.
        int data_len = 0;
    };
    // Checks one received payload: at least two bytes, CRC over all but the last two. Nothing else is
    // required of it (unit and function are not compared with the request).
    static Reply check_reply(const uint8_t* data, size_t len);
};
