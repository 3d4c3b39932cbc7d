// The BLE devices form at a busy depot, on the real receive path (exchanger worker -> main window ->
// holder -> form -> device list, offscreen) with the real debug-log handler and the per-device CSV logs
// written in a temporary directory:
//  1. 1,000 distinct devices are heard (2,000 reports a second) until every one has its row;
//  2. 500 reports a second for 20 s from those devices, RSSI and level changing in each, with the list
//     sorted by RSSI: reports handled per second, how late the last one was handled (backlog), the event
//     loop's delay (a 0 ms timer's lateness), and CPU of one core;
//  3. the age-column refresh of 1,000 rows per tick, sorted by RSSI and sorted by age.
#include "app/zmconfigtool.h"
#include "benchsupport.h"
#include "ble/zmbledevice.h"
#include "common/applog.h"
#include "common/prompts.h"
#include "devices/zmdeviceholder.h"
#include "link/adapterpacket.h"
#include "link/hidport.h"
#include "link/tchidexchanger.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double gui_thread_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

constexpr int kDevices = 1000;

// Report k of a stream comes from device k % 1000. Its sequence number rides in the level and frequency
// fields of the fuel layout, so that the form's handling of it can be timed against its production.
void make_report(uint8_t* buf, long k) {
    std::memset(buf, 0, 64);
    buf[0] = 9;
    buf[1] = zm::PKT_BLE_RX;
    buf[2] = 1;
    uint8_t* b = buf + 3; // the report body
    const int dev = static_cast<int>(k % kDevices);
    b[0] = static_cast<uint8_t>(dev);
    b[1] = static_cast<uint8_t>(dev >> 8);
    b[2] = 0xB1;
    b[3] = 0xE0;
    b[4] = 0x5A;
    b[5] = 0xC0;
    b[6] = static_cast<uint8_t>(-40 - static_cast<int>((k * 7919) % 60)); // RSSI -40..-99
    const char* names[] = {"ZMD_FUEL", "ZMD_FUEL", "ZMD_FUEL", "ZMD_FUEL",  "ZMD_FUEL",
                           "ZMD_FUEL", "TD_1234",  "ZMD_SENS", "ZMD_TRACK", "ZMD_BASE"};
    const char* name = names[dev % 10];
    std::memcpy(b + 7, name, std::strlen(name));
    const uint32_t seq = static_cast<uint32_t>(k);
    if (dev % 10 == 7) { // a sensor tag of kind 2 (no CSV line), its counter the sequence
        b[30] = 2;
        b[35] = static_cast<uint8_t>(seq);
        b[36] = static_cast<uint8_t>(seq >> 8);
        b[37] = static_cast<uint8_t>(seq >> 16);
    } else if (dev % 10 == 6) { // "TD_": level at 31, frequency (u32) at 36
        b[31] = static_cast<uint8_t>(seq);
        b[32] = static_cast<uint8_t>(seq >> 8);
        b[33] = 9;
        b[34] = 21;
        std::memcpy(b + 36, &seq, 4);
    } else {
        b[30] = static_cast<uint8_t>(seq);
        b[31] = static_cast<uint8_t>(seq >> 8);
        b[32] = static_cast<uint8_t>(seq >> 16);
        b[33] = static_cast<uint8_t>(seq >> 24);
        b[34] = 0x66; // 21.50 degrees
        b[35] = 0x08;
        b[36] = 87;
    }
    b[59] = 1;
}

long sequence_of(const zm::t_ble_cfg_data_struct* rec) {
    const uint8_t* b = rec->body;
    const int dev = b[0] | (b[1] << 8);
    if (dev % 10 == 7)
        return b[35] | (b[36] << 8) | (b[37] << 16);
    if (dev % 10 == 6) {
        uint32_t v;
        std::memcpy(&v, b + 36, 4);
        return v;
    }
    return static_cast<long>(b[30] | (b[31] << 8) | (b[32] << 16) | (static_cast<uint32_t>(b[33]) << 24));
}

