// A HID report as the exchanger reads it, and the packet it carries decoded as the main window and the
// device holder decode it; then the packet builders, fed the same bytes, read back through the decoders.
#include "common/bytes.h"
#include "fuzz_support.h"
#include "link/adapterpacket.h"

using namespace zm;

namespace {
void check_report_text(const uint8_t* report, int n) {
    const QString text = report_text(report, n);
    const int body = n <= 1 ? 0 : std::min(n, HID_REPORT_SIZE) - 1;
    FUZZ_CHECK(text.size() <= body);
    for (int i = 0; i < text.size(); ++i)
        FUZZ_CHECK(text[i].unicode() == report[1 + i] && report[1 + i] != 0);
    FUZZ_CHECK(text.size() == body || report[1 + text.size()] == 0);
}

void check_packet(const uint8_t* p) {
    switch (p[0]) {
    case PKT_RS232_RX:
    case PKT_RS485_RX: {
        const BusData d = decode_bus_data(p);
        FUZZ_CHECK(d.data == p + 5);
        FUZZ_CHECK(d.len <= BUS_DATA_MAX && 5 + d.len <= PACKET_SIZE);
        FUZZ_CHECK(d.claimed == p[4]);
        FUZZ_CHECK(d.clamped == (p[4] > BUS_DATA_MAX));
        FUZZ_CHECK(d.clamped || d.len == p[4]);
        break;
    }
    case PKT_ADAPTER_INFO: {
        const t_adapter_info a = decode_adapter_info(p);
        FUZZ_CHECK(a.fw_date.size() <= 12 && !a.fw_date.contains(QChar(0)));
        FUZZ_CHECK(a.v_in == (p[1] | p[2] << 8) && a.can_speed == p[33]);
        FUZZ_CHECK(!can_speed_text(a.can_speed).isEmpty());
        break;
    }
    case PKT_BLE_RX: {
        const t_ble_cfg_data_struct b = decode_ble_cfg(p);
        FUZZ_CHECK(b.kind == p[1] && std::memcmp(b.body, p + 2, sizeof(b.body)) == 0);
        break;
    }
    case PKT_CAN_RX:
        FUZZ_CHECK(decode_can_data(p).count <= CAN_FRAMES_MAX);
        break;
    case PKT_CONFIG_VALUE:
        FUZZ_CHECK(decode_config_value(p).param_id == p[1]);
        break;
    default:
        break;
    }
}

void check_builders(const std::vector<uint8_t>& in) {
    const uint8_t* d = in.empty() ? nullptr : in.data();
    const auto n = static_cast<uint8_t>(std::min<size_t>(in.size(), 255));

    // A bus request keeps at most 58 data bytes, and the receive decoder reads back exactly those.
    t_bus_request req;
    req.packet_type = PKT_RS485_TX;
    req.len = n;
    req.data = d;
    const Packet bus = build_bus_request(req);
    const BusData back = decode_bus_data(bus.data());
    FUZZ_CHECK(back.len == std::min<int>(n, BUS_DATA_MAX) && !back.clamped);
    FUZZ_CHECK(back.len == 0 || std::memcmp(back.data, d, back.len) == 0);
    for (int i = 5 + back.len; i < PACKET_SIZE; ++i)
        FUZZ_CHECK(bus[i] == 0);

    // The BLE frame: magic, the payload cut to 42 and zero-padded, a CRC over bytes 1..46.
    const Packet ble = build_ble_tx_frame(d, in.size());
    FUZZ_CHECK(ble[0] == PKT_BLE_TX && get_u32(&ble[1]) == BLE_TX_MAGIC);
    const size_t kept = std::min<size_t>(in.size(), BLE_PAYLOAD_MAX);
    FUZZ_CHECK(kept == 0 || std::memcmp(&ble[5], d, kept) == 0);
    for (size_t i = 5 + kept; i < 47; ++i)
        FUZZ_CHECK(ble[i] == 0);
    FUZZ_CHECK(get_u16(&ble[47]) == crc16_ccitt_false(&ble[1], 46));
    for (int i = BLE_TX_FRAME_SIZE; i < PACKET_SIZE; ++i)
        FUZZ_CHECK(ble[i] == 0);

    // A text command: what fits comes back unchanged from a report; a longer one is cut to 61 bytes.
    QByteArray ascii;
    for (uint8_t c : in)
        if (c != 0 && c < 0x80)
            ascii.append(static_cast<char>(c));
    bool too_long = false;
    const auto report = build_text_report(QString::fromLatin1(ascii), &too_long);
    FUZZ_CHECK(report[0] == HID_REPORT_TEXT);
    FUZZ_CHECK(too_long == (ascii.size() >= HID_REPORT_SIZE));
    const QString text = report_text(report.data(), HID_REPORT_SIZE);
    FUZZ_CHECK(text.toLatin1() == (too_long ? ascii.left(61) : ascii));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    // The exchanger reads up to 64 bytes; a short read leaves zeros behind it in its buffer.
    const int n = static_cast<int>(std::min<size_t>(size, HID_REPORT_SIZE));
    const std::vector<uint8_t> report = fuzz::fixed(data, size, HID_REPORT_SIZE);
    check_report_text(report.data(), n);
    if (report[0] == HID_REPORT_PACKET) {
        const std::vector<uint8_t> packet(report.begin() + 1, report.end());
        check_packet(packet.data());
    }
    check_builders(std::vector<uint8_t>(data, data + size));
    return 0;
}
