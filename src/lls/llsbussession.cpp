#include "lls/llsbussession.h"

#include "common/bytes.h"
#include "common/clock.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QPointer>
#include <QStringBuilder>
#include <algorithm>

namespace {
// The calibration-table commands: what they do depends on the table they find.
bool is_table_command(const t_lls_cmd& c) {
    return !c.is_read && (c.idx == zm::LLS_P_ADD_CT_REC_CMD || c.idx == zm::LLS_P_REMOVE_CT_REC_CMD);
}

// What a table read-back says: record count, then the two parts.
constexpr uint8_t kTableParams[3] = {zm::LLS_P_REC_NUM, zm::LLS_P_CT_PART1, zm::LLS_P_CT_PART2};

bool same_records(const QVector<zm::t_ct_record>& a, const QVector<zm::t_ct_record>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const zm::t_ct_record& x, const zm::t_ct_record& y) {
                          return x.value == y.value && x.volume == y.volume;
                      });
}

enum class TableOutcome { Done, NotDone, Unknown };

// An add took effect when the table holds its record; a remove when the table is no longer the one it
// was sent to. Without the table before, a remove cannot be judged and is not repeated.
TableOutcome table_outcome(const t_lls_cmd& c, const QVector<zm::t_ct_record>& after) {
    if (c.idx == zm::LLS_P_ADD_CT_REC_CMD) {
        const uint16_t value = zm::get_u16(c.value), volume = zm::get_u16(c.value + 2);
        for (const zm::t_ct_record& r : after)
            if (r.value == value && r.volume == volume)
                return TableOutcome::Done;
        return TableOutcome::NotDone;
    }
    if (!c.table_known)
        return TableOutcome::Unknown;
    return same_records(after, c.table_before) ? TableOutcome::NotDone : TableOutcome::Done;
}

bool send_lls_frame(const zm::PacketSender& sender, const QByteArray& frame) {
    return sender.send_rs485(reinterpret_cast<const uint8_t*>(frame.constData()),
                             static_cast<uint8_t>(frame.size()));
}
} // namespace

namespace zm {
bool send_lls_read_data(const PacketSender& sender, uint8_t address) {
    qCDebug(lcLls).noquote() << "LLS Reading data sensor_id: " + QString::number(address);
    return send_lls_frame(sender, build_lls_read_data(address));
}

bool send_lls_read_param(const PacketSender& sender, uint8_t address, uint8_t idx) {
    qCDebug(lcLls).noquote() << "LLS Reading param_value. sensor_id: " + QString::number(address) +
                                    "; idx: " + QString::number(idx);
    return send_lls_frame(sender, build_lls_read_param(address, idx));
}

bool send_lls_write_param(const PacketSender& sender, uint8_t address, const t_param_value& pv) {
    return send_lls_frame(sender, build_lls_write_param(address, pv));
}
} // namespace zm

QVector<zm::t_ct_record> LLSBusSession::t_table_seen::records() const {
    QVector<zm::t_ct_record> out;
    for (int p = 0; p < 2; ++p)
        if (part_known[p])
            for (const zm::t_ct_record& r : part[p])
                if (!r.empty())
                    out << r;
    return out;
}

LLSBusSession::LLSBusSession(QObject* parent)
    : ZMSession(parent), framer([](uint8_t cmd) {
          qCDebug(lcLls).noquote() << QLatin1String("Request command data len: ") % QString::number(cmd, 16);
          return t_lls_framer::default_reply_len(cmd);
      }) {}

// Every receive path runs on the GUI thread, so the framer needs no lock. It is idle again before the
// reply is handed on, so a handler that spins an event loop may safely take the next chunk.
void LLSBusSession::reassemble(const uint8_t* data, int len) {
    t_lls_data_read_reply reply;
    if (framer.feed(data, len, zm::now_ms(), &reply))
        take_reply(reply);
}

void LLSBusSession::tick() {
    if (inflight_idx < 0 || zm::now_ms() - inflight_since >= zm::LLS_REPLY_LIMIT_MS) {
        inflight_idx = -1;
        if (!cmd_queue.isEmpty() && !m_busy)
            send_queued_command();
        else
            poll(false);
    }
    framer.expire(zm::now_ms());
}

