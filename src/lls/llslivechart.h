#pragma once
// A small chart of a sensor's level N and frequency F over the last ten minutes. Values are collected as
// they come; the chart itself is redrawn on its own slow timer, so polling never waits for painting.
#include "lls/t_live_history.h"

#include <QTimer>
#include <QWidget>
#include <utility>

namespace QtCharts {
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

class LLSLiveChart : public QWidget {
    Q_OBJECT
  public:
    // At most twice a second.
    static constexpr int DRAW_INTERVAL_MS = 500;
    // Ticks on each value axis.
    static constexpr int Y_TICKS = 5;

    // The value axis's range for readings between lo and hi: whole numbers at its ends and at every tick,
    // a little room around the readings, and never an empty range. The labels show whole numbers, so a
    // range that put ticks between them would show one number twice.
    static std::pair<double, double> y_range(double lo, double hi);

    explicit LLSLiveChart(QWidget* parent = nullptr);
    ~LLSLiveChart() override;

    void add_sample(qint64 t_ms, double level, double frequency);
    void clear();
    // A paused chart keeps collecting but shows what it showed when paused.
    void set_paused(bool paused);
    bool paused() const { return m_paused; }

    const t_live_history& history() const { return m_history; }
    QtCharts::QLineSeries* level_series() const { return m_level; }
    QtCharts::QLineSeries* frequency_series() const { return m_frequency; }

  public slots:
    // Called by the draw timer: puts the history onto the chart when something new came.
    void draw();

  private:
    t_live_history m_history;
    bool m_dirty = false;
    bool m_paused = false;
    QTimer m_timer;
    QtCharts::QChartView* m_view = nullptr;
    QtCharts::QLineSeries* m_level = nullptr;
    QtCharts::QLineSeries* m_frequency = nullptr;
    QtCharts::QValueAxis* m_x = nullptr;
    QtCharts::QValueAxis* m_y_level = nullptr;
    QtCharts::QValueAxis* m_y_frequency = nullptr;
};
