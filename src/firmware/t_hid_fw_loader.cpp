/*
 * Connects the loader to a HidPort it does not own; with no port or a non-positive length, each
 * report call returns -1 without touching the port.
 */
#include "firmware/t_hid_fw_loader.h"

#include "link/hidport.h"

int t_hid_fw_loader::read_report(uint8_t* buffer, int length, int timeout_ms) {
    if (!port || length <= 0)
        return -1;
    return port->read(buffer, static_cast<size_t>(length), timeout_ms);
}

int t_hid_fw_loader::write_report(const uint8_t* buffer, int length) {
    if (!port || length <= 0)
        return -1;
    return port->write(buffer, static_cast<size_t>(length));
}

void t_hid_fw_loader::show_progress(uint32_t total, uint32_t done) {
    // Logging happens only when a callback is set.
    if (!progress)
        return;
    log("fw progress: %u/%u", done, total);
    progress(total, done);
}
