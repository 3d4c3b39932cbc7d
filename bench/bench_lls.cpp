// The LLS sensors form on the real receive path (exchanger worker -> main window -> holder -> form ->
// sensor tab widgets, offscreen) with the real debug-log handler writing debug.log in a temporary
// directory. Two measurements:
//  1. loading: from the "ДУТ / LLS" click to all parameters of one simulated sensor shown;
//  2. live data at the adapter's limit: 1,000 RS485 data replies a second, each with a new level, for
//     20 s, first with no form open (the link's own cost) and then with the LLS form open; CPU of one
//     core, CPU per packet, the event loop's delay, and how fast debug.log grows.
// Besides the lines for people, every figure is printed once as figure=value for scripts.
#include "app/zmconfigtool.h"
#include "benchsupport.h"
#include "common/applog.h"
#include "common/clock.h"
#include "common/prompts.h"
#include "devices/zmdeviceholder.h"
#include "link/adapterpacket.h"
#include "link/hidport.h"
#include "link/tchidexchanger.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/llssimsensor.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// An adapter on the worker thread's side: RS485 receive packets come out of read(), bus requests go in
// through write(). In "sensor" mode a simulated sensor answers every request at once; in "stream" mode
// it hands out one data reply every millisecond and ignores requests.
class BenchPort : public zm::HidPort {
  public:
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::vector<uint8_t>> rx;
    bool open_ = false;
    LLSSimSensor::Line line{{3}};
    bool stream = false;
    Clock::time_point stream_start;
    long streamed = 0;
    long stream_total = 0;

    OpenResult open(uint16_t, uint16_t) override {
        std::lock_guard<std::mutex> l(m);
        open_ = true;
        return OpenResult::Ok;
    }
    bool is_open() const override { return open_; }
    // As the real device's: reports that come while nobody reads wait in the kernel's buffer.
    bool buffers_reports() const override { return true; }
    int read(uint8_t* buf, size_t, int timeout_ms) override {
        std::unique_lock<std::mutex> l(m);
        if (stream && streamed < stream_total) {
            const auto due = stream_start + std::chrono::microseconds(1000 * streamed);
            const int got = bench::read_due(cv, l, due, timeout_ms, open_);
            if (got <= 0)
                return got;
            bench::make_lls_data_packet(buf, streamed++);
            return 64;
        }
        cv.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return !rx.empty() || !open_; });
        if (!open_)
            return -1;
        if (rx.empty())
            return 0;
        std::memcpy(buf, rx.front().data(), 64);
        rx.pop_front();
        return 64;
    }
    int write(const uint8_t* buf, size_t len) override {
        std::lock_guard<std::mutex> l(m);
        // Report 9: a bus request, packet type 1, mode 1; the frame's length at 5, the frame from 6.
        if (!stream && len >= 64 && buf[0] == 9 && buf[1] == zm::PKT_RS485_TX && buf[2] == 1) {
            const QByteArray frame(reinterpret_cast<const char*>(buf + 6), std::min<int>(buf[5], 58));
            const QByteArray reply = line.feed(frame, zm::now_ms());
            for (int at = 0; at < reply.size(); at += 20) {
                const QByteArray part = reply.mid(at, 20);
                std::vector<uint8_t> r(64, 0);
                r[0] = 9;
                r[1] = zm::PKT_RS485_RX;
                r[5] = static_cast<uint8_t>(part.size());
                std::memcpy(r.data() + 6, part.constData(), static_cast<size_t>(part.size()));
                rx.push_back(r);
            }
            cv.notify_all();
        }
        return static_cast<int>(len);
    }
    void close() override {
        std::lock_guard<std::mutex> l(m);
        open_ = false;
        cv.notify_all();
    }
    void start_stream(long total) {
        std::lock_guard<std::mutex> l(m);
        stream = true;
        stream_total = total;
        streamed = 0;
        stream_start = Clock::now();
        cv.notify_all();
    }

  private:
};

