#pragma once
// A horizontal cylindrical tank with a fuel level probe standing in it, for simulated sensors to read
// from: litres are poured in (or drained), the surface creeps to its new height and sloshes for a while,
// and the probe's reading carries a little noise. Pure: the time comes in with every call, and the noise
// comes from a seeded generator, so a test sees the same readings on every run.
#include <QtGlobal>
#include <cstdint>

class SimTank {
  public:
    // volume_l: what the full tank holds; the probe reads empty_units with the tank empty and full_units
    // with it full, in proportion to the height of the fuel between them.
    SimTank(double volume_l, int empty_units, int full_units, uint32_t seed = 1);

    // The surface starts moving towards its new height at now_ms. A negative amount drains.
    void pour(double litres, qint64 now_ms);
    double poured() const { return m_litres; }

    // Height of the fuel as a share of the diameter for a volume, 0..1 (the inverse of a horizontal
    // cylinder's segment area).
    double height_share(double litres) const;
    // What the probe reads once the fuel holding `litres` has settled, without noise.
    double curve(double litres) const;
    // What the probe reads at now_ms: the settling surface, its slosh and the noise.
    int reading(qint64 now_ms);

    // How the surface approaches its new height (time constant) and how long a slosh takes to die down.
    double settle_ms = 2000;
    double slosh_units = 6;
    double slosh_decay_ms = 2500;
    double slosh_period_ms = 1700;
    // Noise on every reading, uniformly within ±noise_units.
    double noise_units = 0.8;
    // A tank on a running engine or in the wind: a slosh of this many units that never dies down.
    double unrest_units = 0;

  private:
    double noise();

    double m_volume;
    int m_empty;
    int m_full;
    double m_litres = 0;
    double m_from_units;
    qint64 m_since = 0;
    uint32_t m_rng;
};