void LLSBusSession::send_queued_command() {
    // A table command settled without a send leaves this tick's send to the next entry.
    while (!cmd_queue.isEmpty() && !table_command_may_send()) {
    }
    if (cmd_queue.isEmpty())
        return;
    // A copy: a transport that answered at once could acknowledge (and remove) the entry during the send.
    const t_lls_cmd c = cmd_queue.first();
    cmd_queue.first().retries = c.retries + 1;
    if (c.retries + 1 > MAX_SENDS) {
        // Out of the queue before it is reported: the report may show a box whose event loop keeps the
        // tick running, and a tick must not find the abandoned entry again.
        cmd_queue.removeFirst();
        if (!c.is_read)
            emit write_abandoned(c);
        emit command_failed(c.address);
        return;
    }
    if (c.is_read) {
        send_lls_read_param(c.address, static_cast<uint8_t>(c.idx));
    } else {
        t_param_value pv;
        pv.idx = c.idx;
        pv.len = c.len;
        std::copy(std::begin(c.value), std::end(c.value), pv.value);
        pv.pin = c.pin;
        pv.changed = c.changed;
        send_lls_write_param(c.address, pv);
    }
}
bool LLSBusSession::table_command_may_send() {
    t_lls_cmd& c = cmd_queue.first();
    if (!is_table_command(c))
        return true;
    const t_table_seen seen = table_seen.value(c.address);
    if (c.retries == 0) {
        c.table_known = seen.part_known[0] && seen.part_known[1];
        c.table_before = seen.records();
        return true;
    }
    const QString what = QString::number(c.idx) + " to " + QString::number(c.address);
    if (!c.checking) {
        // The reply was lost: the sensor may or may not have done it. Ask the table first.
        qCDebug(lcLls).noquote() << "LLS no reply to table command " + what + "; reading the table back";
        c.checking = true;
        std::copy(std::begin(seen.reads), std::end(seen.reads), c.reads_at_check);
        const uint8_t address = c.address;
        for (int k = 2; k >= 0; --k) {
            t_lls_cmd read;
            read.address = address;
            read.is_read = true;
            read.idx = kTableParams[k];
            cmd_queue.prepend(read);
        }
        return false;
    }
    c.checking = false;
    for (int k = 0; k < 3; ++k) {
        if (seen.reads[k] == c.reads_at_check[k]) {
            // The read-back itself failed (and said so); without it a repeat would be blind.
            qCDebug(lcLls).noquote() << "LLS table not read back; table command " + what + " not repeated";
            const t_lls_cmd settled = c;
            cmd_queue.removeFirst();
            emit table_write_settled(settled, false);
            return false;
        }
    }
    const QVector<zm::t_ct_record> after = seen.records();
    TableOutcome outcome = table_outcome(c, after);
    if (seen.rec_num != after.size())
        outcome = TableOutcome::Unknown; // the count and the parts disagree: trust neither
    switch (outcome) {
    case TableOutcome::NotDone:
        qCDebug(lcLls).noquote() << "LLS table command " + what + " did not take effect; sending it again";
        return true;
    case TableOutcome::Done:
        qCDebug(lcLls).noquote() << "LLS table command " + what + " took effect; its reply was lost";
        break;
    case TableOutcome::Unknown:
        qCDebug(lcLls).noquote() << "LLS table command " + what + ": effect unknown, not repeated";
        break;
    }
    // Out of the queue before it is reported, as an abandoned write is.
    const t_lls_cmd settled = c;
    cmd_queue.removeFirst();
    emit table_write_settled(settled, outcome == TableOutcome::Done);
    return false;
}

void LLSBusSession::note_table_reply(uint8_t address, const t_lls_data_read_reply& reply) {
    t_param_value pv;
    uint8_t status = 0;
    if (zm::decode_lls_param_reply(reply.raw, reply.len, &pv, &status) != zm::ParamReply::Ok)
        return;
    const auto* at = std::find(std::begin(kTableParams), std::end(kTableParams), pv.idx);
    if (at == std::end(kTableParams))
        return;
    const int k = static_cast<int>(at - std::begin(kTableParams));
    t_table_seen& seen = table_seen[address];
    if (k == 0) {
        seen.rec_num = static_cast<int>(pv.number());
    } else {
        zm::decode_ct_part(pv, seen.part[k - 1]);
        seen.part_known[k - 1] = true;
    }
    ++seen.reads[k];
}

