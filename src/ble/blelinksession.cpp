#include "ble/blelinksession.h"

#include "ble/blecommands.h"
#include "common/logcategories.h"

#include <QDebug>

BleLinkSession::BleLinkSession(Client* c, QObject* parent) : ZMSession(parent), client(c) {
    connect(&sm, &t_ble_sm::send_ble_request, this,
            [this](uint8_t* data, uint8_t len) { sender().send_ble_frame(data, len); });
    connect(&sm, &t_ble_sm::on_complete, this, &BleLinkSession::on_sm_complete);
}

void BleLinkSession::on_ble_data(const zm::t_ble_cfg_data_struct& rec) {
    switch (rec.kind) {
    case 1: // a device report: the form's list, not the link
    case 2:
        break;
    case 3: {
        // The text part of a reply block: from record byte 6, never past the record.
        constexpr int kText = 4;
        int n = 0;
        while (kText + n < int(sizeof(rec.body)) && rec.body[kText + n] != 0)
            ++n;
        qCDebug(lcBle).noquote() << "RX data len: " + QString::number(rec.body[0]);
        // A device may echo the command it got, password and all.
        qCDebug(lcBle).noquote() << zm::ble_mask_reply(
            QString::fromLatin1(reinterpret_cast<const char*>(rec.body + kText), n));
        break;
    }
    default:
        qCDebug(lcBle).noquote() << "Skip unknown type " + QString::number(rec.kind);
        break;
    }
    sm.on_ble_packet(&rec);
    if (rec.kind == 2)
        drop_orphan_link();
}

void BleLinkSession::tick() {
    sm.on_tick();
    emit ticked();
}

void BleLinkSession::connect_device(const QByteArray& mac, uint8_t address_type) {
    in_use = true;
    m_mac = mac;
    m_device_read = false;
    m_mac = mac;
    drop_sequence();
    single_pending = false;
    sm.do_connect(mac, address_type);
}

void BleLinkSession::disconnect_device() {
    sm.do_disconnect();
}

void BleLinkSession::release() {
    in_use = false;
    drop_sequence();
    single_pending = false;
    sm.abandon();
    sm.do_disconnect();
}

void BleLinkSession::drop_orphan_link() {
    if (in_use || sm.is_link_down() || sm.state() != t_ble_sm::STATE_IDLE)
        return;
    // A connect answered after its dialog was closed: nobody will use the link, so it goes at once.
    qCDebug(lcBle) << "BLE link up with no dialog open: disconnecting";
    sm.do_disconnect();
}

void BleLinkSession::drop_sequence() {
    cmd_list.clear();
    cmd_idx = 0;
    read_sequence = false;
}

void BleLinkSession::send_command(const QString& cmd) {
    // A refusal (busy, no link, too long) is reported while send_cmd runs; it answers this command, and
    // must leave alone the request in flight and the flag that says whose answer comes next.
    requesting = true;
    request_refused = false;
    requested_cmd = cmd;
    sm.send_cmd(cmd);
    requesting = false;
    if (request_refused)
        return;
    current_cmd = cmd;
    single_pending = true;
}

void BleLinkSession::run_sequence(const QVector<QString>& list, bool reads_device) {
    cmd_list = list;
    read_sequence = reads_device;
    start_sequence();
}

void BleLinkSession::start_sequence() {
    cmd_idx = 0;
    // A single command still waiting is replaced by the sequence's first; its answer is not awaited.
    single_pending = false;
    emit controls_enabled(false);
    if (!cmd_list.isEmpty())
        send_next();
}

void BleLinkSession::send_next() {
    current_cmd = cmd_list.at(cmd_idx);
    emit sending(current_cmd);
    sm.send_delayed(current_cmd);
}

void BleLinkSession::on_sm_complete(t_sm_res res, uint8_t* data, uint8_t len) {
    qCDebug(lcBle).noquote() << "SM completed. res: " + QString::number(int(res)) +
                                    "; data_len: " + QString::number(len);
    emit outcome(res, len);
    if (requesting) {
        // The single command just asked for was refused; what is in flight goes on untouched.
        request_refused = true;
        if (res == sm_res_not_connected || res == sm_res_busy || res == sm_res_too_long)
            emit failed(res, requested_cmd);
        return;
    }
    const bool single = single_pending;
    single_pending = false;
    switch (res) {
    case sm_res_ok: {
        const bool ok = process_reply(data, len);
        if (ok)
            emit acknowledged(current_cmd);
        else
            emit refused(current_cmd);
        if (single) {
            // Answers of single commands never enable controls whose values were not read yet.
            if (m_device_read)
                emit controls_enabled(true);
            return;
        }
        if (ok && cmd_idx < cmd_list.size() - 1) {
            ++cmd_idx;
            send_next();
            return;
        }
        if (ok && read_sequence)
            m_device_read = true;
        drop_sequence();
        emit controls_enabled(true);
        break;
    }
    case sm_res_connected:
        if (!in_use) {
            drop_orphan_link();
            break;
        }
        emit connected();
        cmd_idx = 0;
        read_sequence = true;
        cmd_list = client->connect_sequence();
        if (!cmd_list.isEmpty())
            send_next();
        break;
    case sm_res_timeout:
    case sm_res_link_lost:
    case sm_res_not_connected:
    case sm_res_busy:
        emit failed(res, current_cmd);
        drop_sequence();
        break;
    case sm_res_too_long:
        // Nothing went out and nothing is waiting: the sequence ends here and the user may correct it.
        emit failed(res, current_cmd);
        drop_sequence();
        emit controls_enabled(true);
        break;
    }
}

bool BleLinkSession::process_reply(const uint8_t* data, int len) {
    QString error;
    switch (zm::ble_reply_form(data, len)) {
    case zm::BleReplyForm::CtPart: {
        zm::t_ble_ct_part part;
        if (!zm::decode_ble_ct_part(data, len, &part, &error))
            qCDebug(lcBle).noquote() << error;
        else
            emit ct_part_received(part);
        return true;
    }
    case zm::BleReplyForm::PeerPart: {
        zm::t_ble_peer_part part;
        if (!zm::decode_ble_peer_part(data, len, &part, &error))
            qCDebug(lcBle).noquote() << error;
        else
            emit peer_part_received(part);
        return true;
    }
    case zm::BleReplyForm::Short:
    case zm::BleReplyForm::Text:
        break;
    }
    const int type = len > zm::BLE_REPLY_TYPE_OFS ? data[zm::BLE_REPLY_TYPE_OFS] : 0;
    return client->accept_text_reply(zm::ble_reply_text(data, len), len, type);
}
