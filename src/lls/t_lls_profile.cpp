/*
 * Converts the writable settings of a sensor to and from a profile JSON object, and builds the
 * question asked before a profile is applied. to_json writes only the parameters in indices(),
 * under their lls_param_name names. parse checks the size, the JSON syntax, every name and every
 * per-sensor range, then accepts all the values or none of them. differences and describe turn a
 * parsed profile into the list of changes to confirm. A file written by to_json reads back through
 * parse only while lls_param_name gives the same names both ways.
 */
#include "lls/t_lls_profile.h"

#include "lls/llsprotocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <cmath>

using namespace zm;

namespace {
// A value as it stands in the file, for messages.
QString json_text(const QJsonValue& v) {
    // Numbers are printed with up to 12 significant digits, so 19200 or 2.5 appear as typed, and
    // arrays and objects are shortened, so a message stays one line.
    switch (v.type()) {
    case QJsonValue::Double:
        return QString::number(v.toDouble(), 'g', 12);
    case QJsonValue::String:
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QStringLiteral("[...]");
    case QJsonValue::Object:
        return QStringLiteral("{...}");
    default:
        return QStringLiteral("null");
    }
}
} // namespace

const QVector<uint8_t>& t_lls_profile::indices() {
    // A function-local static, built once on the first call; every lookup in this file scans these
    // twelve entries.
    static const QVector<uint8_t> list = {
        LLS_P_USART_SPEED,    LLS_P_SENSOR_LEN,     LLS_P_PERIOD_MIN,   LLS_P_PERIOD_MAX,
        LLS_P_NORM_VALUE_MIN, LLS_P_NORM_VALUE_MAX, LLS_P_AVG_STAGES,   LLS_P_SENSOR_TC,
        LLS_P_AVG_TYPE,       LLS_P_SENSOR_TC_TYPE, LLS_P_FREQ_OUT_MIN, LLS_P_FREQ_OUT_MAX,
    };
    return list;
}

QByteArray t_lls_profile::to_json(const Values& values) {
    QJsonObject o;
    // Indices outside the profile are dropped silently; QJsonObject sorts its keys, so the file
    // lists names alphabetically, not by index.
    for (const auto& [idx, v] : values)
        if (indices().contains(idx))
            o.insert(lls_param_name(idx), double(v));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

t_lls_profile::Parsed t_lls_profile::parse(const QByteArray& json, const std::map<uint8_t, Range>& limits) {
    Parsed p;
    // Checked before parsing, so an oversized file is never parsed.
    if (json.size() > FILE_MAX) {
        p.message = tr("Файл слишком большой для профиля датчика");
        return p;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        p.message = err.error != QJsonParseError::NoError
                        ? tr("Файл не является профилем датчика: %1 (символ %2)")
                              .arg(err.errorString())
                              .arg(err.offset)
                        : tr("Файл не является профилем датчика: ожидается объект JSON");
        return p;
    }
    const QJsonObject o = doc.object();
    QStringList unknown;
    QStringList bad;
    for (auto it = o.begin(); it != o.end(); ++it) {
        // idx stays -1 when no profile name matches the key; the int leaves room for that marker
        // outside uint8_t.
        int idx = -1;
        for (uint8_t i : indices())
            if (lls_param_name(i) == it.key())
                idx = i;
        if (idx < 0) {
            unknown << it.key();
            continue;
        }
        const auto lim = limits.find(uint8_t(idx));
        // A parameter with no entry in limits gets the default {0, -1}, where min > max, so any
        // value for it is rejected as not accepted by the sensor.
        const Range r = lim == limits.end() ? Range{} : lim->second;
        const double d = it.value().toDouble(-1);
        // A string such as "5" fails isDouble, 2.5 fails the floor test, and 70000 against
        // 0..65535 fails the range test. All three are reported, not converted.
        const bool whole = it.value().isDouble() && std::floor(d) == d;
        if (!whole || d < double(r.min) || d > double(r.max)) {
            const QString shown = json_text(it.value());
            bad << (r.min <= r.max
                        ? tr("%1 = %2 (допустимо %3..%4)").arg(it.key(), shown).arg(r.min).arg(r.max)
                        : tr("%1 = %2 (датчик не принимает этот параметр)").arg(it.key(), shown));
            continue;
        }
        // d is whole and inside the range here, so the cast keeps its value for any range within
        // quint32.
        p.values[uint8_t(idx)] = quint32(d);
    }
    if (!unknown.isEmpty() || !bad.isEmpty()) {
        QStringList lines;
        if (!unknown.isEmpty())
            lines << tr("Неизвестные параметры: %1").arg(unknown.join(QStringLiteral(", ")));
        if (!bad.isEmpty())
            lines << tr("Недопустимые значения: %1").arg(bad.join(QStringLiteral(", ")));
        // Partial results are discarded so that a caller cannot apply half a profile.
        p.values.clear();
        p.message = lines.join(QLatin1Char('\n'));
        return p;
    }
    // An empty object "{}" passes every check above and is refused here with ok still false.
    if (p.values.empty()) {
        p.message = tr("В профиле нет ни одного параметра");
        return p;
    }
    p.ok = true;
    return p;
}

QVector<t_lls_profile::Change> t_lls_profile::differences(const Values& current, const Values& wanted) {
    QVector<Change> out;
    // std::map iterates in key order, so the changes come out in index order.
    for (const auto& [idx, to] : wanted) {
        const auto it = current.find(idx);
        if (it == current.end() || it->second != to)
            out.append({idx, it == current.end() ? 0u : it->second, to, it != current.end()});
    }
    return out;
}

QString t_lls_profile::describe(const QVector<Change>& changes) {
    QStringList lines;
    lines << tr("Будут изменены параметры:");
    for (const Change& c : changes)
        lines << QStringLiteral("%1: %2 → %3")
                     .arg(lls_param_name(c.idx), c.known ? QString::number(c.from) : QStringLiteral("-"))
                     .arg(c.to);
    lines << tr("Записать профиль в датчик?");
    return lines.join(QLatin1Char('\n'));
}
