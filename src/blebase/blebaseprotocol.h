#pragma once
// The BLE base station's requests on RS485. It speaks the LLS framing (prefix, address, command, CRC-8)
// with a peer-record command of its own and the LLS parameter command for bind and unbind.
#include "blebase/t_ble_base_data_rec.h"
#include "lls/llsframer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace zm {
constexpr uint8_t BASE_PARAM_BIND = 4;
constexpr uint8_t BASE_PARAM_UNBIND = 5;
constexpr int BASE_PEER_REQUEST_LEN = 5;
constexpr int BASE_BIND_FRAME_LEN = 48;

// Reply lengths of the station: 0xF0 48, 0x06 9, 0xF7 17, 0xF8 25, anything else 4.
int base_reply_len(uint8_t cmd);

// 31 00 F8 index CRC.
QByteArray build_base_peer_request(uint8_t peer_index);

// The 48-byte parameter write that binds (BASE_PARAM_BIND, new address) or unbinds (BASE_PARAM_UNBIND,
// current address) the peer with these six MAC bytes in received order. Empty when mac is not 6 bytes.
QByteArray build_base_bind(uint8_t param_idx, const QByteArray& mac, uint8_t address);

// One peer reply (t_base_peer_frame).
struct t_base_peer_frame {
    uint8_t address = 0;
    uint8_t idx = 0;
    uint8_t count = 0;
    t_ble_base_data_rec rec;
};
// Nothing when the reply is shorter than 25 bytes or is not a peer reply.
std::optional<t_base_peer_frame> decode_base_peer_frame(const uint8_t* raw, int len);
// "idx: 0/3; mac: 11:22:33:44:55:66; ..." with the MAC in received order.
QString base_peer_log_line(const t_base_peer_frame& f);

// The station's answer to a bind or unbind (a 48-byte parameter frame).
struct t_base_bind_reply {
    uint8_t param_idx = 0;
    uint8_t status = 0;
    bool has_value = false; // MAC and address present (value length 7 or more)
    QByteArray mac;
    uint8_t address = 0;
};
std::optional<t_base_bind_reply> decode_base_bind_reply(const uint8_t* raw, int len);
} // namespace zm