// The adapter on the worker thread's side: in a stream it hands out report k at start + k / rate.
class BenchPort : public zm::HidPort {
  public:
    std::mutex m;
    std::condition_variable cv;
    bool open_ = false;
    bool streaming = false;
    Clock::time_point start;
    double rate = 0;
    long first = 0, next = 0, last = 0;
    std::vector<Clock::time_point> produced;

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
        if (streaming && next < last) {
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>((next - first) / rate));
            const int got = bench::read_due(cv, l, due, timeout_ms, open_);
            if (got <= 0)
                return got;
            make_report(buf, next);
            produced[static_cast<size_t>(next)] = Clock::now();
            ++next;
            return 64;
        }
        cv.wait_for(l, std::chrono::milliseconds(timeout_ms),
                    [&] { return !open_ || (streaming && next < last); });
        return open_ ? 0 : -1;
    }
    int write(const uint8_t*, size_t len) override { return static_cast<int>(len); }
    void close() override {
        std::lock_guard<std::mutex> l(m);
        open_ = false;
        cv.notify_all();
    }
    void stream(long from, long to, double per_second) {
        std::lock_guard<std::mutex> l(m);
        if (produced.size() < static_cast<size_t>(to))
            produced.resize(static_cast<size_t>(to));
        first = next = from;
        last = to;
        rate = per_second;
        start = Clock::now();
        streaming = true;
        cv.notify_all();
    }
    long produced_count() {
        std::lock_guard<std::mutex> l(m);
        return next;
    }
};

// The real form, with the moment each report was handled and the time each idle tick took.
class TimedForm : public ZMBLEDevice {
  public:
    std::vector<Clock::time_point> handled;
    long handled_count = 0;
    std::vector<double> tick_ms;
    double in_handler_s = 0;
    void on_ble_data_received(zm::t_ble_cfg_data_struct* rec) override {
        const auto t0 = Clock::now();
        ZMBLEDevice::on_ble_data_received(rec);
        in_handler_s += std::chrono::duration<double>(Clock::now() - t0).count();
        const long seq = sequence_of(rec);
        if (seq >= 0 && static_cast<size_t>(seq) < handled.size())
            handled[static_cast<size_t>(seq)] = Clock::now();
        ++handled_count;
    }
    void on_idle_tick() override {
        const auto t0 = Clock::now();
        ZMBLEDevice::on_idle_tick();
        tick_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
};

// Runs the event loop (sleeping while it has nothing to do, as the tool does) until done() or max_ms.
void spin_until(QApplication&, int max_ms, const std::function<bool()>& done) {
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (t.elapsed() >= max_ms || done())
            loop.quit();
    });
    check.start(5);
    loop.exec();
}

