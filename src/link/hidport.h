#pragma once
// The smallest surface of a HID device the tool needs; hidapi behind it in the tool, a simulated adapter
// in the tests. read() may run on one thread while write() runs on another; close() must not run while a
// read is in progress (the exchanger guarantees that).
#include <cstddef>
#include <cstdint>
#include <memory>

namespace zm {
class HidPort {
  public:
    enum class OpenResult { Ok, NotFound, NoPermission, Failed };

    virtual ~HidPort() = default;
    virtual OpenResult open(uint16_t vendor, uint16_t product) = 0;
    virtual bool is_open() const = 0;
    // Bytes read, 0 on time-out, -1 on error.
    virtual int read(uint8_t* buf, size_t len, int timeout_ms) = 0;
    // Bytes written, -1 on error.
    virtual int write(const uint8_t* buf, size_t len) = 0;
    virtual void close() = 0;
    // True when reports that come while nobody reads wait in a buffer (the kernel's, for a real device),
    // so that a reader may sleep through a stream and then take what came in one go.
    virtual bool buffers_reports() const { return false; }
};

std::unique_ptr<HidPort> make_hidapi_port();
} // namespace zm
