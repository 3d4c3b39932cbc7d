/*
 * Models a horizontal cylindrical tank's level probe. Volume maps to probe units through the
 * cylinder's height-to-volume curve. pour changes the volume and restarts an exponential settling
 * from wherever the reading stood. reading adds a decaying slosh, a slow unrest wave and seeded
 * noise.
 */
#include "simlib/simtank.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Share of a horizontal cylinder's volume below a height share h of its diameter.
double volume_share(double h) {
    // theta is the wetted segment's angle: h = 0.5 gives π and share 0.5, and h = 1 gives 2π and
    // share 1.
    const double theta = 2 * std::acos(1 - 2 * h);
    return (theta - std::sin(theta)) / (2 * kPi);
}
} // namespace

SimTank::SimTank(double volume_l, int empty_units, int full_units, uint32_t seed)
    : m_volume(volume_l), m_empty(empty_units), m_full(full_units), m_rng(seed ? seed : 1) {
    m_from_units = curve(0);
}

double SimTank::height_share(double litres) const {
    const double v = std::clamp(litres / m_volume, 0.0, 1.0);
    double lo = 0, hi = 1;
    // Bisection works because volume_share rises with height; 60 halvings go below double
    // precision.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (volume_share(mid) < v ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

double SimTank::curve(double litres) const {
    return m_empty + height_share(litres) * (m_full - m_empty);
}

void SimTank::pour(double litres, qint64 now_ms) {
    // The surface moves on from wherever it is at the moment.
    const double elapsed = double(now_ms - m_since);
    const double target = curve(m_litres);
    // The position at now_ms becomes the new start, so a pour during settling continues without a
    // jump.
    m_from_units = target + (m_from_units - target) * std::exp(-elapsed / settle_ms);
    m_litres = std::clamp(m_litres + litres, 0.0, m_volume);
    m_since = now_ms;
}

double SimTank::noise() {
    // xorshift32: the same noise on every run for the same seed.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return (double(m_rng) / 4294967295.0 * 2 - 1) * noise_units;
}

int SimTank::reading(qint64 now_ms) {
    const double t = double(std::max<qint64>(0, now_ms - m_since));
    const double target = curve(m_litres);
    double units = target + (m_from_units - target) * std::exp(-t / settle_ms);
    // Slosh appears only once a pour has set m_since to a positive time.
    if (m_since > 0)
        units += slosh_units * std::exp(-t / slosh_decay_ms) * std::sin(2 * kPi * t / slosh_period_ms);
    units += unrest_units * std::sin(2 * kPi * double(now_ms) / 4100);
    units += noise();
    // The result is clamped to 0..65534 before rounding.
    return int(std::lround(std::clamp(units, 0.0, 65534.0)));
}
