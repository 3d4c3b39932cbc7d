#pragma once
// The adapter's 64-byte HID reports and the binary packets they carry. Every multi-byte field is read
// and written byte by byte, little-endian, so the wire layout never depends on struct packing.
#include "common/bytes.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zm {
constexpr uint16_t ADAPTER_VID = 0x0483;
constexpr uint16_t ADAPTER_PID = 0x5711;

constexpr int HID_REPORT_SIZE = 64;
constexpr int PACKET_SIZE = 63;
constexpr int BUS_DATA_MAX = 58; // 63 - 5 header bytes
constexpr int CAN_FRAMES_MAX = 4;
constexpr int CAN_FRAME_SIZE = 13;
constexpr int BLE_PAYLOAD_MAX = 42;
constexpr int BLE_TX_FRAME_SIZE = 49;
constexpr uint32_t BLE_TX_MAGIC = 0x15FEBEEF;

enum : uint8_t {
    HID_REPORT_DEBUG = 5,
    HID_REPORT_TEXT = 6,
    HID_REPORT_FW_REPLY = 7,
    HID_REPORT_FW_SEGMENT = 8,
    HID_REPORT_PACKET = 9,
};

enum : uint8_t {
    PKT_RS485_TX = 1,
    PKT_RS232_TX = 2,
    PKT_CAN_RX = 3,
    PKT_RS232_RX = 5,
    PKT_RS485_RX = 6,
    PKT_CAN_TX = 7,
    PKT_CONFIG_READ = 9,
    PKT_CONFIG_WRITE = 10,
    PKT_CONFIG_VALUE = 11,
    PKT_ADAPTER_INFO = 13,
    PKT_BLE_RX = 14,
    PKT_BLE_TX = 15,
};

using Packet = std::array<uint8_t, PACKET_SIZE>;

// CRC-16/CCITT-FALSE: poly 0x1021, init 0xFFFF, MSB first, no reflection, no final XOR.
uint16_t crc16_ccitt_false(const uint8_t* data, size_t len);

// --- text reports (id 6) ---
// One text command as a 64-byte report. A command of 64 bytes or more is cut to 61 bytes and
// `too_long` is set so the caller can log it.
std::array<uint8_t, HID_REPORT_SIZE> build_text_report(const QString& command, bool* too_long = nullptr);
// The zero-terminated text that starts at byte 1 of a received report (63 bytes at most).
QString report_text(const uint8_t* report, int report_len);

// --- PC -> adapter packets ---
struct t_bus_request {
    uint8_t packet_type = PKT_RS485_TX;
    uint8_t mode = 1;
    uint16_t reply_wait = 200;
    uint8_t len = 0;
    const uint8_t* data = nullptr;
};
// Builds a bus request; data beyond 58 bytes is not copied (len is clipped).
Packet build_bus_request(const t_bus_request& req);

struct t_can_frame {
    uint32_t id = 0;
    uint8_t len = 0;
    uint8_t data[8] = {};
};
// CAN transmit record (type 7); more than four frames are sent as four.
Packet build_can_tx(const t_can_frame* frames, uint8_t param, uint8_t count);

Packet build_config_read(uint8_t param_id);
Packet build_config_write(uint8_t param_id, uint32_t value);

// BLE tx frame (type 15): 49 meaningful bytes, payload cut to 42, CRC over bytes 1..46.
Packet build_ble_tx_frame(const uint8_t* payload, size_t len);

// --- adapter -> PC packets ---
struct BusData {
    const uint8_t* data = nullptr;
    uint8_t len = 0;
    bool clamped = false; // the length byte claimed more than fits in a packet
    uint8_t claimed = 0;
};
// Payload of a t_bus_data packet (types 5 and 6); the length is never allowed past the packet.
BusData decode_bus_data(const uint8_t* packet);

struct t_device_can_data {
    uint8_t packet_type = PKT_CAN_RX;
    uint8_t count = 0; // frames really decoded (at most four fit)
    uint8_t claimed = 0;
    t_can_frame frames[CAN_FRAMES_MAX];
};
t_device_can_data decode_can_data(const uint8_t* packet);
QString format_can_frame(const t_can_frame& f);

struct t_device_config_param_value {
    uint8_t packet_type = PKT_CONFIG_VALUE;
    uint8_t param_id = 0;
    uint32_t value = 0;
};
t_device_config_param_value decode_config_value(const uint8_t* packet);

struct t_ble_cfg_data_struct {
    uint8_t packet_type = PKT_BLE_RX;
    uint8_t kind = 0;
    uint8_t body[PACKET_SIZE - 2] = {};
};
t_ble_cfg_data_struct decode_ble_cfg(const uint8_t* packet);

struct t_adapter_info {
    uint16_t v_in = 0; // hundredths of a volt
    uint16_t freq = 0;
    uint32_t counter = 0;
    QString fw_date;
    uint8_t fw_major = 0;
    uint8_t fw_minor = 0;
    uint32_t rs232_speed = 0;
    uint32_t rs485_speed = 0;
    uint8_t can_speed = 0;
};
t_adapter_info decode_adapter_info(const uint8_t* packet);
// "------", "50 kbps", ... "1000 kbps"; an index with no text shows "? (N)".
QString can_speed_text(uint8_t index);

// --- the main window's RS232 test request ---
// The 16 test bytes: "123456789012345" and a zero.
QByteArray rs232_test_data();
} // namespace zm