double measure_loading(QApplication& app) {
    (void)app;
    auto port_owner = std::make_unique<BenchPort>();
    ZMConfigTool win(std::move(port_owner));
    win.on_idle(); // connects and starts the worker
    QElapsedTimer t;
    t.start();
    win.findChild<QPushButton*>("btn_dut_device")->click();
    auto* form = qobject_cast<ZMLLSDevice*>(win.holder()->device());
    LLSTab* tab = form->tabs().first();
    while (t.elapsed() < 5000) {
        app.processEvents(QEventLoop::AllEvents, 1);
        if (tab->params.size() >= size_t(zm::LLS_PARAM_COUNT))
            break;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    win.holder()->reject();
    win.exchanger()->Disconnect();
    bench::run_for(50);
    return tab ? ms : -1;
}

// Live data at 1,000 packets a second for `seconds`: with the LLS form open, or with no form open (what
// the link itself costs: the worker, the main window's dispatch). Prints the human lines and returns the
// CPU share of one core.
double measure_stream(QApplication& app, int seconds, bool with_form) {
    (void)app;
    auto port_owner = std::make_unique<BenchPort>();
    BenchPort* port = port_owner.get();
    ZMConfigTool win(std::move(port_owner));
    win.on_idle();
    ZMLLSDevice* form = nullptr;
    if (with_form) {
        win.findChild<QPushButton*>("btn_dut_device")->click();
        form = qobject_cast<ZMLLSDevice*>(win.holder()->device());
    }
    bench::run_for(300);

    zm::flush_debug_log();
    const qint64 log0 = QFileInfo("debug.log").size() + QFileInfo("debug.log.1").size();
    bench::LoopProbe probe;
    const double cpu0 = bench::cpu_seconds();
    QElapsedTimer t;
    t.start();
    port->start_stream(1000L * seconds);
    bench::run_for(seconds * 1000 + 200);
    const double wall = t.nsecsElapsed() / 1e9;
    const double cpu = bench::cpu_seconds() - cpu0;
    const long packets = port->streamed;
    zm::flush_debug_log();
    const qint64 log1 = QFileInfo("debug.log").size() + QFileInfo("debug.log.1").size();
    std::printf("live data, %s, %ld RS485 packets in %.1f s (%.0f/s), level changing in each:\n",
                with_form ? "LLS form open" : "no form open", packets, wall, packets / wall);
    std::printf("  CPU: %.1f %% of one core, %.1f us per packet\n", 100.0 * cpu / wall, 1e6 * cpu / packets);
    std::printf("  event loop delay: p50 %.2f ms, p99 %.2f ms, max %.2f ms (%zu probes)\n",
                probe.percentile(0.5), probe.percentile(0.99), probe.percentile(1.0), probe.delays_ms.size());
    std::printf("  debug.log grew %.2f MB/s\n", (log1 - log0) / 1e6 / wall);
    const char* prefix = with_form ? "lls" : "lls_link";
    std::printf("%s_cpu_pct=%.1f\n", prefix, 100.0 * cpu / wall);
    std::printf("%s_us_per_packet=%.1f\n", prefix, 1e6 * cpu / packets);
    std::printf("%s_loop_p99_ms=%.2f\n", prefix, probe.percentile(0.99));
    std::printf("%s_log_mb_s=%.2f\n", prefix, (log1 - log0) / 1e6 / wall);
    if (form) {
        std::printf("  shown level: %s\n",
                    qPrintable(form->tabs().first()->findChild<QLabel*>("lbl_n")->text()));
        win.holder()->reject();
    }
    win.exchanger()->Disconnect();
    bench::run_for(50);
    return 100.0 * cpu / wall;
}
} // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv);
    QApplication& app = run.app;

    std::printf("loading one simulated sensor, click to all %d parameters shown:\n", zm::LLS_PARAM_COUNT);
    std::vector<double> loads;
    for (int run = 0; run < 5; ++run) {
        loads.push_back(measure_loading(app));
        std::printf("  run %d: %.0f ms\n", run + 1, loads.back());
    }
    std::sort(loads.begin(), loads.end());
    std::printf("lls_load_ms=%.0f\n", loads[loads.size() / 2]);

    const int seconds = bench::Run::seconds(20);
    const double link = measure_stream(app, seconds, false);
    const double with_form = measure_stream(app, seconds, true);
    std::printf("lls_form_share_pct=%.1f\n", with_form - link);
    qInstallMessageHandler(nullptr);
    return 0;
}
