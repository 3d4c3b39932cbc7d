/*
 * Draws a live chart of the level (N) and frequency (F) series against seconds before now, each
 * series with its own y axis. add_sample and clear only change the t_live_history and mark the
 * chart dirty. A timer calls draw every DRAW_INTERVAL_MS, and draw redraws only when something
 * changed and the chart is not paused. Each redraw trims the history to its window, rebuilds both
 * series in one replace each and refits both y axes to their data. Unpausing marks the chart
 * dirty, so samples that came during the pause appear at the next draw.
 */
#include "lls/llslivechart.h"

#include "common/clock.h"

#include <QVBoxLayout>
#include <QVector>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

using namespace QtCharts;

// Pads the data by 5% of its span, or by at least 1, then rounds outward to whole units so that
// every tick falls on a whole number. For example, with lo 10 and hi 30 the pad is 1 and the range
// starts at 9. If Y_TICKS were 5, there would be 4 gaps, the step would be ceil(22/4) = 6, and the
// range would be 9..33. Equal lo and hi still give a range of at least one unit per gap.
std::pair<double, double> LLSLiveChart::y_range(double lo, double hi) {
    const double pad = std::max(1.0, (hi - lo) * 0.05);
    const double from = std::floor(lo - pad);
    const double steps = Y_TICKS - 1;
    // Whole units between ticks: the span is a whole multiple of the number of tick gaps.
    const double step = std::max(1.0, std::ceil((std::ceil(hi + pad) - from) / steps));
    return {from, from + step * steps};
}

namespace {
void fit(QValueAxis* axis, double lo, double hi) {
    const auto range = LLSLiveChart::y_range(lo, hi);
    axis->setRange(range.first, range.second);
}
} // namespace

LLSLiveChart::LLSLiveChart(QWidget* parent) : QWidget(parent) {
    auto* chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    m_level = new QLineSeries(chart);
    m_level->setName(QStringLiteral("N"));
    m_frequency = new QLineSeries(chart);
    m_frequency->setName(QStringLiteral("F"));
    chart->addSeries(m_level);
    chart->addSeries(m_frequency);

    m_x = new QValueAxis(chart);
    // The x axis covers the history window in seconds, ending at 0, which is now.
    m_x->setRange(-double(t_live_history::WINDOW_MS) / 1000, 0);
    m_x->setLabelFormat(QStringLiteral("%d"));
    m_x->setTitleText(tr("с"));
    m_y_level = new QValueAxis(chart);
    m_y_level->setLabelFormat(QStringLiteral("%d"));
    m_y_level->setTickCount(Y_TICKS);
    m_y_frequency = new QValueAxis(chart);
    m_y_frequency->setLabelFormat(QStringLiteral("%d"));
    m_y_frequency->setTickCount(Y_TICKS);
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y_level, Qt::AlignLeft);
    chart->addAxis(m_y_frequency, Qt::AlignRight);
    m_level->attachAxis(m_x);
    m_level->attachAxis(m_y_level);
    m_frequency->attachAxis(m_x);
    m_frequency->attachAxis(m_y_frequency);

    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("chart_view"));
    m_view->setRenderHint(QPainter::Antialiasing, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("draw_timer"));
    m_timer.setInterval(DRAW_INTERVAL_MS);
    connect(&m_timer, &QTimer::timeout, this, &LLSLiveChart::draw);
    m_timer.start();
}

LLSLiveChart::~LLSLiveChart() = default;

void LLSLiveChart::add_sample(qint64 t_ms, double level, double frequency) {
    m_history.add(t_ms, level, frequency);
    m_dirty = true;
}

void LLSLiveChart::clear() {
    m_history.clear();
    m_dirty = true;
}

void LLSLiveChart::set_paused(bool paused) {
    m_paused = paused;
    // What came during the pause is shown at the next draw.
    if (!paused)
        m_dirty = true;
}

void LLSLiveChart::draw() {
    if (!m_dirty || m_paused)
        return;
    m_dirty = false;
    const qint64 now = zm::now_ms();
    // Trimming first keeps points that fell out of the window off the chart and out of the
    // min/max.
    m_history.trim(now);
    QVector<QPointF> level;
    QVector<QPointF> freq;
    level.reserve(int(m_history.points().size()));
    freq.reserve(int(m_history.points().size()));
    // With no points these stay 0, so each y axis falls back to the range around 0 from y_range(0,
    // 0).
    double lmin = 0, lmax = 0, fmin = 0, fmax = 0;
    for (const t_live_history::Point& p : m_history.points()) {
        // Older points get negative x; a sample 2500 ms old lands at -2.5.
        const double x = double(p.t_ms - now) / 1000;
        // The first point seeds the extremes, so the fitted range need not reach down to 0.
        if (level.isEmpty()) {
            lmin = lmax = p.level;
            fmin = fmax = p.frequency;
        }
        lmin = std::min(lmin, p.level);
        lmax = std::max(lmax, p.level);
        fmin = std::min(fmin, p.frequency);
        fmax = std::max(fmax, p.frequency);
        level.append({x, p.level});
        freq.append({x, p.frequency});
    }
    // One replace per series: appending point by point would relayout the chart for every point.
    m_level->replace(level);
    m_frequency->replace(freq);
    fit(m_y_level, lmin, lmax);
    fit(m_y_frequency, fmin, fmax);
}
