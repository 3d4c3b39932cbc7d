// LLS reply reassembly: a stream of chunks split where the fuzzer chooses, with time passing between
// them, through the tool's own length table, the base station's, or a table of any lengths at all.
// A reply handed out has its table length, the reply prefix and a CRC that verifies; the framer never
// holds more than its buffer.
#include "blebase/blebaseprotocol.h"
#include "common/bytes.h"
#include "fuzz_support.h"
#include "lls/llsframer.h"

#include <array>

using namespace zm;

namespace {
// What the forms do with a checked reply.
void decode_like_the_forms(const t_lls_data_read_reply& r) {
    t_lls_data d;
    const bool data_ok = decode_lls_read_data(r.raw, r.len, &d);
    FUZZ_CHECK(data_ok == (r.len >= LLS_READ_DATA_REPLY_LEN && r.cmd() == LLS_CMD_READ_DATA));
    if (data_ok)
        FUZZ_CHECK(d.address == r.address() && d.level == get_u16(r.raw + 4));

    t_param_value pv;
    uint8_t status = 0;
    const ParamReply pr = decode_lls_param_reply(r.raw, r.len, &pv, &status);
    if (pr == ParamReply::Ok)
        FUZZ_CHECK(pv.len <= t_param_value::VALUE_MAX && r.len >= LLS_PARAM_FRAME_LEN);

    const auto peer = decode_base_peer_frame(r.raw, r.len);
    FUZZ_CHECK(peer.has_value() ==
               (r.len >= t_ble_base_data_rec::PEER_FRAME_LEN && r.cmd() == LLS_CMD_BASE_PEER));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    fuzz::Input in(data, std::min(size, fuzz::STEPS_INPUT_MAX));

    std::array<uint8_t, 8> lengths{};
    t_lls_framer::LengthTable table;
    switch (in.byte() % 3) {
    case 0:
        table = t_lls_framer::default_reply_len;
        break;
    case 1:
        table = base_reply_len;
        break;
    default:
        for (uint8_t& l : lengths)
            l = in.byte();
        // -256..254: lengths no reply can have, as well as every length that fits.
        table = [&lengths](uint8_t cmd) { return int(int8_t(lengths[cmd & 7])) * 2; };
        break;
    }
    t_lls_framer framer(table);

    qint64 now = 1000;
    qint64 last_chunk = 0;
    while (!in.empty()) {
        const uint8_t ctl = in.byte();
        if (ctl & 0x80) {
            const int held = framer.held();
            now += (ctl & 0x7F) * 8;
            framer.expire(now);
            if (last_chunk > 0 && now - last_chunk > LLS_REPLY_LIMIT_MS)
                FUZZ_CHECK(framer.held() == 0);
            else
                FUZZ_CHECK(framer.held() == held);
            continue;
        }
        const std::vector<uint8_t> chunk = in.take(ctl & 0x7F);
        const int n = static_cast<int>(chunk.size());
        t_lls_data_read_reply out;
        out.len = -7; // untouched unless a reply is handed out
        const bool got = framer.feed(chunk.data(), n, now, &out);
        if (n > 0)
            last_chunk = now;
        FUZZ_CHECK(framer.held() >= 0 && framer.held() <= LLS_RX_BUF_SIZE);
        if (!got) {
            FUZZ_CHECK(out.len == -7);
            continue;
        }
        FUZZ_CHECK(out.len >= LLS_SHORT_REPLY_LEN && out.len <= LLS_RX_BUF_SIZE);
        FUZZ_CHECK(out.len == table(out.cmd()));
        FUZZ_CHECK(out.prefix() == LLS_PREFIX_REPLY);
        FUZZ_CHECK(fuzz::dallas_residue(out.raw, static_cast<size_t>(out.len)) == 0);
        // The chunk that completed the reply is its tail, and the framer waits for a new one.
        FUZZ_CHECK(n <= out.len && std::memcmp(out.raw + out.len - n, chunk.data(), size_t(n)) == 0);
        FUZZ_CHECK(framer.held() == 0);
        decode_like_the_forms(out);
    }
    return 0;
}
