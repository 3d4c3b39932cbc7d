// The arithmetic of a pouring calibration, and its resumption file read back as outside input.
#include "calibration/t_pouring_plan.h"
#include "calibration/t_pouring_session.h"
#include "common/userfiles.h"
#include "simlib/simtank.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>

using Points = QVector<t_pouring_point>;
// Declaring the point vector as a metatype lets QTest carry a whole list of points in one data
// column.
Q_DECLARE_METATYPE(Points)

namespace {
// Each pair is litres first and sensor reading second, which is the order `t_pouring_point` is
// built in by the cylinder test.
Points points(std::initializer_list<std::pair<int, int>> list) {
    Points out;
    for (const auto& p : list)
        out << t_pouring_point{p.first, p.second};
    return out;
}
} // namespace

class PouringPlanTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the plan expected as a list of litre marks, starting at 0 and ending at the
    // volume. An empty list means the plan is refused, because its points would not fit in
    // `points_max`.
    void plan_never_needs_more_points_than_the_sensor_holds_data() {
        QTest::addColumn<bool>("by_count");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("amount"); // portion in litres, or number of portions
        QTest::addColumn<int>("points_max");
        QTest::addColumn<QVector<int>>("litres");
        // Portions of 100 litres make 10 steps, so the plan has 11 points, well under 16.
        QTest::newRow("tenths") << false << 1000 << 100 << 16
                                << QVector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
        // 1000 is not a multiple of 300, so the plan takes three whole portions and a last portion
        // of 100 litres.
        QTest::newRow("last portion what is left")
            << false << 1000 << 300 << 16 << QVector<int>{0, 300, 600, 900, 1000};
        // 15 portions and the empty tank fill an LLS table exactly; one portion more does not fit.
        QTest::newRow("portion just fits")
            << false << 1000 << 67 << 16
            << QVector<int>{0, 67, 134, 201, 268, 335, 402, 469, 536, 603, 670, 737, 804, 871, 938, 1000};
        // 1000 litres in portions of 66 takes 16 portions, giving 17 points, one more than the 16
        // the table holds.
        QTest::newRow("portion one litre too small") << false << 1000 << 66 << 16 << QVector<int>{};
        // By count, each mark is i*volume/count rounded to the nearest litre. For example, 1000/15
        // = 66.67 becomes 67, and 2*66.67 = 133.33 becomes 133.
        QTest::newRow("15 portions rounded")
            << true << 1000 << 15 << 16
            << QVector<int>{0, 67, 133, 200, 267, 333, 400, 467, 533, 600, 667, 733, 800, 867, 933, 1000};
        // 16 portions need 17 points, so a 16-point table refuses them.
        QTest::newRow("16 portions for LLS") << true << 1000 << 16 << 16 << QVector<int>{};
        // 27 litres in 27 portions gives one litre per step, and the 28 points exactly fill a
        // 28-point table.
        QTest::newRow("27 portions for BLE")
            << true << 27 << 27 << 28 << QVector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
        // Ten portions of five litres would repeat litre marks, so the plan is refused rather than
        // built with duplicates.
        QTest::newRow("more portions than litres") << true << 5 << 10 << 28 << QVector<int>{};
        // A single point cannot hold even the empty tank together with the full one.
        QTest::newRow("no room at all") << false << 1000 << 1000 << 1 << QVector<int>{};
        // 65535 is refused as a volume, just as the CSV test refuses it as a table value.
        QTest::newRow("volume past a record") << false << 65535 << 10000 << 16 << QVector<int>{};
    }
    void plan_never_needs_more_points_than_the_sensor_holds() {
        QFETCH(bool, by_count);
        QFETCH(int, volume);
        QFETCH(int, amount);
        QFETCH(int, points_max);
        QFETCH(QVector<int>, litres);
        // Both planners share one signature and one answer, a vector of litres, so one comparison
        // serves both modes.
        QCOMPARE(by_count ? t_pouring_plan::by_count(volume, amount, points_max)
                          : t_pouring_plan::by_portion(volume, amount, points_max),
                 litres);
    }

    // The `warned` column lists the index of the point each warning names. `writable` says whether
    // the plan may still be written despite those warnings.
    void review_data() {
        QTest::addColumn<Points>("pts");
        QTest::addColumn<QVector<int>>("warned"); // points a warning names, in order
        QTest::addColumn<bool>("writable");
        QTest::newRow("rising") << points({{0, 100}, {100, 400}, {200, 600}, {300, 780}}) << QVector<int>{}
                                << true;
        // A falling reading is warned about but does not block writing.
        QTest::newRow("reading falls")
            << points({{0, 100}, {100, 400}, {200, 380}, {300, 780}}) << QVector<int>{2} << true;
        // A reading equal to the one before it draws two warnings on point 2 and, unlike a falling
        // reading, blocks writing.
        QTest::newRow("reading stays")
            << points({{0, 100}, {100, 400}, {200, 400}}) << QVector<int>{2, 2} << false;
        // Litres that repeat warn at the second point with that litre value, and the plan stays
        // writable.
        QTest::newRow("litres do not rise")
            << points({{0, 100}, {100, 400}, {100, 500}, {300, 780}}) << QVector<int>{2} << true;
        // Steps of 300, 300, 1500, 300 units for equal portions: the third is a missed portion or a typo.
        QTest::newRow("step much larger")
            << points({{0, 100}, {100, 400}, {200, 700}, {300, 2200}, {400, 2500}}) << QVector<int>{3}
            << true;
        // Steps of 300, 300, 600 and 300 units: a step of exactly twice the others is no warning,
        // so the check fires only above twice.
        QTest::newRow("step just twice")
            << points({{0, 100}, {100, 400}, {200, 700}, {300, 1300}, {400, 1600}}) << QVector<int>{} << true;
        // A lone point is named as point 0 and can never be written.
        QTest::newRow("one point") << points({{0, 100}}) << QVector<int>{0} << false;
        // 70000 litres is past the largest value a record can hold, so point 1 is warned about and
        // the plan is not writable.
        QTest::newRow("past a record") << points({{0, 100}, {70000, 400}}) << QVector<int>{1} << false;
    }
    void review() {
        QFETCH(Points, pts);
        QFETCH(QVector<int>, warned);
        QFETCH(bool, writable);
        // Only the indices of the warnings are compared, in the order `review` returns them. Every
        // warning must also carry text that can be shown.
        const auto warnings = t_pouring_plan::review(pts);
        QVector<int> at;
        for (const auto& w : warnings) {
            at << w.point;
            QVERIFY(!w.text.isEmpty());
        }
        QCOMPARE(at, warned);
        QCOMPARE(t_pouring_plan::writable(warnings), writable);
    }

    // The check for large steps must not cry wolf at the shape it is there for: a horizontal cylinder
    // rises fastest at its bottom and top, but by less than twice from one equal portion to the next.
    void a_horizontal_cylinder_draws_no_warning() {
        // The shape is checked at several portion counts, up to 27, which stays within a 28-point
        // table.
        for (int portions : {10, 15, 20, 27}) {
            const SimTank tank(2000, 150, 3950);
            Points pts;
            // Each plan mark becomes a point whose reading is the simulated curve at that litre
            // value, rounded to an integer.
            for (int litres : t_pouring_plan::by_count(2000, portions, 28))
                pts << t_pouring_point{litres, int(std::lround(tank.curve(litres)))};
            // The failure message names the portion count that drew a warning.
            QVERIFY2(t_pouring_plan::review(pts).isEmpty(), qPrintable(QString::number(portions)));
        }
    }

    // Each point (litres, reading) turns into a record (reading, volume). With the flag set, the
    // new records replace the current table entirely.
    void wanted_table() {
        const QVector<t_ct_row> current{{0, 0}, {1024, 60}, {2048, 125}};
        const Points pts = points({{0, 10}, {40, 500}, {80, 2048}});
        QCOMPARE(t_pouring_plan::wanted(current, pts, true),
                 (QVector<t_ct_row>{{10, 0}, {500, 40}, {2048, 80}}));
        // Kept: every record but the one whose reading a new point takes over.
        QCOMPARE(t_pouring_plan::wanted(current, pts, false),
                 (QVector<t_ct_row>{{0, 0}, {1024, 60}, {10, 0}, {500, 40}, {2048, 80}}));
        // `same_records` compares the two tables as multisets: order does not matter, but how many
        // times a record appears does.
        QVERIFY(t_pouring_plan::same_records({{1, 2}, {3, 4}, {3, 4}}, {{3, 4}, {1, 2}, {3, 4}}));
        QVERIFY(!t_pouring_plan::same_records({{1, 2}, {3, 4}, {3, 4}}, {{3, 4}, {1, 2}, {1, 2}}));
        // Tables of different sizes never match, even when every record is present in both.
        QVERIFY(!t_pouring_plan::same_records({{1, 2}}, {{1, 2}, {1, 2}}));
    }

    // Every field is set to a value other than what the refusal test puts in its file head, so the
    // round trip shows it is really carried.
    void session_round_trip() {
        t_pouring_session s;
        s.volume = 1000;
        s.plan = {0, 500, 1000};
        s.band = 3;
        s.seconds = 15;
        s.replace = false;
        s.automatic = false;
        s.points = points({{0, 120}, {498, 2010}});
        t_pouring_session back;
        QString error;
        // `parse` takes the JSON text, the sensor's point limit, the session to fill and a place
        // for the error.
        QVERIFY(t_pouring_session::parse(s.to_json(), 16, &back, &error));
        QCOMPARE(back.volume, 1000);
        QCOMPARE(back.plan, s.plan);
        QCOMPARE(back.band, 3);
        QCOMPARE(back.seconds, 15);
        QCOMPARE(back.replace, false);
        QCOMPARE(back.automatic, false);
        QCOMPARE(back.points, s.points);
    }

    // Each row is a file that `parse` must refuse, with a 16-point limit. `head` holds every field
    // except the plan and the points, and the rows add those.
    void session_refuses_what_it_cannot_continue_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("points_max");
        const QByteArray head =
            R"({"version":1,"volume":1000,"band":2,"seconds":10,"replace":true,"automatic":true,)";
        QTest::newRow("not json") << QByteArray("reading;volume\n") << 16;
        QTest::newRow("other version")
            << QByteArray(
                   R"({"version":2,"volume":1000,"band":2,"seconds":10,"replace":true,"automatic":true,"plan":[0,1000],"points":[]})")
            << 16;
        // A plan of 17 marks cannot fit in a 16-point table.
        QTest::newRow("plan too long for LLS")
            << head + R"("plan":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],"points":[]})" << 16;
        QTest::newRow("plan past the volume") << head + R"("plan":[0,1001],"points":[]})" << 16;
        // Three points are already more than a two-mark plan can have taken.
        QTest::newRow("more points than steps")
            << head + R"("plan":[0,1000],"points":[[0,1],[500,2],[1000,3]]})" << 16;
        QTest::newRow("negative reading") << head + R"("plan":[0,1000],"points":[[0,-1]]})" << 16;
        // 65535 is not an acceptable reading.
        QTest::newRow("reading past a record") << head + R"("plan":[0,1000],"points":[[0,65535]]})" << 16;
        QTest::newRow("fraction") << head + R"("plan":[0,1000],"points":[[0.5,10]]})" << 16;
        // 1e300 is valid JSON but cannot be held as an integer.
        QTest::newRow("past any integer") << head + R"("plan":[0,1e300],"points":[]})" << 16;
        QTest::newRow("point not a pair") << head + R"("plan":[0,1000],"points":[[0,10,3]]})" << 16;
        QTest::newRow("text for a number") << head + R"("plan":[0,1000],"points":[["0","10"]]})" << 16;
        // Whitespace alone pushes the file past its size limit while leaving the JSON itself
        // valid.
        QTest::newRow("too large") << head + R"("plan":[0,1000],"points":[]})" + QByteArray(70000, ' ') << 16;
    }
    void session_refuses_what_it_cannot_continue() {
        QFETCH(QByteArray, file);
        QFETCH(int, points_max);
        t_pouring_session s;
        // The sentinel volume shows that a refused file leaves the target session as it was.
        s.volume = 7;
        QString error;
        QVERIFY(!t_pouring_session::parse(file, points_max, &s, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(s.volume, 7); // untouched
    }

    // In these rows only Latin letters, digits and underscores survive. Colons, dots, slashes,
    // spaces, Cyrillic letters and '№' are dropped.
    void file_name_keeps_only_safe_characters_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("file");
        QTest::newRow("lls") << "lls_5"
                             << "pouring/lls_5.json";
        QTest::newRow("mac") << "ble_A1:B2:C3:D4:E5:F6"
                             << "pouring/ble_A1B2C3D4E5F6.json";
        QTest::newRow("path") << "../../etc/passwd"
                              << "pouring/etcpasswd.json";
        QTest::newRow("nothing left") << "Датчик №1/\\"
                                      << "pouring/1.json";
        // When no character survives, the name falls back to "unnamed".
        QTest::newRow("empty") << ""
                               << "pouring/unnamed.json";
        // A long key is cut to its first 64 characters.
        QTest::newRow("long") << QString(200, 'a') << "pouring/" + QString(64, 'a') + ".json";
    }
    void file_name_keeps_only_safe_characters() {
        QFETCH(QString, key);
        QFETCH(QString, file);
        QCOMPARE(t_pouring_session::file_for(key), file);
    }
};

ZM_TEST(PouringPlanTest)
#include "test_pouringplan.moc"