void LLSBusSession::poll(bool after_param_reply) {
    if (m_busy || !m_sensors)
        return;
    const int count = m_sensors->sensor_count();
    for (int i = 0; i < count; ++i) {
        uint8_t idx = 0;
        if (m_sensors->sensor_next_param(i, idx)) {
            if (send_lls_read_param(m_sensors->sensor_address(i), idx)) {
                inflight_idx = idx;
                inflight_since = zm::now_ms();
            }
            return;
        }
    }
    if (after_param_reply || count == 0)
        return;
    if (poll_cursor >= count)
        poll_cursor = 0;
    send_lls_read_data(m_sensors->sensor_address(poll_cursor));
    if (++poll_cursor >= count)
        poll_cursor = 0;
}

void LLSBusSession::queue_write(uint8_t sensor_id, const t_param_value& value) {
    // The newest value of a plain parameter replaces a pending write of it, unless something was queued
    // for that parameter after the write (a read must not be answered with a value written later).
    t_lls_cmd* entry = nullptr;
    for (int i = cmd_queue.size() - 1; i >= 0; --i) {
        t_lls_cmd& c = cmd_queue[i];
        if (c.address == sensor_id && c.idx == value.idx) {
            if (!c.is_read && !zm::lls_is_command(c.idx))
                entry = &c;
            break;
        }
    }
    if (!entry) {
        t_lls_cmd c;
        c.address = sensor_id;
        c.is_read = false;
        c.idx = value.idx;
        cmd_queue.append(c);
        entry = &cmd_queue.last();
    }
    entry->len = value.len;
    std::copy(std::begin(value.value), std::end(value.value), entry->value);
    entry->pin = value.pin;
    entry->changed = value.changed;
    entry->retries = 0;
}

void LLSBusSession::queue_read(uint8_t sensor_id, uint8_t idx) {
    // A read of the parameter still waiting after the last write to that sensor brings the newest value
    // anyway. Any write may change it (a calibration record changes the table parts), so a read queued
    // before a write is not enough.
    for (int i = cmd_queue.size() - 1; i >= 0; --i) {
        const t_lls_cmd& c = cmd_queue[i];
        if (c.address != sensor_id)
            continue;
        if (!c.is_read)
            break;
        if (c.idx == idx && c.retries == 0)
            return;
    }
    t_lls_cmd c;
    c.address = sensor_id;
    c.is_read = true;
    c.idx = idx;
    cmd_queue.append(c);
}

void LLSBusSession::ack_queued_commands(const t_lls_data_read_reply& reply) {
    const uint8_t address = reply.address(), idx = reply.raw[zm::LLS_PARAM_IDX_OFS];
    // Only a sent entry can be answered; with sends from the head that is the first match. A sensor that
    // took a new address answers its address write from there.
    for (int i = 0; i < cmd_queue.size(); ++i) {
        const t_lls_cmd& c = cmd_queue[i];
        if (c.retries == 0 || c.idx != idx)
            continue;
        const bool moved = !c.is_read && idx == zm::LLS_P_NET_ADDRESS && c.len >= 1 && c.value[0] == address;
        if (c.address != address && !moved)
            continue;
        const t_lls_cmd done = c;
        cmd_queue.removeAt(i);
        if (moved && done.address != address)
            retarget_queue(done.address, address);
        if (!done.is_read)
            emit write_answered(address, done, reply);
        return;
    }
}

void LLSBusSession::retarget_queue(uint8_t from, uint8_t to) {
    for (t_lls_cmd& c : cmd_queue)
        if (c.address == from)
            c.address = to;
    if (table_seen.contains(from))
        table_seen.insert(to, table_seen.take(from));
}

void LLSBusSession::take_reply(const t_lls_data_read_reply& reply) {
    if (!m_busy) {
        // The receiver may spin an event loop (a box) in which the form and this session are closed.
        const QPointer<LLSBusSession> alive(this);
        emit reply_received(reply);
        if (!alive)
            return;
    }
    if (reply.cmd() == zm::LLS_CMD_PARAM && reply.len > zm::LLS_PARAM_IDX_OFS) {
        if (reply.raw[zm::LLS_PARAM_IDX_OFS] == inflight_idx)
            inflight_idx = -1;
        note_table_reply(reply.address(), reply);
        poll(true);
        ack_queued_commands(reply);
    }
}
