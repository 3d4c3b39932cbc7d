// The BLE base station's replies on RS485 as its form reads them (a peer record, the answer to a bind or
// unbind), the same peer as the station's BLE side reports it, and the requests built from what came
// back. Fields are taken only from bytes that arrived; a MAC is six bytes and shows as 17 characters.
#include "blebase/blebaseprotocol.h"
#include "fuzz_support.h"
#include "lls/llsprotocol.h"

using namespace zm;

namespace {
void check_rec(const t_ble_base_data_rec& rec, const uint8_t* mac) {
    FUZZ_CHECK(rec.mac.size() == t_ble_base_data_rec::MAC_LEN &&
               std::memcmp(rec.mac.constData(), mac, 6) == 0);
    FUZZ_CHECK(rec.mac_text.size() == 17 &&
               rec.name == QLatin1String("BLE_BASE_") + QString(rec.mac_text).remove(':'));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const std::vector<uint8_t> raw(data, data + std::min<size_t>(size, t_lls_data_read_reply::MAX_LEN));
    const uint8_t* r = raw.empty() ? nullptr : raw.data();
    const int len = static_cast<int>(raw.size());

    const auto peer = decode_base_peer_frame(r, len);
    FUZZ_CHECK(peer.has_value() == (len >= t_ble_base_data_rec::PEER_FRAME_LEN && r[2] == LLS_CMD_BASE_PEER));
    if (peer) {
        FUZZ_CHECK(peer->address == r[1] && peer->idx == r[3] && peer->count == r[4]);
        check_rec(peer->rec, r + 5);
        FUZZ_CHECK(peer->rec.rssi == int8_t(r[11]) && peer->rec.battery == r[23]);
        FUZZ_CHECK(!base_peer_log_line(*peer).isEmpty());
        // The form asks for the next peer with a sealed five-byte request.
        const QByteArray next = build_base_peer_request(uint8_t(peer->idx + 1));
        FUZZ_CHECK(next.size() == BASE_PEER_REQUEST_LEN &&
                   fuzz::dallas_residue(reinterpret_cast<const uint8_t*>(next.constData()), 5) == 0);
    }

    const auto bind = decode_base_bind_reply(r, len);
    FUZZ_CHECK(bind.has_value() == (len >= LLS_PARAM_FRAME_LEN && r[2] == LLS_CMD_PARAM));
    if (bind) {
        FUZZ_CHECK(bind->param_idx == r[LLS_PARAM_IDX_OFS] && bind->status == r[LLS_PARAM_OP_OFS]);
        FUZZ_CHECK(bind->has_value == (r[LLS_PARAM_LEN_OFS] >= 7));
        if (bind->has_value) {
            FUZZ_CHECK(bind->mac.size() == 6 && bind->address == r[LLS_PARAM_VALUE_OFS + 6]);
            // The same peer bound again: a sealed frame that reads back as the reply did.
            const QByteArray again = build_base_bind(BASE_PARAM_BIND, bind->mac, bind->address);
            const auto* a = reinterpret_cast<const uint8_t*>(again.constData());
            FUZZ_CHECK(again.size() == BASE_BIND_FRAME_LEN &&
                       fuzz::dallas_residue(a, size_t(again.size())) == 0);
            const auto back = decode_base_bind_reply(a, again.size());
            FUZZ_CHECK(back && back->mac == bind->mac && back->address == bind->address &&
                       back->param_idx == BASE_PARAM_BIND);
        } else {
            FUZZ_CHECK(bind->mac.isEmpty());
        }
    }

    const auto rec = t_ble_base_data_rec::from_ble_record(r, len);
    FUZZ_CHECK(rec.has_value() == (len >= t_ble_base_data_rec::BLE_RECORD_LEN));
    if (rec) {
        check_rec(*rec, r);
        FUZZ_CHECK(rec->type == r[11] && rec->bound == r[12] && rec->bound_address == r[13]);
        FUZZ_CHECK(rec->type_name.isEmpty() == (rec->type != 0 && rec->type != 2));
    }
    return 0;
}
