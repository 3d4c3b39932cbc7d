#include "link/hidport.h"

#include <QDebug>
#include <cerrno>
#include <hidapi/hidapi.h>

namespace zm {
namespace {
class HidapiPort : public HidPort {
  public:
    HidapiPort() { hid_init(); }
    ~HidapiPort() override { close(); }

    OpenResult open(uint16_t vendor, uint16_t product) override {
        close();
        hid_device_info* list = hid_enumerate(vendor, product);
        const bool present = list != nullptr;
        hid_free_enumeration(list);
        if (!present)
            return OpenResult::NotFound;
        errno = 0;
        dev_ = hid_open(vendor, product, nullptr);
        if (dev_)
            return OpenResult::Ok;
        // hidraw reports EACCES when the device node is not readable by this user.
        return (errno == EACCES || errno == EPERM) ? OpenResult::NoPermission : OpenResult::Failed;
    }
    bool is_open() const override { return dev_ != nullptr; }
    int read(uint8_t* buf, size_t len, int timeout_ms) override {
        return dev_ ? hid_read_timeout(dev_, buf, len, timeout_ms) : -1;
    }
    int write(const uint8_t* buf, size_t len) override { return dev_ ? hid_write(dev_, buf, len) : -1; }
    void close() override {
        if (dev_) {
            hid_close(dev_);
            dev_ = nullptr;
        }
    }

  private:
    hid_device* dev_ = nullptr;
};
} // namespace

std::unique_ptr<HidPort> make_hidapi_port() {
    return std::make_unique<HidapiPort>();
}
} // namespace zm
