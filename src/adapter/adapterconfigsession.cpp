/*
 * Drives the adapter's parameter chain one request at a time. request_current sends a read, or
 * during a save whatever save_param picked, and on_config_value moves param_idx on only when
 * answers_current accepts the reply. Until then, tick keeps asking parameter 0 or lets check_stall
 * resend an unanswered request up to CHAIN_RESENDS times before it signals the stall. param_idx,
 * save_mode, awaiting_write and written_value are shared by all of these, so each reply is judged
 * against the request that request_current sent last.
 */
#include "adapter/adapterconfigsession.h"

#include "common/clock.h"
#include "common/logcategories.h"

#include <QDebug>

bool AdapterConfigSession::read_param(int id) {
    zm::Packet p = zm::build_config_read(static_cast<uint8_t>(id));
    return sender().send_raw(p.data(), zm::PACKET_SIZE);
}

bool AdapterConfigSession::write_param(int id, uint32_t value) {
    zm::Packet p = zm::build_config_write(static_cast<uint8_t>(id), value);
    return sender().send_raw(p.data(), zm::PACKET_SIZE);
}

bool AdapterConfigSession::save_param(int id) {
    // Parameter 6 always gets SAVE_MARK_VALUE (85). Other ids ask the callback, and with no
    // callback set, or a nullopt from it, the parameter is only read back.
    const std::optional<uint32_t> value = id == PARAM_SAVE_MARK
                                              ? std::optional<uint32_t>(SAVE_MARK_VALUE)
                                              : (save_value ? save_value(id) : std::nullopt);
    // Both fields are set before the send so that answers_current can hold the reply to the
    // written value; after a read, written_value is 0 and goes unchecked.
    awaiting_write = value.has_value();
    written_value = value.value_or(0);
    if (awaiting_write)
        return write_param(id, written_value);
    return read_param(id);
}

void AdapterConfigSession::request_current() {
    // Stamped on every send and resend, so check_stall counts CHAIN_REPLY_LIMIT_MS from the newest
    // request, not the first.
    request_time = zm::now_ms();
    if (save_mode == 1) {
        save_param(param_idx);
    } else {
        // A read's answer is taken with any value, so no written value may be checked against it.
        awaiting_write = false;
        read_param(param_idx);
    }
}

void AdapterConfigSession::start_save() {
    save_mode = 1;
    param_idx = 0;
    resends = 0;
    // Clearing stalled and emitting stall_cleared drops any message left by an earlier stalled
    // chain before the first write goes out.
    stalled = false;
    emit stall_cleared();
    request_current();
}

void AdapterConfigSession::tick() {
    if (suspended)
        return;
    // Until the adapter first answers, parameter 0 is asked every tick. A save's first write is not: an
    // answer to a read of 0 would carry the old value, and a lost write must be noticed and sent again.
    if (param_idx == 0 && save_mode == 0) {
        read_param(0);
        return;
    }
    check_stall();
}

void AdapterConfigSession::check_stall() {
    // Nothing is resent once the chain has ended (param_idx 7), after it was given up, or while
    // the newest request is younger than 2000 ms.
    if (param_idx >= PARAM_COUNT || stalled || zm::now_ms() - request_time < CHAIN_REPLY_LIMIT_MS)
        return;
    // Example: a parameter is sent, then resent no earlier than 2 s, 4 s and 6 s later; once 2 s
    // pass after the third resend, the chain stalls.
    if (resends < CHAIN_RESENDS) {
        ++resends;
        qCDebug(lcAdapter).noquote() << QStringLiteral(
                                            "Config param idx %1 not answered; sending again (%2 of %3)")
                                            .arg(param_idx)
                                            .arg(resends)
                                            .arg(CHAIN_RESENDS);
        request_current();
        return;
    }
    // stalled stops further checks, but a late answer for this parameter is still accepted by
    // on_config_value, which clears the stall and goes on.
    stalled = true;
    qCDebug(lcAdapter).noquote() << "Config chain stalled at param idx: " + QString::number(param_idx);
    emit chain_stalled(param_idx, save_mode == 1);
}

void AdapterConfigSession::on_config_value(const zm::t_device_config_param_value& v) {
    const int id = v.param_id;
    const uint32_t value = v.value;
    qCDebug(lcAdapter).noquote() << "Got config value. id: " + QString::number(id) +
                                        "; value: " + QString::number(value);
    // A late, repeated or foreign answer (one after the end of a chain included) changes nothing.
    if (!answers_current(id, value))
        return;
    // During a save, a parameter that was only read back emits neither signal.
    if (save_mode == 0)
        emit value_read(id, value);
    else if (awaiting_write)
        emit value_written(id, value);

    ++param_idx;
    resends = 0;
    if (stalled) {
        stalled = false;
        emit stall_cleared();
    }
    // After id 6, param_idx rests at 7, where answers_current drops every further answer until
    // start_save sets it back to 0.
    if (param_idx < PARAM_COUNT) {
        request_current();
        return;
    }
    if (save_mode == 0)
        emit read_finished();
    else
        emit save_finished();
}

bool AdapterConfigSession::answers_current(int id, uint32_t value) const {
    if (param_idx >= PARAM_COUNT || id != param_idx) {
        qCDebug(lcAdapter).noquote() << QStringLiteral("Config answer for param %1 dropped: waiting for %2")
                                            .arg(id)
                                            .arg(param_idx < PARAM_COUNT ? QString::number(param_idx)
                                                                         : QStringLiteral("none"));
        return false;
    }
    if (awaiting_write && value != written_value) {
        qCDebug(lcAdapter).noquote() << QStringLiteral(
                                            "Config param %1 answered %2 after %3 was written: waiting")
                                            .arg(id)
                                            .arg(value)
                                            .arg(written_value);
        return false;
    }
    return true;
}
