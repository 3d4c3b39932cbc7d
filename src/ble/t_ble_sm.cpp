/*
 * Turns connect, disconnect and command requests into adapter frames and settles each one from the
 * adapter's link records or from a tick count. sm_state says whether a request is in progress,
 * req_kind says which one, and tick_count counted against timeout_ticks limits how long it may
 * wait. The owner must call on_tick() on its timer and pass every link record to on_ble_packet().
 * A command's answer comes in two steps: a state record makes the machine ask for a read, and a
 * kind-3 record then carries the data.
 */
#include "ble/t_ble_sm.h"

#include "ble/blecommands.h"
#include "common/logcategories.h"

#include <QDebug>
#include <cstring>

t_ble_sm::t_ble_sm(QObject* parent) : QObject(parent) {}

void t_ble_sm::complete(t_sm_res res, uint8_t* data, uint8_t len) {
    emit on_complete(res, data, len);
}

// Connect and disconnect are allowed while the link is down; only commands need it up. A refusal
// is reported through on_complete at once.
bool t_ble_sm::check_ready(bool is_command) {
    if (is_command && link_down) {
        complete(sm_res_not_connected);
        return false;
    }
    if (sm_state == STATE_IDLE)
        return true;
    complete(sm_res_busy);
    return false;
}

void t_ble_sm::do_connect(const QByteArray& mac, uint8_t address_type) {
    if (!check_ready(false))
        return;
    req_kind = REQ_CONNECT;
    qCDebug(lcBle) << "ble_sm.do_connect()";
    uint8_t frame[zm::BLE_PAYLOAD_MAX] = {};
    frame[0] = BLE_OP_CONNECT;
    // A MAC shorter than six bytes leaves the remaining bytes zero. Frame byte 7 is the address
    // type.
    std::memcpy(frame + 1, mac.constData(), static_cast<size_t>(qMin(mac.size(), 6)));
    frame[7] = address_type;
    timeout_ticks = CONNECT_TIMEOUT_TICKS;
    tick_count = 0;
    // Completion comes from a state record, or a time-out on tick 41, since on_tick fires only
    // when tick_count exceeds timeout_ticks.
    sm_state = STATE_WAITING;
    emit send_ble_request(frame, sizeof(frame));
}

void t_ble_sm::do_disconnect() {
    if (!check_ready(false))
        return;
    qCDebug(lcBle) << "ble_sm.do_disconnect()";
    req_kind = REQ_DISCONNECT;
    timeout_ticks = COMMAND_TIMEOUT_TICKS;
    tick_count = 0;
    sm_state = STATE_WAITING;
    uint8_t frame[zm::BLE_PAYLOAD_MAX] = {};
    frame[0] = BLE_OP_DISCONNECT;
    emit send_ble_request(frame, sizeof(frame));
}

void t_ble_sm::send_cmd(const QString& text) {
    // Checked before anything else: a password cut to fit would be sent as a different password.
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > zm::BLE_CMD_MAX_LEN) {
        qCDebug(lcBle).noquote() << "ble_sm: command too long, not sent: " + zm::ble_mask_command(text);
        complete(sm_res_too_long);
        return;
    }
    if (!check_ready(true))
        return;
    req_kind = REQ_COMMAND;
    timeout_ticks = COMMAND_TIMEOUT_TICKS;
    tick_count = 0;
    sm_state = STATE_WAITING;
    uint8_t frame[zm::BLE_PAYLOAD_MAX] = {};
    frame[0] = BLE_OP_WRITE;
    // The length byte counts one more than the text's UTF-8 bytes: "AT" gives 3.
    frame[1] = static_cast<uint8_t>(bytes.size() + 1);
    std::memcpy(frame + 2, bytes.constData(), static_cast<size_t>(bytes.size()));
    emit send_ble_request(frame, sizeof(frame));
}

