// The adapter's configuration value (packet type 11), and the write record that sends a value back.
#include "fuzz_support.h"
#include "link/adapterpacket.h"

using namespace zm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const std::vector<uint8_t> packet = fuzz::fixed(data, size, PACKET_SIZE);
    const uint8_t* p = packet.data();

    const t_device_config_param_value v = decode_config_value(p);
    FUZZ_CHECK(v.packet_type == p[0] && v.param_id == p[1]);
    // The value is little-endian in bytes 2 to 5: bytes 01 02 03 04 give 0x04030201.
    FUZZ_CHECK(v.value ==
               (uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 24));

    // The write record takes the configuration value's layout: only byte 0 changes, so decoding
    // the write gives back the same id and value.
    const Packet w = build_config_write(v.param_id, v.value);
    FUZZ_CHECK(w[0] == PKT_CONFIG_WRITE && std::memcmp(&w[1], p + 1, 5) == 0);
    const t_device_config_param_value back = decode_config_value(w.data());
    FUZZ_CHECK(back.param_id == v.param_id && back.value == v.value);
    // Past the id and value, from byte 6 to the end of the packet, the write record is all zeros.
    for (int i = 6; i < PACKET_SIZE; ++i)
        FUZZ_CHECK(w[i] == 0);

    const Packet r = build_config_read(v.param_id);
    FUZZ_CHECK(r[0] == PKT_CONFIG_READ && r[1] == v.param_id);
    return 0;
}
