#include "lls/llsframer.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QStringBuilder>
#include <cstring>

int t_lls_framer::default_reply_len(uint8_t cmd) {
    switch (cmd) {
    case zm::LLS_CMD_PARAM:
        return zm::LLS_PARAM_FRAME_LEN;
    case zm::LLS_CMD_BASE_PEER_INFO:
        return zm::LLS_BASE_PEER_INFO_REPLY_LEN;
    case zm::LLS_CMD_BASE_PEER:
        return zm::LLS_BASE_PEER_REPLY_LEN;
    case zm::LLS_CMD_READ_DATA:
        return zm::LLS_READ_DATA_REPLY_LEN;
    default:
        return zm::LLS_SHORT_REPLY_LEN;
    }
}

void t_lls_framer::expire(qint64 now_ms) {
    if (rx_time >= 1 && now_ms - rx_time > zm::LLS_REPLY_LIMIT_MS)
        rx_len = 0;
}

// Every reply writes its lines here, up to a thousand a second: each text is built in one allocation.
bool t_lls_framer::feed(const uint8_t* data, int len, qint64 now_ms, t_lls_data_read_reply* out) {
    if (!data || len <= 0)
        return false;
    rx_time = now_ms;
    if (rx_len == 0) {
        if (data[0] != zm::LLS_PREFIX_REPLY)
            return false;
        rx_expected = 0; // known once the command byte (third byte) has arrived
    }
    if (rx_expected == 0) {
        if (rx_len + len < 3) {
            // Too short to name its command: keep it and wait for the rest of the header.
            qCDebug(lcLls).noquote() << "LLS Got len: " + QString::number(len) +
                                            "; buf_ptr: " + QString::number(rx_len);
            std::memcpy(rx_buf + rx_len, data, static_cast<size_t>(len));
            rx_len += len;
            return false;
        }
        const uint8_t cmd = data[2 - rx_len];
        const int expected = table(cmd);
        // A reply needs prefix, address, command and CRC, and must fit the buffer whatever a table says.
        if (expected < zm::LLS_SHORT_REPLY_LEN || expected > zm::LLS_RX_BUF_SIZE) {
            qCDebug(lcLls).noquote() << "LLS reply len out of range: " + QString::number(expected) +
                                            "; cmd: " + QString::number(cmd, 16);
            rx_len = 0;
            return false;
        }
        rx_expected = expected;
        zm::debug_line(lcLls(),
                       QLatin1String("LLS Get valid hdr. Expected len: ") % QString::number(rx_expected));
    }
    zm::debug_line(lcLls(), QLatin1String("LLS Got len: ") % QString::number(len) %
                                QLatin1String("; buf_ptr: ") % QString::number(rx_len));
    if (rx_len + len > rx_expected) {
        qCDebug(lcLls).noquote() << "LLS packet len excced expected size. Size expected: " +
                                        QString::number(rx_expected) +
                                        "; already have: " + QString::number(rx_len) +
                                        "; get: " + QString::number(len);
        rx_len = 0;
        return false;
    }
    std::memcpy(rx_buf + rx_len, data, static_cast<size_t>(len));
    rx_len += len;
    zm::debug_line(lcLls(), QLatin1String("LLS remain: ") % QString::number(rx_expected - rx_len) %
                                QLatin1String("; buf_ptr: ") % QString::number(rx_len) %
                                QLatin1String("; packet_len: ") % QString::number(rx_expected));
    if (rx_len < rx_expected)
        return false;
    zm::debug_line(lcLls(), QStringLiteral("Enter IF cond"));
    const int n = rx_len;
    rx_len = 0; // the next chunk starts a new reply, whatever the caller does with this one
    if (rx_buf[n - 1] != zm::crc8_dallas(rx_buf, static_cast<size_t>(n - 1))) {
        qCDebug(lcLls).noquote() << "LLS CRC error";
        return false;
    }
    zm::debug_line(lcLls(), QLatin1String("Dallas CRC OK. len: ") % QString::number(n));
    static_assert(t_lls_data_read_reply::MAX_LEN >= zm::LLS_RX_BUF_SIZE,
                  "a reply must fit the delivered record");
    std::memcpy(out->raw, rx_buf, static_cast<size_t>(n));
    out->len = n;
    return true;
}