// Ticks of the form's own 500 ms timer over `ms`, with the list sorted by `column`.
void measure_ticks(QApplication& app, TimedForm* form, int column, const char* what) {
    form->device_list()->sortByColumn(column, Qt::AscendingOrder);
    form->tick_ms.clear();
    spin_until(app, 5200, [] { return false; });
    std::printf("  sorted by %s: %zu ticks, p50 %.2f ms, max %.2f ms per tick (%d rows)\n", what,
                form->tick_ms.size(), percentile(form->tick_ms, 0.5), percentile(form->tick_ms, 1.0),
                form->device_list()->rowCount());
}
} // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv);
    QApplication& app = run.app;
    const int seconds = bench::Run::seconds(20);
    const long stream_total = 500L * seconds;

    auto port_owner = std::make_unique<BenchPort>();
    BenchPort* port = port_owner.get();
    ZMConfigTool win(std::move(port_owner));
    win.on_idle(); // connects and starts the worker
    auto* form = new TimedForm;
    form->handled.resize(static_cast<size_t>(kDevices + stream_total));
    win.open_device(form, QStringLiteral("BLE"));
    form->device_list()->sortByColumn(ZMBLEDevice::COL_RSSI, Qt::DescendingOrder);

    // 1. A thousand devices heard.
    QElapsedTimer t;
    t.start();
    port->stream(0, kDevices, 2000);
    spin_until(app, 30000, [form] { return form->device_list()->rowCount() >= kDevices; });
    std::printf("1,000 devices (reports at 2,000/s): all rows shown after %.0f ms\n", t.nsecsElapsed() / 1e6);
    spin_until(app, 300, [] { return false; });

    // 2. 500 reports a second.
    bench::LoopProbe probe;
    const long handled0 = form->handled_count;
    const double in_handler0 = form->in_handler_s;
    const double cpu0 = bench::cpu_seconds();
    const double gui0 = gui_thread_seconds();
    t.restart();
    port->stream(kDevices, kDevices + stream_total, 500);
    spin_until(app, seconds * 1000 + 5000, [&] { return form->handled_count - handled0 >= stream_total; });
    const double wall = t.nsecsElapsed() / 1e9;
    const double cpu = bench::cpu_seconds() - cpu0;
    const double gui = gui_thread_seconds() - gui0;
    const long handled = form->handled_count - handled0;
    std::vector<double> lag_ms;
    for (long k = kDevices; k < kDevices + stream_total; ++k) {
        const auto h = form->handled[static_cast<size_t>(k)];
        if (h != Clock::time_point())
            lag_ms.push_back(
                std::chrono::duration<double, std::milli>(h - port->produced[static_cast<size_t>(k)])
                    .count());
    }
    std::printf("%ld reports at 500/s from 1,000 devices, list sorted by RSSI, %d rows:\n", handled,
                form->device_list()->rowCount());
    std::printf("  handled: %.0f reports/s over %.1f s\n", handled / wall, wall);
    std::printf("  from the adapter to the form: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                percentile(lag_ms, 0.5), percentile(lag_ms, 0.99), percentile(lag_ms, 1.0));
    std::printf("  event loop delay (0 ms timer): p50 %.2f ms, p99 %.2f ms, max %.2f ms (%zu probes)\n",
                percentile(probe.delays_ms, 0.5), percentile(probe.delays_ms, 0.99),
                percentile(probe.delays_ms, 1.0), probe.delays_ms.size());
    std::printf("  CPU: %.1f %% of one core (GUI thread %.1f %%), %.1f us per report\n", 100.0 * cpu / wall,
                100.0 * gui / wall, 1e6 * cpu / handled);
    std::printf("  of which in the form's receive slot: %.1f us per report\n",
                1e6 * (form->in_handler_s - in_handler0) / handled);
    std::printf("  idle ticks while streaming: p50 %.2f ms, max %.2f ms\n", percentile(form->tick_ms, 0.5),
                percentile(form->tick_ms, 1.0));
    // For scripts that compare runs: one figure a line.
    std::printf("ble_cpu_pct=%.1f\n", 100.0 * cpu / wall);
    std::printf("ble_us_per_report=%.1f\n", 1e6 * cpu / handled);
    std::printf("ble_reports_per_s=%.0f\n", handled / wall);
    std::printf("ble_reports_lost=%ld\n", stream_total - handled);
    std::printf("ble_loop_p99_ms=%.2f\n", percentile(probe.delays_ms, 0.99));
    std::printf("ble_lag_p99_ms=%.2f\n", percentile(lag_ms, 0.99));

    // 3. The age column alone.
    std::printf("age-column refresh, no reports coming:\n");
    measure_ticks(app, form, ZMBLEDevice::COL_RSSI, "RSSI");
    measure_ticks(app, form, ZMBLEDevice::COL_AGE, "age");

    win.holder()->reject();
    win.exchanger()->Disconnect();
    spin_until(app, 50, [] { return false; });
    qInstallMessageHandler(nullptr);
    return 0;
}
