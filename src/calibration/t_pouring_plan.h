#pragma once
// The arithmetic of a pouring calibration: which litres to have poured at each step, what looks wrong
// in the points taken, and what the sensor's table should become. Pure: numbers in, numbers and
// translated warnings out.
#include "common/t_calibration_csv.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

struct t_pouring_point {
    int litres = 0;  // poured so far
    int reading = 0; // what the settled sensor read, units
    bool operator==(const t_pouring_point& o) const { return litres == o.litres && reading == o.reading; }
};

class t_pouring_plan {
    Q_DECLARE_TR_FUNCTIONS(t_pouring_plan)
  public:
    static constexpr int VOLUME_MAX = t_calibration_csv::VALUE_MAX;
    // A step counts as much larger than its neighbours when it rises this many times faster per litre
    // than the faster of them. A horizontal cylinder's own curve changes its slope by less than twice
    // between equal portions, even at its bottom and top.
    static constexpr double STEP_FACTOR = 2.0;

    // The litres to have poured at each step, step 0 being the empty tank, for portions of `portion`
    // litres (the last one whatever is left) or for `portions` equal portions. Empty when the plan
    // needs more than points_max points or the numbers make no plan.
    static QVector<int> by_portion(int volume, int portion, int points_max);
    static QVector<int> by_count(int volume, int portions, int points_max);

    struct Warning {
        int point = 0;         // index of the point it concerns
        bool blocking = false; // the table cannot be written as it is
        QString text;
    };
    // Points in the order they were taken: readings that do not rise with the volume, volumes that do
    // not rise, steps that rise much faster than their neighbours, and what the sensor cannot hold.
    static QVector<Warning> review(const QVector<t_pouring_point>& points);
    static bool writable(const QVector<Warning>& warnings);

    // The points as sensor table rows, in the order given.
    static QVector<t_ct_row> rows(const QVector<t_pouring_point>& points);
    // What the sensor should hold afterwards: the points alone when its table is replaced; otherwise its
    // current records with the points added, a record with the same reading as a point giving way to it
    // (the sensor keeps one record per reading).
    static QVector<t_ct_row> wanted(const QVector<t_ct_row>& current, const QVector<t_pouring_point>& points,
                                    bool replace);
    // The same records, in whatever order (a sensor keeps its table in its own order).
    static bool same_records(QVector<t_ct_row> a, QVector<t_ct_row> b);
};
