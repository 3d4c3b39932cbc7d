#pragma once
// The adapter's firmware receiver protocol: the image in 240-byte segments, each sent as four reports 8
// and confirmed by a report 7, then an end segment and a final confirmation.
#include "firmware/t_fw_loader.h"

class t_fw_loader_mini2 : public t_fw_loader {
  public:
    static constexpr int SEGMENT_REPLY_TIMEOUT_MS = 12500;
    static constexpr int FINAL_REPLY_TIMEOUT_MS = 2500;
    static constexpr int SEGMENT_ATTEMPTS = 10;
    static constexpr int START_DELAY_MS = 100;

    // Sends one segment (data may be null: an all-zero segment) until the receiver accepts it. Returns
    // len when accepted, -1 when the receiver stayed silent for 12.5 s or rejected it ten times: the
    // update is aborted then.
    int send_segment(const uint8_t* data, uint32_t offset, uint32_t len);

  protected:
    int load_impl(const uint8_t* image, uint32_t size) override;
};
