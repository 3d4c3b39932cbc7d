#pragma once
// Loads the adapter's own firmware over its HID port. The exchanger's worker must not read the port
// while load() runs: stop it first.
#include "firmware/t_fw_loader_mini2.h"

#include <QPointer>
#include <QProgressBar>

namespace zm {
class HidPort;
}

class t_hid_fw_loader : public t_fw_loader_mini2 {
  public:
    // Neither is owned; the bar may be null (no progress shown).
    explicit t_hid_fw_loader(zm::HidPort* port, QProgressBar* progress_bar = nullptr)
        : port(port), progress_bar(progress_bar) {}

    int read_report(uint8_t* buffer, int length, int timeout_ms) override;
    int write_report(const uint8_t* buffer, int length) override;
    void show_progress(uint32_t total, uint32_t done) override;

    // The receiver's write time-out; a HID write takes none, so it is only on record.
    const int write_timeout = 1000;

  private:
    zm::HidPort* port;
    QPointer<QProgressBar> progress_bar;
};
