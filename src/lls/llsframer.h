#pragma once
// Reassembles LLS replies that arrive in pieces (adapter receive packets or serial reads). Pure: fed
// bytes and the time they arrived, it hands back complete replies whose CRC checks, and holds at most
// one partial reply.
#include "lls/llsprotocol.h"

#include <QtGlobal>
#include <cstdint>
#include <functional>

namespace zm {
// Total reply lengths by command byte, for the replies this tool asks for (and the base station's).
constexpr uint8_t LLS_CMD_BASE_PEER_INFO = 0xF7;
constexpr uint8_t LLS_CMD_BASE_PEER = 0xF8;
constexpr int LLS_BASE_PEER_INFO_REPLY_LEN = 17;
constexpr int LLS_BASE_PEER_REPLY_LEN = 5;
constexpr int LLS_SHORT_REPLY_LEN = 4; // prefix, address, command, CRC
constexpr int LLS_RX_BUF_SIZE = 128;
constexpr int LLS_REPLY_LIMIT_MS = 500;
} // namespace zm

class t_lls_framer {
  public:
    // Reply length of a command byte; a form may replace the table.
    using LengthTable = std::function<int(uint8_t cmd)>;

    // The tool's own table: read data 9, parameter 48, the base station's 17 and 5, anything else 4.
    static int default_reply_len(uint8_t cmd);

    explicit t_lls_framer(LengthTable table = default_reply_len) : table(std::move(table)) {}

    // One received chunk, at `now_ms` on the monotonic clock. True when it completed a reply with a valid
    // CRC, copied into *out; the framer is then idle again.
    bool feed(const uint8_t* data, int len, qint64 now_ms, t_lls_data_read_reply* out);
    // Drops a partial reply whose last chunk came more than the reply limit before `now_ms`.
    void expire(qint64 now_ms);
    // Bytes of the reply in progress; 0 = waiting for a reply to start.
    int held() const { return rx_len; }

  private:
    LengthTable table;
    uint8_t rx_buf[zm::LLS_RX_BUF_SIZE] = {};
    int rx_len = 0;
    int rx_expected = 0;
    qint64 rx_time = 0; // 0 = no chunk yet
};
