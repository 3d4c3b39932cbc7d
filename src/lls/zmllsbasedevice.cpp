/*
 * Ties an LLS-speaking device form to the RS485 line. Outgoing requests go through lls_sender into
 * send_raw. Incoming bytes reach the framer through the hook installed on the base form, which
 * feeds them in with the current time, hands each finished reply to on_lls_data_received and lets
 * a stale partial reply expire.
 */
#include "lls/zmllsbasedevice.h"

#include "common/clock.h"
#include "lls/llsbussession.h"

ZMLLSBaseDevice::ZMLLSBaseDevice(QWidget* parent)
    : ZMBaseDevice(parent),
      lls_sender([this](uint8_t* packet, uint8_t len) { return send_raw(packet, len); }),
      framer([this](uint8_t cmd) { return request_command_data_len(cmd); }) {
    // framer and hook are members already built before this body runs, so the hook's owner pointer
    // is usable from here on.
    install_lls_framer(&hook, t_lls_framer::default_reply_len);
}

bool ZMLLSBaseDevice::FramerHook::take(const uint8_t* data, int len) {
    return owner->framer.feed(data, len, zm::now_ms(), &reply);
}

void ZMLLSBaseDevice::FramerHook::deliver() {
    // A copy: the handler may take the next chunk (through a message box's event loop) before it returns.
    t_lls_data_read_reply r = reply;
    owner->on_lls_data_received(&r, static_cast<uint8_t>(r.len));
}

void ZMLLSBaseDevice::FramerHook::expire() {
    owner->framer.expire(zm::now_ms());
}

bool ZMLLSBaseDevice::send_lls_read_data(uint8_t address) {
    return zm::send_lls_read_data(lls_sender, address);
}

bool ZMLLSBaseDevice::send_lls_read_param(uint8_t address, uint8_t idx) {
    return zm::send_lls_read_param(lls_sender, address, idx);
}

bool ZMLLSBaseDevice::send_lls_write_param(uint8_t address, const t_param_value& pv) {
    return zm::send_lls_write_param(lls_sender, address, pv);
}
