// The settle rule against tables of readings, half a second apart as the LLS form polls.
#include "calibration/t_settle_rule.h"
#include "support/test_registry.h"

#include <QTest>
#include <QVector>

class SettleRuleTest : public QObject {
    Q_OBJECT
  private slots:
    void settles_only_after_a_whole_span_in_band_data() {
        QTest::addColumn<int>("band");
        QTest::addColumn<QVector<int>>("readings"); // 500 ms apart
        QTest::addColumn<int>("settled_at");        // index of the first reading with settled(); -1 never
        QTest::addColumn<int>("value");             // value() after the last reading
        QTest::addColumn<int>("restarts");

        const auto repeat = [](int v, int n) { return QVector<int>(n, v); };
        // 21 readings span exactly 10 s.
        QTest::newRow("steady") << 2 << repeat(100, 21) << 20 << 100 << 0;
        QTest::newRow("one short of the span") << 2 << repeat(100, 20) << -1 << 100 << 0;
        // Noise spread over the whole band (±2 around 100) still counts as settled.
        QTest::newRow("noise fills the band")
            << 2 << QVector<int>{98, 102, 99, 101, 100, 98, 102, 100, 99,  101, 100,
                                 98, 102, 99, 101, 100, 98, 102, 100, 101, 99}
            << 20 << 100 << 0;
        // One unit too wide for the band: the window never grows past one step.
        QVector<int> wide;
        for (int i = 0; i < 40; ++i)
            wide << (i % 2 ? 103 : 98);
        QTest::newRow("one unit wider than the band") << 2 << wide << -1 << 103 << 39;
        // A portion poured after 5 s: the span counts from the first reading at the new level.
        QTest::newRow("step restarts the span") << 2 << repeat(100, 10) + repeat(140, 21) << 30 << 140 << 1;
        // The fuel creeps down into the band: the window starts at the first reading within 2*band of
        // all that follow, and the value comes from its later half, where it came to rest.
        QTest::newRow("creep into the band")
            << 2 << QVector<int>{160, 140, 128, 120, 115, 112, 110, 109} + repeat(108, 14) + repeat(107, 6)
            << 26 << 107 << 6;
        QTest::newRow("band 0 wants the same reading")
            << 0 << repeat(50, 10) + QVector<int>{51} + repeat(50, 21) << 31 << 50 << 2;
        // A drift of a unit every two seconds: the five readings a band holds span under ten seconds.
        QVector<int> drift;
        for (int i = 0; i < 60; ++i)
            drift << 200 + i / 4;
        QTest::newRow("slow drift never settles") << 2 << drift << -1 << 213 << 10;
    }
    void settles_only_after_a_whole_span_in_band() {
        QFETCH(int, band);
        QFETCH(QVector<int>, readings);
        QFETCH(int, settled_at);
        QFETCH(int, value);
        QFETCH(int, restarts);
        t_settle_rule rule(band, 10000);
        int first = -1;
        for (int i = 0; i < readings.size(); ++i) {
            rule.add(1000 + i * 500, readings[i]);
            if (first < 0 && rule.settled())
                first = i;
        }
        QCOMPARE(first, settled_at);
        QCOMPARE(rule.value(), value);
        QCOMPARE(rule.restarts(), restarts);
        QVERIFY(rule.progress() >= 0 && rule.progress() <= 1);
    }

    // The value is the later half's mean, not the window's: the start may hold the end of the creep.
    void value_is_the_later_half_of_the_window() {
        t_settle_rule rule(2, 10000);
        for (int i = 0; i <= 20; ++i)
            rule.add(i * 500, i < 10 ? 100 : 103);
        QVERIFY(rule.settled());
        QCOMPARE(rule.value(), 103);
    }

    // A silent sensor is not a settled one: readings more than GAP_MAX_MS apart start a new window, and
    // time without readings never counts.
    void a_silence_restarts_the_window() {
        t_settle_rule rule(2, 10000);
        for (int i = 0; i < 10; ++i)
            rule.add(i * 500, 100);
        rule.add(4500 + t_settle_rule::GAP_MAX_MS + 1, 100);
        QCOMPARE(rule.stable_ms(), qint64(0));
        QCOMPARE(rule.restarts(), 1);
        QVERIFY(!rule.settled());
        // Time that runs backwards (a reading from before the window) is no stretch of watching either.
        rule.add(100, 100);
        QCOMPARE(rule.stable_ms(), qint64(0));
    }

    void restart_forgets_everything() {
        t_settle_rule rule(2, 1000);
        for (int i = 0; i <= 4; ++i)
            rule.add(i * 500, 100);
        QVERIFY(rule.settled());
        rule.restart();
        QVERIFY(rule.empty());
        QVERIFY(!rule.settled());
        QCOMPARE(rule.value(), -1);
        QCOMPARE(rule.progress(), 0.0);
    }
};

ZM_TEST(SettleRuleTest)
#include "test_settlerule.moc"
