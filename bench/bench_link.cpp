// Pushes adapter reports through the whole receive path (exchanger worker -> main window -> holder ->
// form) and prints the delivered rate, the lost reports, and the CPU the process uses while the link
// is open and quiet.
#include "app/zmconfigtool.h"
#include "benchsupport.h"
#include "common/prompts.h"
#include "devices/zmbasedevice.h"
#include "link/hidport.h"
#include "link/tchidexchanger.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {
constexpr int kReports = 200000;
constexpr int kIdleSeconds = 5;

// An adapter that answers every read at once with the next RS485 packet until the burst is spent, then
// blocks for the read's time-out as a quiet real device does.
class BurstPort : public zm::HidPort {
  public:
    std::mutex m;
    std::condition_variable cv;
    int remaining = 0;
    uint32_t seq = 0;
    bool open_ = false;

    OpenResult open(uint16_t, uint16_t) override {
        open_ = true;
        return OpenResult::Ok;
    }
    bool is_open() const override { return open_; }
    int read(uint8_t* buf, size_t, int timeout_ms) override {
        std::unique_lock<std::mutex> l(m);
        if (remaining == 0)
            cv.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return remaining > 0 || !open_; });
        if (remaining == 0)
            return 0;
        --remaining;
        std::memset(buf, 0, 64);
        buf[0] = 9;
        buf[1] = zm::PKT_CONFIG_VALUE; // routed by the holder to a virtual slot of the form
        zm::put_u32(buf + 3, seq++);
        return 64;
    }
    int write(const uint8_t*, size_t len) override { return static_cast<int>(len); }
    void close() override {
        std::lock_guard<std::mutex> l(m);
        open_ = false;
        cv.notify_all();
    }
    void burst(int n) {
        std::lock_guard<std::mutex> l(m);
        remaining = n;
        cv.notify_all();
    }
};

class CountingForm : public ZMBaseDevice {
  public:
    int received = 0;
    int lost = 0;
    uint32_t expected = 0;
    void on_config_param_value(zm::t_device_config_param_value* v) override {
        if (v->value != expected)
            lost += static_cast<int>(v->value - expected);
        expected = v->value + 1;
        ++received;
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    bench::ModelessPrompts prompts;

    auto port_owner = std::make_unique<BurstPort>();
    BurstPort* port = port_owner.get();
    ZMConfigTool win(std::move(port_owner));
    win.on_idle(); // connects and starts the worker
    auto* form = new CountingForm;
    win.open_device(form, "bench");

    QElapsedTimer t;
    t.start();
    port->burst(kReports);
    while (form->received < kReports && t.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 50);
    const double secs = t.elapsed() / 1000.0;
    std::printf("reports pushed:     %d\n", kReports);
    std::printf("reports delivered:  %d in %.2f s = %.0f reports/s\n", form->received, secs,
                form->received / secs);
    std::printf("reports lost:       %d\n", form->lost + (kReports - form->received));

    const double cpu0 = bench::cpu_seconds();
    QElapsedTimer idle;
    idle.start();
    QEventLoop quiet;
    QTimer::singleShot(kIdleSeconds * 1000, &quiet, &QEventLoop::quit);
    quiet.exec();
    const double used = bench::cpu_seconds() - cpu0;
    std::printf("idle CPU, link open: %.3f %% of one core over %d s\n",
                100.0 * used / (idle.elapsed() / 1000.0), kIdleSeconds);
    return 0;
}
