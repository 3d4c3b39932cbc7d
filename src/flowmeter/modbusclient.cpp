/*
 * Tracks the single outstanding read and matches incoming payloads against it. open records what
 * the read expects and when it left. feed checks length, CRC and match, then copies the register
 * bytes into reply_ and closes the read. expire closes it once the reply limit has passed. Writes
 * never call open, so the read they interrupt stays open.
 */
#include "flowmeter/modbusclient.h"
#include "common/logcategories.h"

#include <QDebug>
#include <cstring>

void t_modbus_client::open(uint8_t unit, uint8_t function, uint16_t start_reg, uint16_t quantity,
                           qint64 now_ms) {
    // For a 16-register read the reply must carry byte count 32. A quantity of 300 keeps only 44
    // and expects 88.
    open_ = true;
    req_unit = unit;
    req_function = function;
    // Only the quantity's low byte goes on the line.
    req_byte_count = 2 * (quantity & 0xFF);
    req_reg = start_reg;
    req_time = now_ms;
}

void t_modbus_client::expire(qint64 now_ms) {
    // Strictly greater, so at exactly 500 ms the read is still open. req_reg is cleared so
    // request_register reads 0 while nothing is open.
    if (open_ && now_ms - req_time > REPLY_LIMIT_MS) {
        open_ = false;
        req_reg = 0;
    }
}

bool t_modbus_client::feed(const uint8_t* data, int len, qint64 now_ms) {
    if (!open_) {
        qCDebug(lcModbus).noquote() << "Modbus transaction expired (modbus_req_time==0)";
        return false;
    }
    if (!data || len < t_modbus_codec::CRC_LEN) {
        qCDebug(lcModbus).noquote() << "Invalid modbus packet len: " + QString::number(len);
        return false;
    }
    const t_modbus_codec::Reply r = t_modbus_codec::check_reply(data, static_cast<size_t>(len));
    if (r.status != t_modbus_codec::Check::Ok) {
        qCDebug(lcModbus).noquote() << "Invalid modbus crc";
        return false;
    }
    if (!answers_open_read(data, len)) {
        qCDebug(lcModbus).noquote()
            << QStringLiteral("Modbus reply does not answer the open read (unit %1, function %2, "
                              "byte count %3; asked unit %4, function %5, byte count %6): "
                              "dropped")
                   .arg(data[0])
                   .arg(len > 3 ? data[1] : 0)
                   .arg(r.byte_count)
                   .arg(req_unit)
                   .arg(req_function)
                   .arg(req_byte_count);
        return false;
    }
    qCDebug(lcModbus).noquote() << "Modbus packet parse OK. Len: " + QString::number(r.byte_count) +
                                       "; time: " + QString::number(now_ms - req_time) +
                                       "; start_reg: " + QString::number(req_reg);
    // Exceptions and short replies are still accepted and delivered: an exception with no register
    // bytes, a short reply with only what arrived.
    if (r.exception)
        qCDebug(lcModbus).noquote() << "Modbus exception " + QString::number(r.exception_code) +
                                           " at register " + QString::number(req_reg);
    else if (r.data_len < r.byte_count)
        qCDebug(lcModbus).noquote() << "Modbus reply shorter than its byte count: " +
                                           QString::number(r.data_len) + " of " +
                                           QString::number(r.byte_count) + " bytes";
    reply_ = Reply{};
    reply_.start_reg = req_reg;
    reply_.exception = r.exception;
    reply_.exception_code = r.exception_code;
    // data_len never exceeds byte_count, which is one byte and so at most 255, while words holds
    // 256 bytes.
    reply_.reg_bytes = static_cast<uint8_t>(r.data_len);
    if (r.data_len > 0)
        std::memcpy(reply_.words, data + t_modbus_codec::REPLY_HEADER_LEN, static_cast<size_t>(r.data_len));
    // The read is closed only after the copy, so reply() already holds this answer when the caller
    // sees true.
    open_ = false;
    req_reg = 0;
    return true;
}

bool t_modbus_client::answers_open_read(const uint8_t* data, int len) const {
    // Unit, function and byte count (or exception code) come before the CRC in every reply.
    if (len < t_modbus_codec::REPLY_HEADER_LEN + t_modbus_codec::CRC_LEN || data[0] != req_unit)
        return false;
    // An exception reply carries a code where the byte count would be, so it matches on unit and
    // flagged function alone.
    if (data[1] == (req_function | t_modbus_codec::EXCEPTION_FLAG))
        return true;
    return data[1] == req_function && data[2] == req_byte_count;
}
