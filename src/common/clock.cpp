#include "common/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

namespace zm {
namespace {
std::atomic<bool> g_manual{false};
std::atomic<qint64> g_manual_now{0};
std::function<void(int)> g_delay_hook;

qint64 real_now() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Start above zero: a stored time stamp of 0 means "none" in several places.
    return timer.elapsed() + 1000;
}
} // namespace

qint64 now_ms() {
    return g_manual.load() ? g_manual_now.load() : real_now();
}

qint64 local_epoch_ms() {
    static std::atomic<qint64> offset_ms{0};
    static std::atomic<qint64> next_lookup{0};
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc >= next_lookup.load()) {
        // Two threads may both look it up at the turn: they find the same offset.
        offset_ms = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        next_lookup = (utc / 60000 + 1) * 60000;
    }
    return utc + offset_ms.load();
}

void delay_ms(int ms) {
    if (g_delay_hook) {
        g_delay_hook(ms);
        return;
    }
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

namespace testing {
void use_manual_clock(qint64 start_ms) {
    g_manual_now = start_ms;
    g_manual = true;
}
void advance_clock(qint64 ms) {
    g_manual_now += ms;
}
void use_real_clock() {
    g_manual = false;
}
void set_delay_hook(std::function<void(int)> hook) {
    g_delay_hook = std::move(hook);
}
} // namespace testing
} // namespace zm
