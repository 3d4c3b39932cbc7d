#include "common/logcategories.h"
#include "link/hidport.h"

#include <QDebug>
#include <cerrno>
#include <cstdlib>
#include <hidapi/hidapi.h>
#include <unistd.h>

namespace zm {
namespace {
// hidapi wants one hid_init per process before any other call and one hid_exit when it is done.
void hidapi_once() {
    static const bool ready = [] {
        const bool ok = hid_init() == 0;
        if (ok)
            std::atexit([] { hid_exit(); });
        else
            qCWarning(lcLink) << "hid_init failed";
        return ok;
    }();
    (void)ready;
}

class HidapiPort : public HidPort {
  public:
    HidapiPort() { hidapi_once(); }
    ~HidapiPort() override { close(); }

    OpenResult open(uint16_t vendor, uint16_t product) override {
        close();
        hid_device_info* list = hid_enumerate(vendor, product);
        if (!list)
            return OpenResult::NotFound;
        // Asked before opening: errno after a failed hid_open may have been changed by hidapi itself.
        const bool denied = list->path && ::access(list->path, R_OK | W_OK) != 0 && errno == EACCES;
        hid_free_enumeration(list);
        if (denied)
            return OpenResult::NoPermission;
        dev_ = hid_open(vendor, product, nullptr);
        return dev_ ? OpenResult::Ok : OpenResult::Failed;
    }
    bool is_open() const override { return dev_ != nullptr; }
    // hidraw keeps the reports that came meanwhile (64 of them) until they are read.
    bool buffers_reports() const override { return true; }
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
