/*
 * Builds LLS request frames and decodes replies. Parameter requests start from param_frame, which
 * fills prefix, address, command and index in a zeroed 48-byte buffer. The builders then set op,
 * PIN, length and value, and seal puts the CRC-8 of all preceding bytes into the last byte.
 * Decoders check pointer, length and command before reading a buffer. t_param_value's number and
 * set_number translate between its little-endian value bytes and integers.
 */
#include "lls/llsprotocol.h"

#include "common/bytes.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace {
// Indexed by parameter number, so the order must follow the LLS_P_ enum: entry i names index i.
// The array size is LLS_PARAM_COUNT.
const char* const kParamNames[zm::LLS_PARAM_COUNT] = {
    "usart_speed",
    "net_address",
    "serial",
    "sensor_len",
    "period_min",
    "period_max",
    "rec_num",
    "ct_part1",
    "ct_part2",
    "norm_value_min",
    "norm_value_max",
    "r_avg_stages",
    "sensor_tc",
    "r_avg_type",
    "device_flags",
    "sensor_tc_type",
    "calibrate_empty_cmd",
    "calibrate_full_cmd",
    "calibrate_auto_cmd",
    "get_timer_freq",
    "add_ct_rec_cmd",
    "remove_ct_rec_cmd",
    "freq_out_min_freq",
    "freq_out_max_freq",
    "force_fw_update",
    "get_fw_version",
};

// The buffer starts zeroed, so PIN, length, op and value stay 0 unless the caller sets them. A
// read request relies on that.
QByteArray param_frame(uint8_t address, uint8_t idx) {
    QByteArray f(zm::LLS_PARAM_FRAME_LEN, '\0');
    f[0] = static_cast<char>(zm::LLS_PREFIX_REQUEST);
    f[1] = static_cast<char>(address);
    f[2] = static_cast<char>(zm::LLS_CMD_PARAM);
    f[zm::LLS_PARAM_IDX_OFS] = static_cast<char>(idx);
    return f;
}

// The CRC covers every byte but the last, which receives it, so the frame must already have its
// final size. Example: the 4-byte read-data request gets the CRC of bytes 0..2 in byte 3.
void seal(QByteArray& f) {
    const int n = f.size() - 1;
    f[n] = static_cast<char>(zm::crc8_dallas(reinterpret_cast<const uint8_t*>(f.constData()), n));
}
} // namespace

qint64 t_param_value::number() const {
    switch (len) {
    case 1:
        return value[0];
    case 2:
        return zm::get_u16(value);
    case 4:
        return zm::get_u32(value);
    default:
        return -1;
    }
}

// Only len bytes are written, capped at 32. With len 0 nothing changes. With len 2, v = 0x12345
// stores 0x45, 0x23, and the bits above 16 are dropped.
void t_param_value::set_number(quint32 v) {
    const int n = std::min<int>(len, VALUE_MAX);
    for (int i = 0; i < n; ++i)
        value[i] = i < 4 ? static_cast<uint8_t>(v >> (8 * i)) : 0;
}

