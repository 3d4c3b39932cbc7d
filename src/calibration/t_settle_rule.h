#pragma once
// When a poured tank has settled: the reading stayed within ±band units for a whole span of time. Pure:
// readings with their times go in, the progress and the value come out; no clock, no timer, so tests
// feed tables of readings.
#include <QtGlobal>
#include <deque>

class t_settle_rule {
  public:
    static constexpr int BAND_DEFAULT = 2;
    static constexpr int SECONDS_DEFAULT = 10;
    // Readings further apart than this are not one stretch of watching: the sensor was silent, and
    // whatever it did meanwhile went unseen. Longer than the gaps of a busy line (an LLS form polls its
    // sensors in turn, half a second each) and than the forms wait before they call a sensor lost.
    static constexpr qint64 GAP_MAX_MS = 8000;
    // What a window may hold: ten minutes of readings at twenty a second.
    static constexpr int READINGS_MAX = 12000;

    t_settle_rule(int band = BAND_DEFAULT, qint64 span_ms = SECONDS_DEFAULT * 1000);

    // Forgets every reading: the next one starts a new window.
    void restart();
    void add(qint64 t_ms, int reading);

    // The readings of the window all fit into one band of ±band units, whatever its centre; the window
    // covers how long the reading has stayed there (from its first reading to its newest).
    qint64 stable_ms() const;
    // 0..1 towards the span.
    double progress() const;
    bool settled() const { return !window.empty() && stable_ms() >= span; }
    // How many times a reading left the band and the window started again, later: from the first of the
    // readings that still fit with it (or from itself after a silence).
    int restarts() const { return restart_count; }
    bool empty() const { return window.empty(); }
    // What the tank settled to: the mean of the later half of the window, rounded. The start of a window
    // may still hold the last of the creep towards the level; the later half is where it came to rest.
    // -1 with no readings.
    int value() const;

  private:
    struct Sample {
        qint64 t;
        int reading;
    };
    int band;
    qint64 span;
    std::deque<Sample> window;
    int restart_count = 0;
};
