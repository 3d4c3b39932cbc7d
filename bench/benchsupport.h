#pragma once
// What every benchmark needs: prompts that never block, the process's CPU clock, a real event loop for a
// while, and a probe of the event loop's lateness.
#include "common/applog.h"
#include "link/adapterpacket.h"
#include "lls/llsprotocol.h"
#include "simlib/modelessprompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <vector>

namespace bench {
using zmsim::ModelessPrompts;

// How every benchmark runs the tool: offscreen, in a fresh working directory (debug.log, the INI and the
// CSV logs land there), with the real debug log and prompts that never block.
class Run {
    struct Offscreen {
        Offscreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    } offscreen; // before the application is made

  public:
    QApplication app;
    QTemporaryDir dir;
    ModelessPrompts prompts;

    Run(int& argc, char** argv) : app(argc, argv) {
        QDir::setCurrent(dir.path());
        zm::install_debug_log();
    }
    // BENCH_SECONDS, or `otherwise`.
    static int seconds(int otherwise) {
        return qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS")
                                                          : otherwise;
    }
};

inline double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs the event loop for `ms` as the application would: sleeping while there is nothing to do.
inline void run_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The event loop's lateness: every 10 ms a 0 ms timer is started and timed from start to run.
class LoopProbe : public QObject {
  public:
    using Clock = std::chrono::steady_clock;
    std::vector<double> delays_ms;
    QTimer timer;
    LoopProbe() {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            const auto started = Clock::now();
            QTimer::singleShot(0, this, [this, started] {
                delays_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            });
        });
        timer.start(10);
    }
    double percentile(double p) const {
        if (delays_ms.empty())
            return 0;
        std::vector<double> d = delays_ms;
        std::sort(d.begin(), d.end());
        return d[std::min(d.size() - 1, static_cast<size_t>(p * d.size()))];
    }
};
// How the adapter hands out a report of a stream that is due at `due`: at once when it is due already
// (it waits in the device's buffer), after sleeping until then when that is within the read's time-out,
// and not at all when the time-out comes first. 1: the report is read, 0: time-out, -1: the port closed.
template <class Lock, class Due>
int read_due(std::condition_variable& cv, Lock& l, Due due, int timeout_ms, const bool& open) {
    using C = typename Due::clock;
    const auto deadline = C::now() + std::chrono::milliseconds(timeout_ms);
    if (due > deadline) {
        cv.wait_until(l, deadline, [&] { return !open; });
        return open ? 0 : -1;
    }
    if (due > C::now())
        cv.wait_until(l, due, [&] { return !open; });
    return open ? 1 : -1;
}
// Report k of an LLS stream: a data reply of sensor 3 (RS485 receive packet), its level k % 4000.
inline void make_lls_data_packet(uint8_t* buf, long k) {
    std::memset(buf, 0, 64);
    buf[0] = 9;
    buf[1] = zm::PKT_RS485_RX;
    buf[5] = 9;
    uint8_t* f = buf + 6;
    f[0] = 0x3E;
    f[1] = 3;
    f[2] = 0x06;
    f[3] = 20;
    const uint16_t level = static_cast<uint16_t>(k % 4000);
    f[4] = static_cast<uint8_t>(level);
    f[5] = static_cast<uint8_t>(level >> 8);
    f[6] = 0x10;
    f[7] = 0x27;
    f[8] = zm::crc8_dallas(f, 8);
}
} // namespace bench