namespace zm {
uint8_t crc8_dallas(const uint8_t* data, size_t len) {
    uint8_t crc = 0;
    for (size_t i = 0; i < len; ++i) {
        uint8_t byte = data[i];
        for (int b = 0; b < 8; ++b) {
            // Reflected order: the low bit of the running CRC XOR the current data bit decides
            // whether 0x8C is folded in after the shift.
            const bool mix = (crc ^ byte) & 0x01;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

QString lls_log_hex(const QByteArray& bytes) {
    QStringList parts;
    parts.reserve(bytes.size());
    // One hex pair per byte comes first, so PIN bytes can be replaced by position below.
    for (int i = 0; i < bytes.size(); ++i)
        parts << QString::fromLatin1(bytes.mid(i, 1).toHex());
    // Every offset is tried as a frame start: a request or reply prefix with the parameter command
    // two bytes later counts. Example: a chunk starting 3e:01:f0 gets entries 3..10 replaced. A
    // frame cut off by the chunk's end is masked only up to that end.
    for (int i = 0; i + 2 < bytes.size(); ++i) {
        const auto prefix = static_cast<uint8_t>(bytes[i]);
        if ((prefix != LLS_PREFIX_REQUEST && prefix != LLS_PREFIX_REPLY) ||
            static_cast<uint8_t>(bytes[i + 2]) != LLS_CMD_PARAM)
            continue;
        const int end = std::min<int>(i + LLS_PARAM_PIN_OFS + LLS_PIN_LEN, bytes.size());
        for (int k = i + LLS_PARAM_PIN_OFS; k < end; ++k)
            parts[k] = QStringLiteral("**");
    }
    return parts.join(QLatin1Char(':'));
}

bool lls_is_command(uint16_t idx) {
    switch (idx) {
    case LLS_P_CALIBRATE_EMPTY_CMD:
    case LLS_P_CALIBRATE_FULL_CMD:
    case LLS_P_CALIBRATE_AUTO_CMD:
    case LLS_P_ADD_CT_REC_CMD:
    case LLS_P_REMOVE_CT_REC_CMD:
    case LLS_P_FORCE_FW_UPDATE:
    case PIN_CHANGE_IDX:
        return true;
    default:
        return false;
    }
}

QString lls_param_name(int idx) {
    if (idx < 0 || idx >= LLS_PARAM_COUNT)
        return QString();
    return QString::fromLatin1(kParamNames[idx]);
}

QByteArray lls_pin_field(const QString& pin) {
    // Both cuts are needed: 8 characters may encode to more than 8 UTF-8 bytes. The padding then
    // makes the field exactly 8 bytes.
    QByteArray f = pin.left(LLS_PIN_LEN).toUtf8().left(LLS_PIN_LEN);
    f.append(QByteArray(LLS_PIN_LEN - f.size(), '\0'));
    return f;
}

QByteArray build_lls_read_data(uint8_t address) {
    // Prefix, address and command, then the CRC in the fourth byte.
    QByteArray f(LLS_READ_DATA_REQUEST_LEN, '\0');
    f[0] = static_cast<char>(LLS_PREFIX_REQUEST);
    f[1] = static_cast<char>(address);
    f[2] = static_cast<char>(LLS_CMD_READ_DATA);
    seal(f);
    return f;
}

QByteArray build_lls_read_param(uint8_t address, uint8_t idx) {
    QByteArray f = param_frame(address, idx);
    // The PIN field, length and value stay zero for a read.
    f[LLS_PARAM_OP_OFS] = static_cast<char>(LLS_OP_READ);
    seal(f);
    return f;
}

QByteArray build_lls_write_param(uint8_t address, const t_param_value& pv) {
    // Only the low byte of idx travels in the frame.
    QByteArray f = param_frame(address, static_cast<uint8_t>(pv.idx & 0xFF));
    const int n = std::min<int>(pv.len, t_param_value::VALUE_MAX);
    f.replace(LLS_PARAM_PIN_OFS, LLS_PIN_LEN, lls_pin_field(pv.pin));
    f[LLS_PARAM_LEN_OFS] = static_cast<char>(n);
    f[LLS_PARAM_OP_OFS] = static_cast<char>(LLS_OP_WRITE);
    // n value bytes are copied; the rest of the value area stays zero from param_frame.
    f.replace(LLS_PARAM_VALUE_OFS, n, QByteArray(reinterpret_cast<const char*>(pv.value), n));
    seal(f);
    return f;
}

t_param_value lls_pin_change_value(const QString& new_pin, const QString& current_pin) {
    t_param_value pv;
    pv.idx = PIN_CHANGE_IDX;
    // len counts a ninth byte that stays zero from the default value. The current PIN travels in
    // pv.pin, which build_lls_write_param puts in the frame's PIN field.
    pv.len = LLS_PIN_LEN + 1;
    const QByteArray field = lls_pin_field(new_pin);
    std::memcpy(pv.value, field.constData(), LLS_PIN_LEN);
    pv.pin = current_pin;
    return pv;
}

bool decode_lls_read_data(const uint8_t* raw, int len, t_lls_data* out) {
    // Bytes up to offset 7 are read, which the 9-byte minimum covers. Prefix and CRC are not
    // checked here.
    if (!raw || !out || len < LLS_READ_DATA_REPLY_LEN || raw[2] != LLS_CMD_READ_DATA)
        return false;
    out->address = raw[1];
    // The temperature byte is signed: 0xF6 reads as -10.
    out->temperature = static_cast<int8_t>(raw[3]);
    out->level = zm::get_u16(raw + 4);
    out->frequency = zm::get_u16(raw + 6);
    return true;
}

ParamReply decode_lls_param_reply(const uint8_t* raw, int len, t_param_value* out, uint8_t* status) {
    // The command is checked before the length, so a non-parameter reply of any size is told apart
    // from a short parameter reply.
    if (!raw || len < 3 || raw[2] != LLS_CMD_PARAM)
        return ParamReply::NotParam;
    if (len < LLS_PARAM_FRAME_LEN)
        return ParamReply::Short;
    // The status stands on its own: a PIN rejection must be reported even when the value is unusable.
    if (status)
        *status = raw[LLS_PARAM_OP_OFS];
    const uint8_t n = raw[LLS_PARAM_LEN_OFS];
    // A declared length over 32 would overrun the value array in the memcpy, so the frame is
    // refused after its status has gone out.
    if (n > t_param_value::VALUE_MAX)
        return ParamReply::ValueTooLong;
    if (out) {
        *out = t_param_value();
        out->idx = raw[LLS_PARAM_IDX_OFS];
        out->len = n;
        std::memcpy(out->value, raw + LLS_PARAM_VALUE_OFS, n);
    }
    return ParamReply::Ok;
}

void decode_ct_part(const t_param_value& pv, t_ct_record out[LLS_CT_RECORDS_PER_PART]) {
    // Each record takes 4 bytes, value then volume. Example: len 20 covers 5 records, and records
    // 5..7 come out empty.
    const int covered = std::min<int>(pv.len, t_param_value::VALUE_MAX) / 4;
    for (int k = 0; k < LLS_CT_RECORDS_PER_PART; ++k) {
        out[k] = t_ct_record();
        if (k < covered) {
            out[k].value = zm::get_u16(pv.value + 4 * k);
            out[k].volume = zm::get_u16(pv.value + 4 * k + 2);
        }
    }
}

QString lls_fw_version_text(const t_param_value& pv) {
    constexpr int kTextOfs = 4, kTextLen = 12, kMinorOfs = 16, kMajorOfs = 17;
    const uint32_t preamble = zm::get_u32(pv.value);
    // Needs bytes through offset 17. The preamble is read from the 32-byte array even for a
    // shorter value, whose unused bytes are zero after decoding.
    if (pv.len < kMajorOfs + 1 || preamble != LLS_FW_PREAMBLE)
        return QCoreApplication::translate("LLSProtocol", "Ошибка");
    const char* text = reinterpret_cast<const char*>(pv.value + kTextOfs);
    // The text runs to its first zero byte or all 12 bytes.
    const int text_len = static_cast<int>(std::find(text, text + kTextLen, '\0') - text);
    // Major (byte 17) is printed first, though it follows minor (byte 16) in the value.
    return QStringLiteral("%1.%2 (%3)")
        .arg(pv.value[kMajorOfs])
        .arg(pv.value[kMinorOfs])
        .arg(QString::fromLatin1(text, text_len));
}
} // namespace zm
