// The CAN receive record (packet type 3) and the transmit record built from what it decoded.
#include "fuzz_support.h"
#include "link/adapterpacket.h"

using namespace zm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const std::vector<uint8_t> packet = fuzz::fixed(data, size, PACKET_SIZE);
    const uint8_t* p = packet.data();

    const t_device_can_data can = decode_can_data(p);
    FUZZ_CHECK(can.claimed == p[1]);
    FUZZ_CHECK(can.count == std::min<int>(p[1], CAN_FRAMES_MAX));
    FUZZ_CHECK(3 + can.count * CAN_FRAME_SIZE <= PACKET_SIZE);
    for (int i = 0; i < can.count; ++i) {
        const uint8_t* f = p + 3 + i * CAN_FRAME_SIZE;
        FUZZ_CHECK(can.frames[i].id == get_u32(f) && can.frames[i].len == f[4]);
        FUZZ_CHECK(std::memcmp(can.frames[i].data, f + 5, 8) == 0);
        // "%08X: %d: " and eight "%02X" joined by ':' whatever the length byte claims.
        const QString shown = format_can_frame(can.frames[i]);
        FUZZ_CHECK(shown.size() == 8 + 2 + QString::number(f[4]).size() + 2 + 8 * 2 + 7);
    }

    // Sent back as a transmit record: the same frames, byte for byte, and zeros after them.
    const uint8_t param = size > PACKET_SIZE ? data[PACKET_SIZE] : 4;
    const Packet tx = build_can_tx(can.frames, param, can.claimed);
    FUZZ_CHECK(tx[0] == PKT_CAN_TX && tx[1] == can.count && tx[2] == param);
    const int used = 3 + can.count * CAN_FRAME_SIZE;
    FUZZ_CHECK(std::memcmp(&tx[3], p + 3, static_cast<size_t>(used - 3)) == 0);
    for (int i = used; i < PACKET_SIZE; ++i)
        FUZZ_CHECK(tx[i] == 0);
    return 0;
}
