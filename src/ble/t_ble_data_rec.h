#pragma once
// One BLE device report (a kind-1 record of the adapter's BLE side) decoded into what the device list
// shows and what the device's CSV log gets. Pure: the record body comes in, a value comes out. The name
// comes from the radio, so it is never used as a path as it stands: see log_file_name().
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace zm {
// Body offsets of a device report (the body starts at record byte 2).
constexpr int BLE_REPORT_MAC_OFS = 0;
constexpr int BLE_REPORT_RSSI_OFS = 6;
constexpr int BLE_REPORT_NAME_OFS = 7;
constexpr int BLE_REPORT_NAME_END = 30; // the name field is bytes 7..29
constexpr int BLE_REPORT_ADDR_TYPE_OFS = 59;
constexpr int BLE_REPORT_BODY_LEN = 60;

struct t_ble_data_rec {
    QString mac_str; // display order, "06:05:04:03:02:01"
    QString name;    // reported name + "_" + display-order MAC as 12 hex digits
    QByteArray mac;  // six bytes in received order
    uint8_t address_type = 0;
    int rssi = 0;
    int level = 0;
    uint32_t freq = 0; // a "TD_" device reports all 32 bits
    int battery = 0;
    float temperature = 0;
    int state = 0;
    uint32_t tag_id = 0;
    int tag_key = 0;
    int16_t tag_temp = 0;
    uint16_t tag_hum = 0;
    uint16_t tag_lum = 0;
    int tag_counter = 0;
    int8_t angle_x = 0, angle_y = 0, angle_z = 0;
    QString state_text;
    int device_type = 0;
    // Whether the report is one the device's CSV log gets a line for (all but sensor tags of a known kind).
    bool csv = true;

    // Column 7: the tag text for a sensor tag, the state number for every other type.
    QString state_column() const;
    // Column 5 and the CSV log: general format, 6 significant digits.
    QString temperature_text() const;
    // "dd.MM.yyyy hh:mm:ss;level;freq;temperature;battery;rssi", without the line end.
    QString csv_line(const QDateTime& when) const;
    // The CSV log's file name: the name with every character outside [A-Za-z0-9_-] replaced by "_", and
    // ".log". It never holds a path separator or a "..", so it always names a file in the working directory.
    QString log_file_name() const;
};

// The reported name: ASCII from body byte 7 up to its NUL, never past byte 29.
QString ble_report_name(const uint8_t* body, int len);
// The device type by the name (exact "ZMD_FUEL", "ZMD_SENS", "ZMD_BASE"; prefixes "TD_", "ZMD_TR"), or -1
// for a name of no known device.
int ble_device_type(const QString& name);
// "%s %02X:%02X:%02X:%02X:%02X:%02X %d %d": name, display-order MAC, RSSI, address type.
QString ble_report_line(const uint8_t* body, int len);
// The decoded report; nothing when the body is short or the name is of no known device.
std::optional<t_ble_data_rec> decode_ble_device_report(const uint8_t* body, int len);
} // namespace zm
