#include "calibration/t_settle_rule.h"

#include <algorithm>
#include <cmath>

t_settle_rule::t_settle_rule(int band_units, qint64 span_ms)
    : band(std::max(0, band_units)), span(std::max<qint64>(1, span_ms)) {}

void t_settle_rule::restart() {
    window.clear();
}

void t_settle_rule::add(qint64 t_ms, int reading) {
    // A reading from the past (or after a long silence) cannot extend what was watched.
    if (!window.empty() && (t_ms < window.back().t || t_ms - window.back().t > GAP_MAX_MS)) {
        window.clear();
        ++restart_count;
    }
    window.push_back({t_ms, reading});
    if (int(window.size()) > READINGS_MAX)
        window.pop_front();
    // Keep the longest run of newest readings that fits one band: the readings before one that left the
    // band no longer count.
    int lo = reading, hi = reading;
    auto keep = window.end() - 1;
    while (keep != window.begin()) {
        const int r = (keep - 1)->reading;
        if (std::max(hi, r) - std::min(lo, r) > 2 * band)
            break;
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        --keep;
    }
    if (keep != window.begin()) {
        window.erase(window.begin(), keep);
        ++restart_count;
    }
}

qint64 t_settle_rule::stable_ms() const {
    return window.empty() ? 0 : window.back().t - window.front().t;
}

double t_settle_rule::progress() const {
    return std::min(1.0, double(stable_ms()) / double(span));
}

int t_settle_rule::value() const {
    if (window.empty())
        return -1;
    const qint64 half = window.front().t + stable_ms() / 2;
    double sum = 0;
    int n = 0;
    for (const Sample& s : window) {
        if (s.t >= half) {
            sum += s.reading;
            ++n;
        }
    }
    return int(std::lround(sum / n));
}
