#include "common/clock.h"
#include "lls/llslivechart.h"
#include "lls/llstabfixture.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <QtCharts/QLineSeries>
#include <cmath>

using namespace lltest;

class LiveChartTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(100000); }
    void cleanup() { zm::testing::use_real_clock(); }

    // A steady level must not show one number on two ticks: every tick of the value axis is a whole
    // number, all of them different, and the readings lie inside the range.
    void value_axis_ticks_are_whole_and_distinct_data() {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::newRow("steady level") << 528.0 << 528.0;
        QTest::newRow("sub-unit wobble") << 527.6 << 528.3;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative") << -3.5 << -1.0;
        QTest::newRow("full scale") << 0.0 << 4095.0;
        QTest::newRow("frequency") << 31250.0 << 31900.0;
    }
    void value_axis_ticks_are_whole_and_distinct() {
        QFETCH(double, lo);
        QFETCH(double, hi);
        const auto [from, to] = LLSLiveChart::y_range(lo, hi);
        QVERIFY(from < lo && to > hi);
        const double step = (to - from) / (LLSLiveChart::Y_TICKS - 1);
        QStringList labels;
        for (int i = 0; i < LLSLiveChart::Y_TICKS; ++i) {
            const double tick = from + i * step;
            QCOMPARE(tick, std::round(tick));
            labels << QString::asprintf("%d", int(tick));
        }
        QCOMPARE(labels.removeDuplicates(), 0);
        QVERIFY2(to - from <= std::max(8.0, (hi - lo) * 1.2 + 8), qPrintable(QString::number(to - from)));
    }

    // However fast the values come, the history holds the last ten minutes at one point per second, the
    // newest value of each second winning.
    void history_stays_bounded_data() {
        QTest::addColumn<int>("every_ms");
        QTest::newRow("polled fast") << 50;
        QTest::newRow("polled each tick") << 500;
        QTest::newRow("polled slowly") << 2500;
    }
    void history_stays_bounded() {
        QFETCH(int, every_ms);
        t_live_history h;
        qint64 t = 123456;
        const qint64 end = t + 30 * 60 * 1000;
        int max_seen = 0;
        for (int i = 0; t < end; t += every_ms, ++i) {
            h.add(t, i, 1000 + i);
            max_seen = std::max(max_seen, int(h.points().size()));
        }
        const qint64 last = t - every_ms;
        QVERIFY(max_seen <= t_live_history::MAX_POINTS);
        const int expected = int(t_live_history::WINDOW_MS / std::max<qint64>(every_ms, 1000));
        QVERIFY2(std::abs(int(h.points().size()) - expected) <= 1,
                 qPrintable(QString::number(h.points().size())));
        QVERIFY(last - h.points().front().t_ms <= t_live_history::WINDOW_MS);
        QCOMPARE(h.points().back().t_ms, last);
        QCOMPARE(h.points().back().frequency - h.points().back().level, 1000.0);
        // A value from before the newest one is not put behind it.
        h.add(last - 5000, -1, -1);
        QCOMPARE(h.points().back().t_ms, last);
    }

    // Values go onto the chart only when the draw timer fires, never with each reply; a paused chart keeps
    // collecting and shows it all once resumed.
    void chart_draws_on_its_timer_only() {
        LLSLiveChart chart;
        auto* timer = chart.findChild<QTimer*>("draw_timer");
        QVERIFY(timer && timer->isActive());
        QVERIFY(timer->interval() >= 500);
        for (int i = 0; i < 2000; ++i) {
            chart.add_sample(zm::now_ms(), i, 20000 - i);
            zm::testing::advance_clock(100);
        }
        QCOMPARE(chart.level_series()->count(), 0);
        chart.draw();
        const int n = int(chart.history().points().size());
        QVERIFY(n > 0 && n <= t_live_history::MAX_POINTS);
        QCOMPARE(chart.level_series()->count(), n);
        QCOMPARE(chart.frequency_series()->count(), n);
        QCOMPARE(chart.level_series()->at(n - 1).y(), 1999.0);
        QCOMPARE(chart.frequency_series()->at(n - 1).y(), 18001.0);

        chart.set_paused(true);
        chart.add_sample(zm::now_ms() + 1000, 5000, 1);
        chart.draw();
        QCOMPARE(chart.level_series()->at(chart.level_series()->count() - 1).y(), 1999.0);
        chart.set_paused(false);
        chart.draw();
        QCOMPARE(chart.level_series()->at(chart.level_series()->count() - 1).y(), 5000.0);
    }

    // The tab feeds the chart from its sensor's data replies, pauses it with its check box and starts
    // afresh when the sensor is lost.
    void tab_feeds_the_chart() {
        TabHarness h(7);
        auto* chart = h.w<LLSLiveChart>("w_live_chart");
        QVERIFY(chart);
        for (int i = 0; i < 5; ++i) {
            h.feed(
                data_reply(7, QByteArray::fromHex("19") + char(i) + char(0) + QByteArray::fromHex("3412")));
            zm::testing::advance_clock(1000);
        }
        h.feed(data_reply(8, QByteArray::fromHex("19ff003412"))); // another sensor's
        QCOMPARE(int(chart->history().points().size()), 5);
        QCOMPARE(chart->history().points().back().level, 4.0);
        QCOMPARE(chart->history().points().back().frequency, 4660.0);
        h.w<QCheckBox>("cb_chart_pause")->setChecked(true);
        QVERIFY(chart->paused());
        zm::testing::advance_clock(LLSTab::DATA_TIMEOUT_MS);
        uint8_t idx = 0;
        h.tab.next_param_to_read(idx);
        QVERIFY(chart->history().points().empty());
    }
};

ZM_TEST(LiveChartTest)
#include "test_livechart.moc"
