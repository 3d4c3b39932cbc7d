#pragma once
// The laser-marking bridge without its sockets: what EzCad asks, what it is answered from the selected
// device row, and the checks on the tracker server's reply. The BLE devices form wires it to its TCP
// server, its device list and the HTTP lookup.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>

namespace zm {
constexpr int EZCAD_PORT = 20003;
// A request longer than this is no command of EzCad's: dropped whole.
constexpr int EZCAD_REQUEST_MAX = 256;
constexpr qint64 TRACKER_REPLY_MAX = 1024 * 1024;
constexpr int TRACKER_TIMEOUT_MS = 10000;

// The requests in one received chunk: the text up to the first zero byte, split at line ends, each part
// trimmed, empty parts dropped. A chunk without a line end is one request. `*too_long` is set when the
// chunk was over EZCAD_REQUEST_MAX bytes; then nothing is returned.
QStringList ezcad_requests(const QByteArray& chunk, bool* too_long);

enum class LaserRowKind { Sensor, TrackerInProduction, Tracker };
// By the device name: "ZMD_MFR…" a tracker in production state (checked first), "ZMD_TR…" a tracker,
// anything else a sensor.
LaserRowKind laser_row_kind(const QString& name);

// The MAC as engraved: the received bytes in reverse order, lower-case hex pairs joined by ':'.
QString ezcad_mac_text(const QByteArray& raw_mac);

// A sensor row's answer to `request` (exact, case-sensitive); empty = no answer. "TCP:SN" takes the next
// number of `sn_counter`. The tracker commands get no answer from a sensor: a date engraved where an IMEI
// belongs would mark a device wrongly.
QString ezcad_sensor_answer(const QString& request, const QByteArray& raw_mac, int* sn_counter,
                            const QString& date_text);

// The tracker number in a device name "ZMD_TR_<n>_…": its third '_'-separated part. False when there is
// none or it is not a decimal number; `*bad_part` is then what the technician should see (the whole name,
// or the part that is not a number).
bool tracker_number_of(const QString& device_name, quint32* number, QString* bad_part);

// The lookup URL for `number` on the server at `base` ("http://host:port"); invalid when `base` is not an
// http URL with a host.
QUrl tracker_lookup_url(const QString& base, quint32 number);

// "tracker_id" of a record: a JSON number gives its integer value (0 when it is not a whole number that
// fits), a string of decimal digits its value, anything else 0.
quint64 json_to_tracker_id(const QJsonValue& v);

// Checks the server's reply body. True with the "data" object (empty when missing or not an object) when
// it is a JSON object whose "status" is exactly "ok"; false with the text to show otherwise.
bool check_tracker_reply(const QByteArray& body, QJsonObject* data, QString* error);

// A tracker's answer to `request` from its record; empty = no answer.
QString tracker_answer(const QString& request, const QJsonObject& data);
} // namespace zm
