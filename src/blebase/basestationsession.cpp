/*
 * Polls a BLE base station over RS485 and decodes its replies. Each tick sends a request for one
 * peer record, cycling the index through the count the station last reported. Incoming bytes go to
 * an LLS framer that is given the station's reply lengths. A complete reply is sorted by its
 * command byte and emitted as a peer record or a bind answer. Bind and unbind share one send path,
 * which records the command for the log.
 */
#include "blebase/basestationsession.h"

#include "common/clock.h"
#include "common/logcategories.h"

#include <QDebug>

namespace {
QString hex(int v) {
    return QString::number(v, 16);
}
} // namespace

// The framer gets the expected length of a reply from its command byte. The station's lengths
// differ from plain LLS, so they come from base_reply_len.
BaseStationSession::BaseStationSession(QObject* parent)
    : ZMSession(parent), framer([this](uint8_t cmd) {
          qCDebug(lcBle).noquote() << "ZMBLEBaseDevice485 Request command data len: " + hex(cmd) +
                                          "; cmd_id: " + hex(cmd_id);
          return zm::base_reply_len(cmd);
      }) {}

void BaseStationSession::tick() {
    // Before any record arrives, peer_count is 0, so index 0 is asked every tick. Once a record
    // reports 3 peers, the indices run 0, 1, 2, 0. A count that shrank below the current index
    // also restarts at 0.
    if (peer_index >= peer_count)
        peer_index = 0;
    qCDebug(lcBle) << "Sending request...";
    const QByteArray f = zm::build_base_peer_request(static_cast<uint8_t>(peer_index));
    sender().send_rs485(reinterpret_cast<const uint8_t*>(f.constData()), static_cast<uint8_t>(f.size()));
    cmd_id = zm::LLS_CMD_BASE_PEER;
    ++peer_index;
    // Drops a reply that started but stopped coming, so the next reply begins on a clean framer.
    framer.expire(zm::now_ms());
}

void BaseStationSession::on_rs485_data(const uint8_t* data, int len) {
    t_lls_data_read_reply reply;
    if (framer.feed(data, len, zm::now_ms(), &reply))
        take_reply(reply);
}

void BaseStationSession::take_reply(const t_lls_data_read_reply& r) {
    const int len = r.len;
    // The command sits in byte 2, so it must be present before it is read. Anything longer than
    // the reply buffer is ignored.
    if (len < 3 || len > t_lls_data_read_reply::MAX_LEN)
        return;
    const uint8_t type = r.raw[2];
    qCDebug(lcBle).noquote() << "Got packet type: " + hex(type) + "; len: " + QString::number(len);
    if (type == zm::LLS_CMD_BASE_PEER) {
        const auto f = zm::decode_base_peer_frame(r.raw, len);
        if (!f) {
            qCDebug(lcBle).noquote() << "Short peer record. len: " + QString::number(len);
            return;
        }
        // The station's count sets where tick wraps the index.
        peer_count = f->count;
        emit peer_received(*f);
    } else if (type == zm::LLS_CMD_PARAM) {
        const auto b = zm::decode_base_bind_reply(r.raw, len);
        if (!b) {
            qCDebug(lcBle).noquote() << "Short parameter reply. len: " + QString::number(len);
            return;
        }
        emit bind_replied(*b);
    } else {
        qCDebug(lcBle).noquote() << "Unsupported packet type: " + hex(type) +
                                        "; len: " + QString::number(len);
    }
}

bool BaseStationSession::bind(const QByteArray& mac, uint8_t address) {
    return send_bind(zm::BASE_PARAM_BIND, mac, address);
}

bool BaseStationSession::unbind(const QByteArray& mac, uint8_t address) {
    return send_bind(zm::BASE_PARAM_UNBIND, mac, address);
}

bool BaseStationSession::send_bind(uint8_t param_idx, const QByteArray& mac, uint8_t address) {
    const QByteArray f = zm::build_base_bind(param_idx, mac, address);
    if (f.isEmpty()) {
        qCDebug(lcBle).noquote() << "No peer MAC in the selected row";
        return false;
    }
    const bool sent =
        sender().send_rs485(reinterpret_cast<const uint8_t*>(f.constData()), static_cast<uint8_t>(f.size()));
    // Set even when the send failed, as the command last tried.
    cmd_id = zm::LLS_CMD_PARAM;
    return sent;
}