void t_ble_sm::send_delayed(const QString& text) {
    // Refused at once rather than on the fourth tick, so that the request waiting now is not abandoned
    // for a command that can never go out.
    if (zm::ble_command_size(text) > zm::BLE_CMD_MAX_LEN) {
        qCDebug(lcBle).noquote() << "ble_sm: command too long, not sent: " + zm::ble_mask_command(text);
        complete(sm_res_too_long);
        return;
    }
    // The state is replaced without check_ready(), so a request already waiting is dropped without
    // being reported.
    pending_cmd = text;
    timeout_ticks = DELAY_TICKS;
    req_kind = REQ_DELAYED;
    sm_state = STATE_DELAYED;
}

void t_ble_sm::abandon() {
    if (sm_state != STATE_IDLE)
        qCDebug(lcBle) << "ble_sm: request abandoned";
    sm_state = STATE_IDLE;
    tick_count = 0;
    pending_cmd.clear();
}

void t_ble_sm::on_tick() {
    if (sm_state == STATE_IDLE)
        return;
    if (sm_state == STATE_DELAYED) {
        // Ticks 1 to 3 count DELAY_TICKS down, and the command goes out on the fourth.
        if (timeout_ticks > 0) {
            --timeout_ticks;
            return;
        }
        sm_state = STATE_IDLE;
        if (req_kind == REQ_DELAYED) {
            qCDebug(lcBle).noquote() << "Send delayed: " + zm::ble_mask_command(pending_cmd);
            // send_cmd() resets tick_count to 0 on success, so the ++ below starts the command's
            // own count. If the link is down, it reports not_connected; timeout_ticks is then 0,
            // so the ++ also reports a time-out on this tick.
            send_cmd(pending_cmd);
        }
    }
    ++tick_count;
    if (tick_count > timeout_ticks) {
        tick_count = 0;
        sm_state = STATE_IDLE;
        complete(sm_res_timeout);
    }
}

void t_ble_sm::on_ble_packet(const zm::t_ble_cfg_data_struct* record) {
    if (!record)
        return;
    switch (record->kind) {
    case 2:
        process_ble_state(record->body);
        break;
    case 3: {
        if (sm_state == STATE_IDLE || req_kind != REQ_COMMAND)
            return; // late or unasked data
        // Body byte 0 is the data length, and the data follows it.
        const uint8_t n = record->body[0];
        if (n > DATA_MAX) {
            qCDebug(lcBle).noquote() << "ble_sm: data record claims " + QString::number(n) +
                                            " bytes; a record holds " + QString::number(DATA_MAX);
            return;
        }
        tick_count = 0;
        sm_state = STATE_IDLE;
        // The receiver gets its own copy: the record stays the caller's.
        uint8_t data[DATA_MAX] = {};
        std::memcpy(data, record->body + 1, n);
        complete(sm_res_ok, data, n);
        break;
    }
    default:
        break;
    }
}

void t_ble_sm::process_ble_state(const uint8_t* body) {
    qCDebug(lcBle).noquote() << "ble_sm.process_ble_state. cmd: " + QString::number(body[0]) +
                                    "; state: " + QString::number(body[1]);
    switch (body[1]) {
    case 1:
        // A waiting request of any kind, a command included, ends as sm_res_connected here.
        link_down = 0;
        qCDebug(lcBle) << "ble.sm connected state";
        if (sm_state != STATE_IDLE) {
            tick_count = 0;
            sm_state = STATE_IDLE;
            complete(sm_res_connected);
        }
        break;
    case 2:
    case 4:
        link_down = 1;
        if (sm_state != STATE_IDLE) {
            tick_count = 0;
            sm_state = STATE_IDLE;
            complete(sm_res_link_lost);
        }
        break;
    case 5:
        if (sm_state != STATE_IDLE && req_kind == REQ_COMMAND) {
            tick_count = 0;
            // The request stays waiting: the answer arrives as a kind-3 record, and its time-out
            // restarts from 0.
            uint8_t frame[2] = {BLE_OP_READ, READ_LEN};
            emit send_ble_request(frame, sizeof(frame));
        }
        break;
    default:
        break;
    }
}
