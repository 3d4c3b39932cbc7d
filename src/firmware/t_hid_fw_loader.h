#pragma once
// Loads the adapter's own firmware over its HID port. The exchanger's worker must not read the port
// while load() runs: stop it first.
#include "firmware/t_fw_loader_mini2.h"

#include <functional>

namespace zm {
class HidPort;
}

class t_hid_fw_loader : public t_fw_loader_mini2 {
  public:
    // Told the image size and the bytes confirmed so far, after each segment; the caller shows it.
    using Progress = std::function<void(uint32_t total, uint32_t done)>;

    // The port is not owned. Without a progress callback nothing is reported.
    explicit t_hid_fw_loader(zm::HidPort* port, Progress progress = {})
        : port(port), progress(std::move(progress)) {}

    int read_report(uint8_t* buffer, int length, int timeout_ms) override;
    int write_report(const uint8_t* buffer, int length) override;
    void show_progress(uint32_t total, uint32_t done) override;

    // The receiver's write time-out; a HID write takes none, so it is only on record.
    const int write_timeout = 1000;

  private:
    zm::HidPort* port;
    Progress progress;
};
