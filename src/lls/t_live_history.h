#pragma once
// The recent live values of one sensor (level N and frequency F) for the chart: a sliding window with a
// bounded number of points however fast the values come. Pure: times are passed in.
#include <QtGlobal>
#include <deque>

class t_live_history {
  public:
    static constexpr qint64 WINDOW_MS = 10 * 60 * 1000;
    // One point per second over the window: finer than a chart a few hundred pixels wide can show.
    static constexpr qint64 STEP_MS = 1000;
    static constexpr int MAX_POINTS = int(WINDOW_MS / STEP_MS) + 1;

    struct Point {
        qint64 t_ms;
        double level;
        double frequency;
    };

    // A value within the step of the newest point replaces it (the newest value wins); a value older than
    // the newest point is ignored.
    void add(qint64 t_ms, double level, double frequency);
    // Drops the points that have left the window ending at now_ms.
    void trim(qint64 now_ms);
    void clear() { m_points.clear(); }
    const std::deque<Point>& points() const { return m_points; }

  private:
    std::deque<Point> m_points;
};
