#pragma once
// The parts of a loader every receiver shares: waiting for a reply report, pacing, logging.
#include "firmware/t_abstract_fw_loader.h"

class t_fw_loader : public t_abstract_fw_loader {
  public:
    static constexpr int REPLY_READ_SIZE = 63;
    static constexpr int REPLY_POLL_MS = 50;
    static constexpr int LOG_TEXT_MAX = 127;

    int load(const uint8_t* image, uint32_t size) override {
        return image || size == 0 ? load_impl(image, size) : -1;
    }
    void delay_ms(int ms) override;
    // "[LOG] " and the formatted text (at most 127 characters) to the debug output.
    void log(const char* format, ...) override ZM_PRINTF_FORMAT(2, 3);

    // Reads reports (50 ms each, timeout / 50 + 1 reads at most) until one starts with reply_id; debug
    // reports (id 5) met meanwhile are logged. Returns the bytes of that report, or -1 when none came.
    // `buffer` holds at least REPLY_READ_SIZE bytes.
    int wait_reply(uint8_t reply_id, uint8_t* buffer, int timeout_ms);
};
