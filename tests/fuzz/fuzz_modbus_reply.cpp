// Modbus RTU replies as the flow meter form gets them, one adapter payload each: the codec's check and
// the client's one open read. A reply passes only with a CRC that verifies and the unit, function and
// byte count of the read, its register bytes are bytes that arrived before the CRC, and a reply answers
// the open read once.
#include "flowmeter/modbusclient.h"
#include "flowmeter/modbuscodec.h"
#include "fuzz_support.h"

namespace {
using Codec = t_modbus_codec;

void check_codec(const std::vector<uint8_t>& p) {
    const uint8_t* d = p.empty() ? nullptr : p.data();
    const Codec::Reply r = Codec::check_reply(d, p.size());
    if (p.size() < 2) {
        FUZZ_CHECK(r.status == Codec::Check::TooShort);
        return;
    }
    const bool crc_ok = fuzz::modbus_residue(d, p.size()) == 0;
    FUZZ_CHECK((r.status == Codec::Check::Ok) == crc_ok);
    FUZZ_CHECK(crc_ok || r.status == Codec::Check::BadCrc);
    if (!crc_ok)
        return;
    const int present = static_cast<int>(p.size()) - Codec::REPLY_HEADER_LEN - Codec::CRC_LEN;
    FUZZ_CHECK(r.data_len >= 0 && r.data_len <= std::max(0, present) && r.data_len <= r.byte_count);
    FUZZ_CHECK(!r.exception || r.data_len == 0);
    FUZZ_CHECK(r.exception == (p.size() >= 4 && (p[1] & Codec::EXCEPTION_FLAG)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    fuzz::Input in(data, std::min(size, fuzz::STEPS_INPUT_MAX));
    t_modbus_client client;
    qint64 now = 1000;
    // Each step: a control byte (open a read / time passes / a payload of up to 63 bytes), then its bytes.
    while (!in.empty()) {
        const uint8_t ctl = in.byte();
        if (ctl >= 0xC0) {
            const uint16_t reg = in.u16();
            // A block read as the flow meter form sends it; the seeds answer such reads.
            client.open(0xFF, Codec::FN_READ_INPUT_REGISTERS, reg, 16, now);
            FUZZ_CHECK(client.is_open() && client.start_reg() == reg);
            continue;
        }
        if (ctl >= 0x80) {
            const bool was_open = client.is_open();
            now += (ctl & 0x3F) * 20;
            client.expire(now);
            FUZZ_CHECK(!client.is_open() || was_open);
            continue;
        }
        const std::vector<uint8_t> payload = in.take(ctl & 0x3F);
        check_codec(payload);
        const bool was_open = client.is_open();
        const uint16_t reg = client.start_reg();
        const bool answered =
            client.feed(payload.empty() ? nullptr : payload.data(), static_cast<int>(payload.size()), now);
        if (!answered) {
            FUZZ_CHECK(client.is_open() == was_open);
            continue;
        }
        FUZZ_CHECK(was_open && !client.is_open());
        FUZZ_CHECK(fuzz::modbus_residue(payload.data(), payload.size()) == 0);
        // Only the read's own reply or its exception answers it.
        FUZZ_CHECK(payload[0] == 0xFF && (payload[1] == 0x84 || (payload[1] == 0x04 && payload[2] == 32)));
        const t_modbus_client::Reply& r = client.reply();
        FUZZ_CHECK(r.start_reg == reg);
        FUZZ_CHECK(r.reg_bytes + Codec::REPLY_HEADER_LEN + Codec::CRC_LEN <= int(payload.size()) ||
                   r.reg_bytes == 0);
        FUZZ_CHECK(std::memcmp(r.words, payload.data() + (r.reg_bytes ? 3 : 0), r.reg_bytes) == 0);
        for (size_t i = r.reg_bytes; i < sizeof(r.words); ++i)
            FUZZ_CHECK(reinterpret_cast<const uint8_t*>(r.words)[i] == 0);
    }
    return 0;
}
