/*
 * Builds and parses the base station's RS485 frames: the five-byte peer request, the 48-byte
 * parameter write for bind and unbind, and decoders for the two reply kinds. Each decoder checks
 * the length and the command byte before reading any field.
 */
#include "blebase/blebaseprotocol.h"

#include "lls/llsprotocol.h"

namespace zm {

int base_reply_len(uint8_t cmd) {
    switch (cmd) {
    case LLS_CMD_PARAM:
        return LLS_PARAM_FRAME_LEN;
    case LLS_CMD_READ_DATA:
        return LLS_READ_DATA_REPLY_LEN;
    case LLS_CMD_BASE_PEER_INFO:
        return LLS_BASE_PEER_INFO_REPLY_LEN;
    case LLS_CMD_BASE_PEER:
        return t_ble_base_data_rec::PEER_FRAME_LEN;
    // Commands not listed fall back to a 4-byte reply, so the framer always gets some length.
    default:
        return 4;
    }
}

QByteArray build_base_peer_request(uint8_t peer_index) {
    QByteArray f(BASE_PEER_REQUEST_LEN, '\0');
    f[0] = static_cast<char>(LLS_PREFIX_REQUEST);
    // Address byte 1 stays 0. Byte 4 is the CRC-8 over bytes 0 to 3; for index 2, that is the
    // prefix, 0, the peer command and 2.
    f[1] = 0;
    f[2] = static_cast<char>(LLS_CMD_BASE_PEER);
    f[3] = static_cast<char>(peer_index);
    f[4] = static_cast<char>(crc8_dallas(reinterpret_cast<const uint8_t*>(f.constData()), 4));
    return f;
}

QByteArray build_base_bind(uint8_t param_idx, const QByteArray& mac, uint8_t address) {
    // A MAC that is not exactly six bytes yields an empty frame, which send_bind treats as nothing
    // to send.
    if (mac.size() != t_ble_base_data_rec::MAC_LEN)
        return QByteArray();
    QByteArray f(BASE_BIND_FRAME_LEN, '\0');
    f[0] = static_cast<char>(LLS_PREFIX_REQUEST);
    f[1] = 0;
    f[2] = static_cast<char>(LLS_CMD_PARAM);
    // bytes 3..11: no PIN
    f[LLS_PARAM_IDX_OFS] = static_cast<char>(param_idx);
    // Value length 7 covers the six MAC bytes followed by the one address byte.
    f[LLS_PARAM_LEN_OFS] = 7;
    f[LLS_PARAM_OP_OFS] = static_cast<char>(LLS_OP_WRITE);
    f.replace(LLS_PARAM_VALUE_OFS, mac.size(), mac);
    f[LLS_PARAM_VALUE_OFS + 6] = static_cast<char>(address);
    // The last byte, 47, carries the CRC-8 of the 47 bytes before it, so it has to be written
    // after every other byte.
    f[47] = static_cast<char>(crc8_dallas(reinterpret_cast<const uint8_t*>(f.constData()), 47));
    return f;
}

std::optional<t_base_peer_frame> decode_base_peer_frame(const uint8_t* raw, int len) {
    if (!raw || len < t_ble_base_data_rec::PEER_FRAME_LEN || raw[2] != LLS_CMD_BASE_PEER)
        return std::nullopt;
    t_base_peer_frame f;
    f.address = raw[1];
    f.idx = raw[3];
    f.count = raw[4];
    f.rec = *t_ble_base_data_rec::from_peer_frame(raw, len);
    return f;
}

QString base_peer_log_line(const t_base_peer_frame& f) {
    const auto m = [&f](int i) { return static_cast<uint8_t>(f.rec.mac[i]); };
    return QString::asprintf("idx: %d/%d; mac: %02X:%02X:%02X:%02X:%02X:%02X; rssi: %d; upd: %d; type: %d; "
                             "lvl: %d; freq: %d; tmp: %d; battery: %d",
                             f.idx, f.count, m(0), m(1), m(2), m(3), m(4), m(5), f.rec.rssi, f.rec.upd,
                             f.rec.type, f.rec.lvl, f.rec.freq, f.rec.tmp, f.rec.battery);
}

std::optional<t_base_bind_reply> decode_base_bind_reply(const uint8_t* raw, int len) {
    if (!raw || len < LLS_PARAM_FRAME_LEN || raw[2] != LLS_CMD_PARAM)
        return std::nullopt;
    t_base_bind_reply r;
    r.param_idx = raw[LLS_PARAM_IDX_OFS];
    r.status = raw[LLS_PARAM_OP_OFS];
    // Only a value length of 7 or more carries the MAC and address. Otherwise they stay empty and
    // 0, and has_value tells the reader so.
    r.has_value = raw[LLS_PARAM_LEN_OFS] >= 7;
    if (r.has_value) {
        r.mac = QByteArray(reinterpret_cast<const char*>(raw + LLS_PARAM_VALUE_OFS), 6);
        r.address = raw[LLS_PARAM_VALUE_OFS + 6];
    }
    return r;
}
} // namespace zm
