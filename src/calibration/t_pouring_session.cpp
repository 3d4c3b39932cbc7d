/*
 * Saves a calibration session as indented JSON and reads it back, checking every field. to_json
 * writes the keys that parse expects, storing each point as a [litres, reading] pair. file_for
 * names each sensor's file. A one-way flag, set by keep_apart_for_demo, adds a demo prefix to that
 * name for the rest of the run.
 */
#include "calibration/t_pouring_session.h"

#include "common/userfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// Set only by keep_apart_for_demo and never cleared in this file.
bool demo_sessions = false;

// Accepts only a JSON number that is a whole value within [lo, hi]; out is left untouched on
// failure.
bool whole(const QJsonValue& v, int lo, int hi, int* out) {
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range first: converting a number past any integer's range is undefined.
    if (!(d >= lo && d <= hi) || d != std::floor(d))
        return false;
    *out = int(d);
    return true;
}
} // namespace

QByteArray t_pouring_session::to_json() const {
    QJsonObject o;
    o[QStringLiteral("version")] = FILE_VERSION;
    o[QStringLiteral("volume")] = volume;
    QJsonArray p;
    for (int l : plan)
        p.append(l);
    o[QStringLiteral("plan")] = p;
    o[QStringLiteral("band")] = band;
    o[QStringLiteral("seconds")] = seconds;
    o[QStringLiteral("replace")] = replace;
    o[QStringLiteral("automatic")] = automatic;
    QJsonArray pts;
    for (const t_pouring_point& pt : points)
        pts.append(QJsonArray{pt.litres, pt.reading});
    o[QStringLiteral("points")] = pts;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool t_pouring_session::parse(const QByteArray& data, int points_max, t_pouring_session* out,
                              QString* error) {
    const auto fail = [error](const QString& why) {
        *error = why;
        return false;
    };
    // The size cap is checked before parsing, so an oversized file is refused without being read
    // as JSON.
    if (data.size() > FILE_MAX)
        return fail(tr("файл слишком велик"));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return fail(tr("файл повреждён"));
    const QJsonObject o = doc.object();
    int version = 0;
    // The version must equal FILE_VERSION exactly; a file with any other version is refused.
    if (!whole(o.value(QStringLiteral("version")), 0, 1000, &version) || version != FILE_VERSION)
        return fail(tr("неизвестная версия файла"));
    // Fields go into a local session and out is written only after every check passed, so a failed
    // parse leaves the caller's session unchanged.
    t_pouring_session s;
    const int vmax = t_calibration_csv::VALUE_MAX;
    if (!whole(o.value(QStringLiteral("volume")), 1, t_pouring_plan::VOLUME_MAX, &s.volume) ||
        !whole(o.value(QStringLiteral("band")), 0, vmax, &s.band) ||
        !whole(o.value(QStringLiteral("seconds")), 1, 3600, &s.seconds) ||
        !o.value(QStringLiteral("replace")).isBool() || !o.value(QStringLiteral("automatic")).isBool())
        return fail(tr("неверные параметры тарировки"));
    s.replace = o.value(QStringLiteral("replace")).toBool();
    s.automatic = o.value(QStringLiteral("automatic")).toBool();
    const QJsonArray plan = o.value(QStringLiteral("plan")).toArray();
    // A plan needs the empty-tank step plus at least one more, and no more steps than the sensor
    // allows.
    if (plan.size() < 2 || plan.size() > points_max)
        return fail(tr("план тарировки не подходит для этого датчика"));
    for (const QJsonValue& v : plan) {
        int l = 0;
        // Each planned amount must lie between 0 and the session's own volume.
        if (!whole(v, 0, s.volume, &l))
            return fail(tr("план тарировки не подходит для этого датчика"));
        s.plan << l;
    }
    const QJsonArray pts = o.value(QStringLiteral("points")).toArray();
    // A file holding more points than its plan has steps is refused.
    if (pts.size() > plan.size())
        return fail(tr("точек больше, чем шагов"));
    for (const QJsonValue& v : pts) {
        const QJsonArray a = v.toArray();
        t_pouring_point p;
        // A point must be exactly two whole numbers, litres then reading, each between 0 and
        // VALUE_MAX.
        if (a.size() != 2 || !whole(a.at(0), 0, vmax, &p.litres) || !whole(a.at(1), 0, vmax, &p.reading))
            return fail(tr("неверная точка в файле"));
        s.points << p;
    }
    *out = s;
    return true;
}

QString t_pouring_session::file_for(const QString& sensor_key) {
    // Example: key abc gives pouring/abc.json, or pouring/demo_abc.json once keep_apart_for_demo
    // has run; the stem comes from zm::safe_file_stem.
    return QString::fromLatin1(FOLDER) + QLatin1Char('/') +
           (demo_sessions ? QStringLiteral("demo_") : QString()) + zm::safe_file_stem(sensor_key) +
           QStringLiteral(".json");
}

void t_pouring_session::keep_apart_for_demo() {
    demo_sessions = true;
}
