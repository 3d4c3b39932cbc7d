/*
 * Plan arithmetic as static functions with no state between calls. by_portion and by_count turn
 * the setup numbers into cumulative litres per step. review checks the taken points and writable
 * says whether any warning blocks. wanted gives the table to write, and same_records compares two
 * tables whatever their order.
 */
#include "calibration/t_pouring_plan.h"

#include <QSet>
#include <algorithm>

QVector<int> t_pouring_plan::by_portion(int volume, int portion, int points_max) {
    // Any bad number, or a plan longer than points_max, gives an empty vector, which callers take
    // as no plan.
    if (volume < 1 || volume > VOLUME_MAX || portion < 1)
        return {};
    // Ceiling division: volume 100 with portion 30 gives 4 portions, so steps 0, 30, 60, 90 and
    // 100, which is 5 points counting the empty tank.
    const int portions = (volume + portion - 1) / portion;
    if (portions + 1 > points_max)
        return {};
    QVector<int> litres;
    for (int i = 0; i <= portions; ++i)
        litres << std::min(volume, i * portion);
    return litres;
}

QVector<int> t_pouring_plan::by_count(int volume, int portions, int points_max) {
    // Refusing portions > volume keeps each portion at least one litre, so the rounded steps still
    // rise strictly.
    if (volume < 1 || volume > VOLUME_MAX || portions < 1 || portions > volume || portions + 1 > points_max)
        return {};
    QVector<int> litres;
    for (int i = 0; i <= portions; ++i)
        litres << int((2 * qint64(i) * volume + portions) / (2 * qint64(portions)));
    return litres;
}

QVector<t_pouring_plan::Warning> t_pouring_plan::review(const QVector<t_pouring_point>& points) {
    QVector<Warning> out;
    // Too few points blocks the write and is filed under point 0.
    if (points.size() < 2)
        out << Warning{0, true, tr("Для таблицы нужны хотя бы две точки")};
    QSet<int> readings;
    for (int i = 0; i < points.size(); ++i) {
        const t_pouring_point& p = points.at(i);
        if (p.reading < 0 || p.reading > t_calibration_csv::VALUE_MAX || p.litres < 0 ||
            p.litres > t_calibration_csv::VALUE_MAX) {
            out << Warning{
                i, true,
                tr("Точка %1: значения должны быть от 0 до %2").arg(i + 1).arg(t_calibration_csv::VALUE_MAX)};
            // An out-of-range point gets no further checks of its own and is not recorded among
            // the readings.
            continue;
        }
        // Only the second and later occurrences of a reading are flagged, each one blocking.
        if (readings.contains(p.reading))
            out << Warning{i, true,
                           tr("Точка %1: показание %2 уже есть в таблице, датчик хранит одну запись на "
                              "показание")
                               .arg(i + 1)
                               .arg(p.reading)};
        readings.insert(p.reading);
        if (i == 0)
            continue;
        const t_pouring_point& q = points.at(i - 1);
        // Non-rising volume or reading is advisory only; a step whose volume did not rise is not
        // also checked for its reading.
        if (p.litres <= q.litres)
            out << Warning{i, false,
                           tr("Точка %1: объём %2 л не больше, чем в предыдущей точке (%3 л)")
                               .arg(i + 1)
                               .arg(p.litres)
                               .arg(q.litres)};
        else if (p.reading <= q.reading)
            out << Warning{i, false,
                           tr("Точка %1: показание %2 ед при %3 л не выше, чем %4 ед при %5 л")
                               .arg(i + 1)
                               .arg(p.reading)
                               .arg(p.litres)
                               .arg(q.reading)
                               .arg(q.litres)};
    }
    // Rise per litre of each step; steps that do not rise have been warned about above.
    auto slope = [&points](int i) -> double {
        // -1 marks a step with no usable slope: past either end, or not rising in both volume and
        // reading.
        if (i < 1 || i >= points.size())
            return -1;
        const int dl = points[i].litres - points[i - 1].litres;
        const int dr = points[i].reading - points[i - 1].reading;
        return dl > 0 && dr > 0 ? double(dr) / dl : -1;
    };
    for (int i = 1; i < points.size(); ++i) {
        const double s = slope(i);
        const double before = slope(i - 1), after = slope(i + 1);
        // Skipped when the step itself does not rise or when neither neighbour has a slope to
        // compare with.
        if (s <= 0 || (before <= 0 && after <= 0))
            continue;
        // Example: slopes of 3, 10 and 4 units per litre flag the middle step, since 10 exceeds 2
        // × max(3, 4) = 8.
        if (s > STEP_FACTOR * std::max(before, after))
            out << Warning{i, false,
                           tr("Шаг %1 (%2–%3 л): показание растёт на %4 ед/л, намного быстрее, чем на "
                              "соседних шагах")
                               .arg(i)
                               .arg(points[i - 1].litres)
                               .arg(points[i].litres)
                               .arg(s, 0, 'f', 1)};
    }
    // The stable sort groups warnings by point while keeping, within one point, the order they
    // were found in.
    std::stable_sort(out.begin(), out.end(),
                     [](const Warning& a, const Warning& b) { return a.point < b.point; });
    return out;
}

bool t_pouring_plan::writable(const QVector<Warning>& warnings) {
    // Only blocking warnings stop a write; an empty list is writable.
    return std::none_of(warnings.begin(), warnings.end(), [](const Warning& w) { return w.blocking; });
}

QVector<t_ct_row> t_pouring_plan::rows(const QVector<t_pouring_point>& points) {
    QVector<t_ct_row> out;
    for (const t_pouring_point& p : points)
        out << t_ct_row{static_cast<uint16_t>(p.reading), static_cast<uint16_t>(p.litres)};
    return out;
}

QVector<t_ct_row> t_pouring_plan::wanted(const QVector<t_ct_row>& current,
                                         const QVector<t_pouring_point>& points, bool replace) {
    const QVector<t_ct_row> added = rows(points);
    if (replace)
        return added;
    QVector<t_ct_row> out;
    // Every current record whose reading one of the points also has is dropped, then all points
    // are appended after the kept records.
    for (const t_ct_row& r : current) {
        const bool replaced = std::any_of(added.begin(), added.end(),
                                          [&r](const t_ct_row& a) { return a.reading == r.reading; });
        if (!replaced)
            out << r;
    }
    return out + added;
}

// Taken by value so both sides can be sorted without touching the caller's vectors; ordering by
// reading, then volume, makes equal sets of records compare equal.
bool t_pouring_plan::same_records(QVector<t_ct_row> a, QVector<t_ct_row> b) {
    const auto order = [](const t_ct_row& x, const t_ct_row& y) {
        return x.reading != y.reading ? x.reading < y.reading : x.volume < y.volume;
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a == b;
}
