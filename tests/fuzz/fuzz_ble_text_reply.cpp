// The AT text reply parser, for every device type, and the masking of command texts for the log. A reply
// fills only widgets that exist, with values their widgets can take; a masked command never shows a
// password argument.
#include "ble/blecommands.h"
#include "ble/blereply.h"
#include "fuzz_support.h"

#include <QStringList>

using namespace zm;

namespace {
void check_reply(const QString& text, int device_type) {
    const t_ble_text_reply r = parse_ble_text_reply(text, device_type);
    const QStringList f = text.split(QLatin1Char(','));
    FUZZ_CHECK(r.key == f[0].mid(6));
    const bool error_word = f.size() > 1 && (f[1] == QLatin1String("ERROR_PASSWORD") ||
                                             f[1] == QLatin1String("ERROR_PESMISSION"));
    FUZZ_CHECK(r.succeeded == !error_word);
    FUZZ_CHECK(r.succeeded || (!r.box_title.isEmpty() && !r.box_text.isEmpty() && !r.parsed));
    FUZZ_CHECK(r.parsed || r.short_reply.isEmpty());
    const auto& o = r.fields;
    if (o.cb_avg_mode)
        FUZZ_CHECK(*o.cb_avg_mode >= 0 && *o.cb_avg_mode < BLE_AVG_MODE_ITEMS);
    if (o.cb_tc_method)
        FUZZ_CHECK(*o.cb_tc_method >= 0 && *o.cb_tc_method < BLE_TC_METHOD_ITEMS);
    // A field exists only for a key that names it, and only when the reply carried it.
    if (o.lbl_hw_version)
        FUZZ_CHECK(r.key == QLatin1String("TVER") && f.size() > 5 && *o.lbl_hw_version == f[5]);
    if (o.cb_use_rs232)
        FUZZ_CHECK(r.key == QLatin1String("SPED") && f.size() > 3);
    if (o.lbl_full_state)
        FUZZ_CHECK(r.key == QLatin1String("PRMS") && f.size() > 7 && device_type != BLE_DEV_SENS &&
                   device_type != BLE_DEV_TRACK);
}

void check_mask(const QString& cmd) {
    const QString masked = ble_mask_command(cmd);
    const int eq = cmd.indexOf(QLatin1Char('='));
    const QString args = eq < 0 ? QString() : cmd.mid(eq + 1);
    if (eq < 0 || args.isEmpty() || args == QLatin1String("?")) {
        FUZZ_CHECK(masked == cmd);
        return;
    }
    FUZZ_CHECK(masked.left(eq + 1) == cmd.left(eq + 1));
    const QStringList in = args.split(QLatin1Char(','));
    const QStringList out = masked.mid(eq + 1).split(QLatin1Char(','));
    FUZZ_CHECK(out.size() == in.size() && out[0] == QLatin1String("****"));
    const QString key = cmd.left(eq).right(4).toUpper();
    if ((key == QLatin1String("SUPW") || key == QLatin1String("SMPW")) && in.size() > 1)
        FUZZ_CHECK(out[1] == QLatin1String("****"));
    for (int i = 2; i < in.size(); ++i)
        FUZZ_CHECK(out[i] == in[i]);

    const QString too_long = ble_command_too_long(cmd);
    FUZZ_CHECK(too_long.isEmpty() == (ble_command_size(cmd) <= BLE_CMD_MAX_LEN));
    FUZZ_CHECK(ble_command_size(cmd) == cmd.toUtf8().size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    fuzz::Input in(data, size);
    const int device_type = in.byte() % 6; // the five types and one the list never gives
    // Replies arrive as Latin-1 text; commands are typed, so they may hold any character.
    const QByteArray rest = fuzz::bytes(in.rest());
    check_reply(QString::fromLatin1(rest), device_type);
    check_mask(QString::fromUtf8(rest));
    return 0;
}
