// A checked LLS reply as the sensor tab reads it: the read-data reply, the parameter reply into a
// t_param_value, and what the tab makes of a parameter (calibration table part, firmware version,
// number). The value then goes back out in a write frame, which must carry it unchanged.
#include "common/bytes.h"
#include "fuzz_support.h"
#include "lls/llsprotocol.h"

using namespace zm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    // Replies reach the decoders from the framer, at most its buffer long.
    const std::vector<uint8_t> raw(data, data + std::min<size_t>(size, t_lls_data_read_reply::MAX_LEN));
    const uint8_t* r = raw.empty() ? nullptr : raw.data();
    const int len = static_cast<int>(raw.size());

    t_lls_data d;
    const bool data_ok = decode_lls_read_data(r, len, &d);
    FUZZ_CHECK(data_ok == (len >= LLS_READ_DATA_REPLY_LEN && r[2] == LLS_CMD_READ_DATA));
    if (data_ok)
        FUZZ_CHECK(d.temperature == int8_t(r[3]) && d.frequency == get_u16(r + 6));

    t_param_value pv;
    pv.len = 0xEE; // must be replaced on Ok, left alone otherwise
    uint8_t status = 0xA5;
    const ParamReply pr = decode_lls_param_reply(r, len, &pv, &status);
    const bool is_param = len >= 3 && r[2] == LLS_CMD_PARAM;
    const bool complete = is_param && len >= LLS_PARAM_FRAME_LEN;
    FUZZ_CHECK((pr == ParamReply::NotParam) == !is_param);
    FUZZ_CHECK((pr == ParamReply::Short) == (is_param && !complete));
    FUZZ_CHECK((pr == ParamReply::ValueTooLong) ==
               (complete && r[LLS_PARAM_LEN_OFS] > t_param_value::VALUE_MAX));
    FUZZ_CHECK(complete ? status == r[LLS_PARAM_OP_OFS] : status == 0xA5);
    if (pr != ParamReply::Ok) {
        FUZZ_CHECK(pv.len == 0xEE);
        return 0;
    }
    FUZZ_CHECK(pv.idx == r[LLS_PARAM_IDX_OFS] && pv.len == r[LLS_PARAM_LEN_OFS]);
    FUZZ_CHECK(pv.len <= t_param_value::VALUE_MAX && pv.pin.isEmpty() && pv.changed == 0);
    FUZZ_CHECK(std::memcmp(pv.value, r + LLS_PARAM_VALUE_OFS, pv.len) == 0);
    for (int i = pv.len; i < t_param_value::VALUE_MAX; ++i)
        FUZZ_CHECK(pv.value[i] == 0);

    const qint64 number = pv.number();
    FUZZ_CHECK(number >= -1 && number <= 0xFFFFFFFFLL);
    FUZZ_CHECK((number == -1) == (pv.len != 1 && pv.len != 2 && pv.len != 4));

    t_ct_record ct[LLS_CT_RECORDS_PER_PART];
    decode_ct_part(pv, ct);
    for (int k = 0; k < LLS_CT_RECORDS_PER_PART; ++k) {
        if (4 * k + 4 <= pv.len)
            FUZZ_CHECK(ct[k].value == get_u16(pv.value + 4 * k) &&
                       ct[k].volume == get_u16(pv.value + 4 * k + 2));
        else
            FUZZ_CHECK(ct[k].empty() && ct[k].volume == 0);
    }
    FUZZ_CHECK(!lls_fw_version_text(pv).isEmpty());

    // Written back (as the tab does after an edit): the same index, length and value bytes, sealed.
    const QByteArray w = build_lls_write_param(r[1], pv);
    const auto* wp = reinterpret_cast<const uint8_t*>(w.constData());
    FUZZ_CHECK(w.size() == LLS_PARAM_FRAME_LEN && wp[0] == LLS_PREFIX_REQUEST);
    FUZZ_CHECK(fuzz::dallas_residue(wp, size_t(w.size())) == 0);
    t_param_value back;
    uint8_t op = 0;
    FUZZ_CHECK(decode_lls_param_reply(wp, w.size(), &back, &op) == ParamReply::Ok);
    FUZZ_CHECK(op == LLS_OP_WRITE && back.idx == pv.idx && back.len == pv.len);
    FUZZ_CHECK(std::memcmp(back.value, pv.value, sizeof(pv.value)) == 0);
    return 0;
}
