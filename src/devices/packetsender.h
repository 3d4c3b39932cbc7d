#pragma once
// Builds the adapter packets a conversation sends (bus requests, BLE frames, CAN records) and hands each
// to one sending function: the form's link. Shared by the forms and the sessions, so that a packet is
// built in one place whoever sends it.
#include "link/adapterpacket.h"

#include <cstdint>
#include <functional>

namespace zm {
class PacketSender {
  public:
    // Hands one adapter packet to the link; true when the link took it.
    using SendRaw = std::function<bool(uint8_t* packet, uint8_t len)>;

    PacketSender() = default;
    explicit PacketSender(SendRaw send) : m_send(std::move(send)) {}
    void set(SendRaw send) { m_send = std::move(send); }

    // Each: true when the packet was handed to the link.
    bool send_raw(uint8_t* packet, uint8_t len) const;
    bool send_packet(uint8_t packet_type, const uint8_t* data, uint8_t len) const;
    bool send_rs485(const uint8_t* data, uint8_t len) const;
    bool send_rs232(const uint8_t* data, uint8_t len) const;
    bool send_ble_frame(const uint8_t* data, uint8_t len) const;
    bool send_can_frames(const t_can_frame* frames, uint8_t param, uint8_t count) const;

  private:
    SendRaw m_send;
};
} // namespace zm
