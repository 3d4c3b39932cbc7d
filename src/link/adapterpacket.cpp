/*
 * Packs the adapter's outgoing packets and HID text reports into zero-filled fixed-size arrays and
 * unpacks incoming packets field by field at fixed offsets, through the put_ and get_ helpers.
 * Every builder clips its count or length to what the packet holds, so no copy runs past the
 * array. The decoders take a pointer to a whole 63-byte packet and read at fixed offsets without
 * checking its length.
 */
#include "link/adapterpacket.h"

#include <algorithm>
#include <cstring>

namespace zm {

uint16_t crc16_ccitt_false(const uint8_t* data, size_t len) {
    // Each byte is XORed into the high byte and shifted out MSB first over eight steps; with len 0
    // the loop never runs and 0xFFFF comes back.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < len; ++i) {
        crc ^= static_cast<uint16_t>(data[i]) << 8;
        for (int b = 0; b < 8; ++b)
            crc =
                (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

std::array<uint8_t, HID_REPORT_SIZE> build_text_report(const QString& command, bool* too_long) {
    // Zero-filled, so a command shorter than 63 bytes is followed by zeros that end it.
    std::array<uint8_t, HID_REPORT_SIZE> r{};
    r[0] = HID_REPORT_TEXT;
    const QByteArray utf8 = command.toUtf8();
    // The body holds 63 bytes after the id byte, so a 64-byte command is already too long.
    const bool long_cmd = utf8.size() >= HID_REPORT_SIZE;
    if (too_long)
        *too_long = long_cmd;
    // 61 bytes and a terminator at byte 62 when the command does not fit; otherwise the whole text
    // (a 63-byte command fills the body without a terminator).
    const int n = long_cmd ? 61 : utf8.size();
    std::memcpy(r.data() + 1, utf8.constData(), static_cast<size_t>(n));
    return r;
}

QString report_text(const uint8_t* report, int report_len) {
    if (report_len <= 1)
        return QString();
    // Reads at most 63 body bytes and stops at the first zero: a 10-byte report gives at most 9
    // characters.
    const int body = std::min(report_len, HID_REPORT_SIZE) - 1;
    int n = 0;
    while (n < body && report[1 + n] != 0)
        ++n;
    // Bytes above 0x7F come back as single Latin-1 characters, not decoded as UTF-8.
    return QString::fromLatin1(reinterpret_cast<const char*>(report + 1), n);
}

Packet build_bus_request(const t_bus_request& req) {
    Packet p{};
    p[0] = req.packet_type;
    p[1] = req.mode;
    put_u16(&p[2], req.reply_wait);
    // Layout: type, mode, reply_wait at bytes 2..3, length at byte 4, data from byte 5. A len of
    // 60 writes 58 and copies 58.
    const uint8_t n = std::min<uint8_t>(req.len, BUS_DATA_MAX);
    p[4] = n;
    // With null data the length byte still says n while the body stays zero.
    if (req.data && n)
        std::memcpy(&p[5], req.data, n);
    return p;
}

Packet build_can_tx(const t_can_frame* frames, uint8_t param, uint8_t count) {
    Packet p{};
    // Four frames of 13 bytes after the 3 header bytes end at byte 55, inside the 63.
    const uint8_t n = std::min<uint8_t>(count, CAN_FRAMES_MAX);
    p[0] = PKT_CAN_TX;
    p[1] = n;
    p[2] = param;
    for (int i = 0; i < n && frames; ++i) {
        uint8_t* f = &p[3 + i * CAN_FRAME_SIZE];
        put_u32(f, frames[i].id);
        f[4] = frames[i].len;
        // All eight data bytes are copied whatever the frame's len says.
        std::memcpy(f + 5, frames[i].data, 8);
    }
    return p;
}

Packet build_config_read(uint8_t param_id) {
    Packet p{};
    p[0] = PKT_CONFIG_READ;
    p[1] = param_id;
    return p;
}

Packet build_config_write(uint8_t param_id, uint32_t value) {
    Packet p{};
    p[0] = PKT_CONFIG_WRITE;
    p[1] = param_id;
    put_u32(&p[2], value);
    return p;
}

Packet build_ble_tx_frame(const uint8_t* payload, size_t len) {
    Packet p{};
    p[0] = PKT_BLE_TX;
    put_u32(&p[1], BLE_TX_MAGIC);
    const size_t n = std::min<size_t>(len, BLE_PAYLOAD_MAX);
    if (payload && n)
        std::memcpy(&p[5], payload, n);
    // Stores the CRC at bytes 47..48; it covers the magic and all 42 payload bytes, zeros
    // included, so a short payload still yields a CRC over the full span.
    put_u16(&p[47], crc16_ccitt_false(&p[1], 46));
    return p;
}

BusData decode_bus_data(const uint8_t* packet) {
    BusData d;
    d.claimed = packet[4];
    // Points into the caller's packet: the result is valid only while that packet lives. A length
    // byte of 200 gives len 58 and clamped true.
    d.data = packet + 5;
    d.clamped = d.claimed > BUS_DATA_MAX;
    d.len = d.clamped ? static_cast<uint8_t>(BUS_DATA_MAX) : d.claimed;
    return d;
}

t_device_can_data decode_can_data(const uint8_t* packet) {
    t_device_can_data d;
    d.packet_type = packet[0];
    d.claimed = packet[1];
    // Byte 2 of the packet is not decoded; frames start at byte 3 as in build_can_tx.
    d.count = std::min<uint8_t>(packet[1], CAN_FRAMES_MAX);
    for (int i = 0; i < d.count; ++i) {
        const uint8_t* f = packet + 3 + i * CAN_FRAME_SIZE;
        d.frames[i].id = get_u32(f);
        d.frames[i].len = f[4];
        std::memcpy(d.frames[i].data, f + 5, 8);
    }
    return d;
}

QString format_can_frame(const t_can_frame& f) {
    // Prints all eight data bytes even when len is smaller.
    return QString::asprintf("%08X: %d: %02X:%02X:%02X:%02X:%02X:%02X:%02X:%02X", f.id, f.len, f.data[0],
                             f.data[1], f.data[2], f.data[3], f.data[4], f.data[5], f.data[6], f.data[7]);
}

t_device_config_param_value decode_config_value(const uint8_t* packet) {
    t_device_config_param_value v;
    v.packet_type = packet[0];
    v.param_id = packet[1];
    v.value = get_u32(packet + 2);
    return v;
}

t_ble_cfg_data_struct decode_ble_cfg(const uint8_t* packet) {
    t_ble_cfg_data_struct b;
    b.packet_type = packet[0];
    b.kind = packet[1];
    std::memcpy(b.body, packet + 2, sizeof(b.body));
    return b;
}

t_adapter_info decode_adapter_info(const uint8_t* packet) {
    t_adapter_info a;
    a.v_in = get_u16(packet + 1);
    a.freq = get_u16(packet + 5);
    a.counter = get_u32(packet + 7);
    int n = 0;
    // The firmware date is up to 12 characters at bytes 11..22, ending early at a zero.
    while (n < 12 && packet[11 + n] != 0)
        ++n;
    a.fw_date = QString::fromLatin1(reinterpret_cast<const char*>(packet + 11), n);
    a.fw_major = packet[23];
    a.fw_minor = packet[24];
    a.rs232_speed = get_u32(packet + 25);
    a.rs485_speed = get_u32(packet + 29);
    a.can_speed = packet[33];
    return a;
}

QString can_speed_text(uint8_t index) {
    static const char* const names[] = {"------", "50 kbps", "125 kbps", "250 kbps", "500 kbps", "1000 kbps"};
    // Index 0 shows "------"; 6 and above show, for example, "? (6)".
    if (index < 6)
        return QString::fromLatin1(names[index]);
    return QStringLiteral("? (%1)").arg(index);
}

QByteArray rs232_test_data() {
    // Built from a C string it holds the 15 digits only, so the zero is appended to make 16 bytes.
    QByteArray d("123456789012345");
    d.append('\0');
    return d;
}
} // namespace zm
