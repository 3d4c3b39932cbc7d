// A BLE device's data reply block, as the parameter dialog takes it from the link: a calibration table
// part, a base station peer list part, or a text line. Parts are read only from the bytes received, and
// what they yield is those bytes.
#include "ble/blereply.h"
#include "common/bytes.h"
#include "fuzz_support.h"

using namespace zm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    // A data record holds at most 60 bytes, but the decoders take any length they are given.
    const std::vector<uint8_t> block(data, data + size);
    const uint8_t* b = block.empty() ? nullptr : block.data();
    const int len = static_cast<int>(block.size());

    const BleReplyForm form = ble_reply_form(b, len);
    FUZZ_CHECK((form == BleReplyForm::Short) == (len <= BLE_REPLY_TYPE_OFS));

    t_ble_ct_part ct;
    QString error;
    if (decode_ble_ct_part(b, len, &ct, &error)) {
        FUZZ_CHECK(form == BleReplyForm::CtPart && len >= BLE_REPLY_BODY_OFS + 4 * BLE_CT_POINTS_PER_PART);
        FUZZ_CHECK(ct.part == b[BLE_REPLY_TYPE_OFS] - 1 && (ct.part == 1 || ct.part == 2));
        FUZZ_CHECK(ct.points.size() == BLE_CT_POINTS_PER_PART);
        for (int i = 0; i < ct.points.size(); ++i) {
            const t_ble_ct_point& p = ct.points[i];
            FUZZ_CHECK(p.index == (ct.part - 1) * BLE_CT_POINTS_PER_PART + i && p.index < 28);
            FUZZ_CHECK(p.reading == get_u16(b + 3 + 4 * i) && p.volume == get_u16(b + 5 + 4 * i));
            FUZZ_CHECK(!ble_ct_point_log(p).isEmpty());
        }
        FUZZ_CHECK(!ct.title().isEmpty());
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }

    t_ble_peer_part peers;
    error.clear();
    if (decode_ble_peer_part(b, len, &peers, &error)) {
        FUZZ_CHECK(form == BleReplyForm::PeerPart);
        FUZZ_CHECK(peers.part == b[BLE_REPLY_TYPE_OFS] - 16 && peers.part >= 0 && peers.part < 16);
        FUZZ_CHECK(peers.odd == (peers.part % 2 != 0));
        FUZZ_CHECK(peers.entries.size() == (peers.odd ? 0 : BLE_PEERS_PER_PART));
        for (int i = 0; i < peers.entries.size(); ++i) {
            const t_ble_peer_entry& e = peers.entries[i];
            const uint8_t* r = b + BLE_REPLY_BODY_OFS + i * t_ble_base_data_rec::BLE_RECORD_LEN;
            FUZZ_CHECK(e.index == peers.part + i);
            FUZZ_CHECK(e.raw.size() == t_ble_base_data_rec::BLE_RECORD_LEN &&
                       std::memcmp(e.raw.constData(), r, size_t(e.raw.size())) == 0);
            FUZZ_CHECK(e.empty == (QByteArray(6, '\xFF') == e.raw.left(6)));
            FUZZ_CHECK(e.rec.mac == e.raw.left(6) && e.rec.mac_text.size() == 17 &&
                       e.rec.name.size() == 9 + 12);
            FUZZ_CHECK(e.rec.rssi == int8_t(r[6]) && e.rec.bound_address == r[13]);
            FUZZ_CHECK(!e.record_log().isEmpty() && !e.index_log().isEmpty());
        }
        FUZZ_CHECK(!peers.log().isEmpty());
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }

    // The text: from byte 3 to the first NUL or the end of the block, whatever the type byte says.
    const QString text = ble_reply_text(b, len);
    FUZZ_CHECK(text.size() <= std::max(0, len - BLE_REPLY_BODY_OFS));
    for (int i = 0; i < text.size(); ++i)
        FUZZ_CHECK(text[i].unicode() == b[BLE_REPLY_BODY_OFS + i] && text[i].unicode() != 0);
    if (form == BleReplyForm::Text)
        (void)parse_ble_text_reply(text, len > 0 ? b[0] % 5 : 0);
    return 0;
}
