/*
 * Builds each kind of adapter packet with the adapterpacket builders and passes it to the one
 * stored sending function. Every method returns false when no function is set or when the function
 * refuses the packet.
 */
#include "devices/packetsender.h"
#include "common/logcategories.h"

#include <QDebug>

namespace zm {
bool PacketSender::send_raw(uint8_t* packet, uint8_t len) const {
    // An unset std::function yields false here instead of throwing bad_function_call.
    return m_send && m_send(packet, len);
}

bool PacketSender::send_packet(uint8_t packet_type, const uint8_t* data, uint8_t len) const {
    t_bus_request req;
    req.packet_type = packet_type;
    req.mode = 1;
    // Every bus request gets the same mode and reply wait; only type, data and length vary.
    req.reply_wait = 200;
    req.len = len;
    req.data = data;
    // Only logged: build_bus_request still receives the full len.
    if (len > BUS_DATA_MAX)
        qCDebug(lcApp) << "Bus request too long, cut to" << BUS_DATA_MAX << "bytes. Requested len:" << len;
    Packet p = build_bus_request(req);
    // Bus requests and CAN records go out at PACKET_SIZE, BLE frames at BLE_TX_FRAME_SIZE.
    return send_raw(p.data(), PACKET_SIZE);
}

bool PacketSender::send_rs485(const uint8_t* data, uint8_t len) const {
    qCDebug(lcApp).noquote() << "Send rs485 request. len: " + QString::number(len);
    return send_packet(PKT_RS485_TX, data, len);
}

bool PacketSender::send_rs232(const uint8_t* data, uint8_t len) const {
    return send_packet(PKT_RS232_TX, data, len);
}

bool PacketSender::send_ble_frame(const uint8_t* data, uint8_t len) const {
    Packet p = build_ble_tx_frame(data, len);
    return send_raw(p.data(), BLE_TX_FRAME_SIZE);
}

bool PacketSender::send_can_frames(const t_can_frame* frames, uint8_t param, uint8_t count) const {
    Packet p = build_can_tx(frames, param, count);
    return send_raw(p.data(), PACKET_SIZE);
}
} // namespace zm
