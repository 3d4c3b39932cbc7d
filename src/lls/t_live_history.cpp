/*
 * Keeps the chart's recent points in time order in a deque. add folds values that fall in the
 * newest point's one-second bucket into that point and skips older times, and trim enforces the
 * window and the point cap.
 */
#include "lls/t_live_history.h"

void t_live_history::add(qint64 t_ms, double level, double frequency) {
    if (!m_points.empty()) {
        Point& last = m_points.back();
        if (t_ms < last.t_ms)
            return;
        if (t_ms / STEP_MS == last.t_ms / STEP_MS) {
            last = {t_ms, level, frequency};
            return;
        }
    }
    m_points.push_back({t_ms, level, frequency});
    trim(t_ms);
}

void t_live_history::trim(qint64 now_ms) {
    while (!m_points.empty() &&
           (now_ms - m_points.front().t_ms > WINDOW_MS || int(m_points.size()) > MAX_POINTS))
        m_points.pop_front();
}
