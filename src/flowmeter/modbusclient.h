#pragma once
// The one open Modbus read of a form. A reply names no register, so it is taken as the answer to the
// last read sent, but only when it carries what that read asked for: the unit, the function (or its
// exception) and twice the quantity as byte count. Anything else on the line (the echo of a write, a
// stray frame of another unit) is dropped and the read stays open. Pure: fed payloads and the monotonic
// time, it checks them and keeps the answered reply for delivery. Write requests are not transactions:
// their replies are not awaited.
#include "flowmeter/modbuscodec.h"

#include <QtGlobal>
#include <cstdint>

class t_modbus_client {
  public:
    static constexpr int REPLY_LIMIT_MS = 500;
    static constexpr int MAX_REGISTER_BYTES = 256; // a byte count field cannot claim more than 255

    // A reply that answered the open transaction, ready for on_modbus_data.
    struct Reply {
        uint16_t start_reg = 0;
        // The register words exactly as received (big-endian on the wire), aligned for uint16_t access.
        uint16_t words[MAX_REGISTER_BYTES / 2] = {};
        // Register bytes present: never more than arrived before the CRC, 0 for an exception reply.
        uint8_t reg_bytes = 0;
        bool exception = false;
        uint8_t exception_code = 0;
    };

    // A read request went out: it becomes the open transaction, replacing any earlier one.
    void open(uint8_t unit, uint8_t function, uint16_t start_reg, uint16_t quantity, qint64 now_ms);
    bool is_open() const { return open_; }
    uint16_t start_reg() const { return req_reg; }

    // One received payload. True when it answered the open transaction: reply() then holds it and no
    // transaction is open any more. Too short, with a wrong CRC or not matching the read it is dropped
    // with one log line and the transaction stays open.
    bool feed(const uint8_t* data, int len, qint64 now_ms);
    // Forgets the open transaction once more than the reply limit has passed since its request.
    void expire(qint64 now_ms);

    const Reply& reply() const { return reply_; }

  private:
    // Whether a payload with a good CRC carries what the open read asked for.
    bool answers_open_read(const uint8_t* data, int len) const;

    bool open_ = false;
    uint8_t req_unit = 0;
    uint8_t req_function = 0;
    int req_byte_count = 0;
    uint16_t req_reg = 0;
    qint64 req_time = 0;
    Reply reply_;
};
