#pragma once
// The laser-marking bridge without its sockets: what EzCad asks, what it is answered from the selected
// device row, and the checks on the tracker server's reply. The BLE devices form wires it to its TCP
// server, its device list and the HTTP lookup.
#include <QByteArray>
#include <QHash>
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
// What the tracker server sends for "imei" and "mac" is engraved: anything longer is no identifier.
constexpr int TRACKER_FIELD_MAX = 64;
// EzCad requests waiting for tracker records, over all running lookups.
constexpr int TRACKER_WAITING_MAX = 32;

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

// Why a record from the server must not be engraved ("imei" or "mac" too long or holding control
// characters), as the technician reads it; empty when it may.
QString tracker_record_problem(const QJsonObject& data);

// Outside text made fit for one log line: control characters become \xNN (\uNNNN beyond a byte).
QString printable(const QString& text);

// The tracker lookups under way, each with the EzCad requests that wait for its record, in the order
// they came. A request for a tracker whose lookup is running joins it instead of starting another, so
// every reply answers exactly the requests made for its tracker.
class t_tracker_lookups {
  public:
    enum class Join { Start, Wait, Full };
    // Start: no lookup for the tracker runs, the caller starts one. Wait: one runs, the request waits
    // for it. Full: TRACKER_WAITING_MAX requests already wait; this one is not kept.
    Join add(quint32 tracker, const QString& request);
    // Ends the tracker's lookup and gives the requests that waited for it, oldest first.
    QStringList finish(quint32 tracker);
    bool running(quint32 tracker) const { return waiting.contains(tracker); }

  private:
    QHash<quint32, QStringList> waiting;
    int waiting_count = 0;
};
} // namespace zm
