// The tracker server's HTTP reply body. It is accepted only as a JSON object whose "status" is exactly
// "ok"; the answers EzCad gets are built from its "data" record, and no tracker id, whatever JSON holds,
// is converted past the range of the id.
#include "fuzz_support.h"
#include "laser/ezcadbridge.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

using namespace zm;

namespace {
void check_id(const QJsonValue& v) {
    const quint64 id = json_to_tracker_id(v);
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d >= 0 && d < 18446744073709551616.0 && std::floor(d) == d)
            FUZZ_CHECK(id == static_cast<quint64>(d));
        else
            FUZZ_CHECK(id == 0);
    } else if (!v.isString()) {
        FUZZ_CHECK(id == 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));

    QJsonObject record;
    QString error;
    QJsonParseError parse;
    QJsonDocument doc;
    bool ok;
    {
        // Qt 5.15's JSON parser leaks the first value of a key that appears twice in an object when that
        // value is an object or an array ({"data":{},"data":{}}); a leak of Qt's, not of the check.
        fuzz::LeaksIgnored qt_json_leak;
        ok = check_tracker_reply(body, &record, &error);
        doc = QJsonDocument::fromJson(body, &parse);
    }
    const bool expected = parse.error == QJsonParseError::NoError && doc.isObject() &&
                          doc.object().value(QLatin1String("status")).toString() == QLatin1String("ok");
    FUZZ_CHECK(ok == expected);
    if (!ok) {
        FUZZ_CHECK(parse.error == QJsonParseError::NoError || !error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(record == doc.object().value(QLatin1String("data")).toObject());

    check_id(record.value(QLatin1String("tracker_id")));
    // Any eight bytes as a JSON number: NaN, infinities, negatives and values past 2^64 included.
    if (size >= 8) {
        double d;
        std::memcpy(&d, data, sizeof d);
        check_id(QJsonValue(d));
    }

    const QString imei = tracker_answer(QStringLiteral("TCP:TRACKER_IMEI"), record);
    const QString mac = tracker_answer(QStringLiteral("TCP:TRACKER_MAC"), record);
    const QString id = tracker_answer(QStringLiteral("TCP:TRACKER_ID"), record);
    FUZZ_CHECK(imei == record.value(QLatin1String("imei")).toString());
    FUZZ_CHECK(mac == record.value(QLatin1String("mac")).toString());
    FUZZ_CHECK(id == QString::number(json_to_tracker_id(record.value(QLatin1String("tracker_id")))));
    FUZZ_CHECK(tracker_answer(QStringLiteral("TCP:TRACKER_QR"), record) == id + ';' + imei + ';' + mac);
    FUZZ_CHECK(tracker_answer(QStringLiteral("TCP:MAC"), record).isEmpty());
    return 0;
}
