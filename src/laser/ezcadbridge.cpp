/*
 * Turns raw EzCad traffic and tracker-server replies into answers without touching any socket:
 * ezcad_requests splits a received chunk into commands, laser_row_kind decides how the selected
 * row answers them, and sensors are answered at once by ezcad_sensor_answer. For trackers the
 * number comes from the device name, tracker_lookup_url builds the request, check_tracker_reply
 * and tracker_record_problem vet the reply, and tracker_answer reads the fields. t_tracker_lookups
 * groups the requests waiting on each lookup so one reply answers exactly the requests made for
 * its tracker.
 */
#include "laser/ezcadbridge.h"

#include "common/mactext.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zm {
QStringList ezcad_requests(const QByteArray& chunk, bool* too_long) {
    *too_long = chunk.size() > EZCAD_REQUEST_MAX;
    if (*too_long)
        return {};
    const int zero = chunk.indexOf('\0');
    const QString text = QString::fromUtf8(zero >= 0 ? chunk.left(zero) : chunk);
    QStringList out;
    int start = 0;
    // Running to i == size makes the end of the text act as one more line end. For example,
    // "TCP:MAC\r\nTCP:SN" yields "TCP:MAC", an empty part between '\r' and '\n' that is dropped,
    // then "TCP:SN".
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        const QString request = text.mid(start, i - start).trimmed();
        if (!request.isEmpty())
            out << request;
        start = i + 1;
    }
    return out;
}

LaserRowKind laser_row_kind(const QString& name) {
    // Both prefixes are compared case-sensitively, so "zmd_tr_5" is a sensor.
    if (name.startsWith(QLatin1String("ZMD_MFR")))
        return LaserRowKind::TrackerInProduction;
    if (name.startsWith(QLatin1String("ZMD_TR")))
        return LaserRowKind::Tracker;
    return LaserRowKind::Sensor;
}

QString ezcad_mac_text(const QByteArray& raw_mac) {
    return mac_text(raw_mac, QStringLiteral(":"), false);
}

QString ezcad_sensor_answer(const QString& request, const QByteArray& raw_mac, int* sn_counter,
                            const QString& date_text) {
    if (request == QLatin1String("TCP:MAC"))
        return ezcad_mac_text(raw_mac);
    // Post-increment: a counter at 7 answers "7" and is left at 8.
    if (request == QLatin1String("TCP:SN"))
        return QString::number((*sn_counter)++);
    if (request == QLatin1String("TCP:DATE"))
        return date_text;
    return {};
}

bool tracker_number_of(const QString& device_name, quint32* number, QString* bad_part) {
    const QStringList parts = device_name.split(QLatin1Char('_'));
    if (parts.size() < 3) {
        *bad_part = device_name;
        return false;
    }
    bool ok = false;
    // For example, "ZMD_TR_42_A" splits into "ZMD", "TR", "42", "A" and gives 42. Spaces around
    // the part are allowed, and a value beyond quint32 fails the conversion.
    const quint32 n = parts[2].trimmed().toUInt(&ok, 10);
    if (!ok) {
        *bad_part = parts[2];
        return false;
    }
    *number = n;
    return true;
}

QUrl tracker_lookup_url(const QString& base, quint32 number) {
    QUrl url(base.trimmed());
    // The scheme must be exactly "http", so an https address gives an invalid URL.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return {};
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/cgi-bin/ve.vedev.edor.evur/laser.pl"));
    url.setQuery(QStringLiteral("tracker_id=%1").arg(number));
    return url;
}

quint64 json_to_tracker_id(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Outside the range of the id or not whole: no id (a cast would be undefined).
        if (!std::isfinite(d) || d < 0 || d >= 18446744073709551616.0 || std::floor(d) != d)
            return 0;
        return static_cast<quint64>(d);
    }
    if (v.isString()) {
        bool ok = false;
        const quint64 n = v.toString().toULongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

bool check_tracker_reply(const QByteArray& body, QJsonObject* data, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("Incorrect server response");
        return false;
    }
    const QJsonObject obj = doc.object();
    // A reply without "status" fails too, and the error is then its "message", which is empty when
    // that is missing as well.
    if (obj.value(QLatin1String("status")).toString() != QLatin1String("ok")) {
        *error = obj.value(QLatin1String("message")).toString();
        return false;
    }
    *data = obj.value(QLatin1String("data")).toObject();
    return true;
}

QString tracker_answer(const QString& request, const QJsonObject& data) {
    const QString imei = data.value(QLatin1String("imei")).toString();
    const QString mac = data.value(QLatin1String("mac")).toString();
    // A missing or unusable "tracker_id" makes the id "0". A missing "imei" or "mac" gives an
    // empty answer, which the caller reports as an unknown command, whereas TRACKER_QR still
    // yields ";;" around the id.
    const QString id = QString::number(json_to_tracker_id(data.value(QLatin1String("tracker_id"))));
    if (request == QLatin1String("TCP:TRACKER_IMEI"))
        return imei;
    if (request == QLatin1String("TCP:TRACKER_ID"))
        return id;
    if (request == QLatin1String("TCP:TRACKER_MAC"))
        return mac;
    if (request == QLatin1String("TCP:TRACKER_QR"))
        return id + QLatin1Char(';') + imei + QLatin1Char(';') + mac;
    return {};
}

namespace {
bool is_control(QChar c) {
    // Only the Unicode Cc category counts, so format characters such as zero-width marks pass.
    return c.category() == QChar::Other_Control;
}
} // namespace

QString tracker_record_problem(const QJsonObject& data) {
    // "imei" is checked before "mac", and the length test comes before the control test, so only
    // the first problem found is reported. A value that is not a string reads as empty and passes.
    for (const char* key : {"imei", "mac"}) {
        const QString value = data.value(QLatin1String(key)).toString();
        if (value.size() > TRACKER_FIELD_MAX)
            return QCoreApplication::translate("zm::ezcadbridge",
                                               "Поле \"%1\" ответа сервера трекеров длиннее %2 символов: "
                                               "данные не переданы в EzCad")
                .arg(QLatin1String(key))
                .arg(TRACKER_FIELD_MAX);
        if (std::any_of(value.cbegin(), value.cend(), is_control))
            return QCoreApplication::translate("zm::ezcadbridge",
                                               "Поле \"%1\" ответа сервера трекеров содержит управляющие "
                                               "символы: данные не переданы в EzCad")
                .arg(QLatin1String(key));
    }
    return {};
}

QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    // For example, ESC becomes "\x1b", with the hex in lower case and padded to two digits.
    for (QChar c : text) {
        if (!is_control(c))
            out += c;
        else if (c.unicode() < 0x100)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

t_tracker_lookups::Join t_tracker_lookups::add(quint32 tracker, const QString& request) {
    // A Full refusal changes nothing. The running state is read before operator[], because that
    // operator inserts the key.
    if (waiting_count >= TRACKER_WAITING_MAX)
        return Join::Full;
    const bool runs = waiting.contains(tracker);
    waiting[tracker] << request;
    ++waiting_count;
    return runs ? Join::Wait : Join::Start;
}

QStringList t_tracker_lookups::finish(quint32 tracker) {
    // take() removes the key, so running() turns false. A tracker with no lookup gives an empty
    // list and leaves the count as it was.
    const QStringList requests = waiting.take(tracker);
    waiting_count -= requests.size();
    return requests;
}
} // namespace zm
