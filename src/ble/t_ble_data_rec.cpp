/*
 * Decodes a device report's fixed-size body into a t_ble_data_rec, and turns the record into its
 * table column texts, its CSV line and its log file name. decode_ble_device_report() is the entry
 * point: ble_report_name() reads the name, ble_device_type() maps the name to a type, and that
 * type picks one of three body layouts. A tracker and any name the type lookup does not know get
 * no layout; unknown names get no record at all. ble_report_line() gives the same body as one
 * debug text line, whether or not the name is known.
 */
#include "ble/t_ble_data_rec.h"

#include "ble/blecommands.h"
#include "common/bytes.h"
#include "common/mactext.h"

namespace zm {
namespace {
// Body offsets of the type-specific layouts.
constexpr int kFuelLevel = 30, kFuelFreq = 32, kFuelTemp = 34, kFuelBattery = 36, kFuelState = 37;
// These offsets overlap the fuel ones with different widths, so each layout must be read only
// through its own decoder.
constexpr int kTdLevel = 31, kTdBattery = 33, kTdTemp = 34, kTdFreq = 36, kTdState = 40;
constexpr int kTagKind = 30, kTagTemp = 31, kTagBattery = 33, kTagData = 35;

// ZMD_BASE bodies are read through this layout as well. The temperature is a signed 16-bit value
// in hundredths: a raw 0xFF38 is -200, so -2.00.
void decode_fuel(const uint8_t* b, t_ble_data_rec* r) {
    r->level = get_u16(b + kFuelLevel);
    r->freq = get_u16(b + kFuelFreq);
    r->temperature = static_cast<float>(static_cast<int16_t>(get_u16(b + kFuelTemp))) / 100.0f;
    r->battery = b[kFuelBattery];
    r->state = b[kFuelState];
}

void decode_td(const uint8_t* b, t_ble_data_rec* r) {
    r->level = get_u16(b + kTdLevel);
    // The battery byte is scaled by ten: a byte of 36 is shown as 360.
    r->battery = b[kTdBattery] * 10;
    r->temperature = static_cast<int8_t>(b[kTdTemp]);
    r->freq = get_u32(b + kTdFreq);
    r->state = b[kTdState];
}

void decode_tag(const uint8_t* b, t_ble_data_rec* r) {
    r->temperature = static_cast<int16_t>(get_u16(b + kTagTemp));
    r->battery = b[kTagBattery];
    const uint8_t* d = b + kTagData;
    // Known kinds 0 to 3 fill a state_text and clear csv, so they never reach the CSV log. Any
    // other kind keeps csv set and gets 255 in level, freq and state.
    switch (b[kTagKind]) {
    case 0:
        r->tag_key = get_u16(d);
        r->tag_id = get_u32(d + 2);
        r->freq = static_cast<uint32_t>(b[0] * 256 + b[1]);
        r->level = b[2] * 256 + b[3];
        r->state_text = QStringLiteral("tag_id: %1, tag_key: %2").arg(r->tag_id).arg(r->tag_key);
        r->csv = false;
        break;
    case 1:
        r->tag_counter = get_u16(d);
        r->tag_lum = get_u16(d + 2);
        r->state_text = QStringLiteral("lum: %1; counter: %2").arg(r->tag_lum).arg(r->tag_counter);
        r->csv = false;
        break;
    case 2:
        r->tag_temp = static_cast<int16_t>(get_u16(d));
        r->tag_hum = get_u16(d + 2);
        r->state_text = QStringLiteral("temp: %1; hum: %2").arg(r->tag_temp).arg(r->tag_hum);
        r->csv = false;
        break;
    case 3:
        r->tag_counter = get_u16(d);
        r->angle_x = static_cast<int8_t>(d[2]);
        r->angle_y = static_cast<int8_t>(d[3]);
        r->angle_z = static_cast<int8_t>(d[4]);
        r->state_text = QStringLiteral("angle_x: %1; angle_y: %2; angle_z: %3; counter: %4")
                            .arg(r->angle_x)
                            .arg(r->angle_y)
                            .arg(r->angle_z)
                            .arg(r->tag_counter);
        r->csv = false;
        break;
    default:
        r->level = 255;
        r->freq = 255;
        r->state = 255;
        break;
    }
}
} // namespace

QString t_ble_data_rec::state_column() const {
    return device_type == BLE_DEV_SENS ? state_text : QString::number(state);
}

QString t_ble_data_rec::temperature_text() const {
    // For example, 23.5f gives "23.5" and -2.0f gives "-2".
    return QString::number(static_cast<double>(temperature), 'g', 6);
}

QString t_ble_data_rec::csv_line(const QDateTime& when) const {
    // The multi-argument arg() fills all six places in one pass, so a '%' inside one value is not
    // read as a place marker.
    return QStringLiteral("%1;%2;%3;%4;%5;%6")
        .arg(when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), QString::number(level),
             QString::number(freq), temperature_text(), QString::number(battery), QString::number(rssi));
}

// For example, the name "a/b.c" becomes "a_b_c.log". Any non-ASCII character becomes one "_".
QString t_ble_data_rec::log_file_name() const {
    QString safe = name;
    for (QChar& c : safe) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '-';
        if (!ok)
            c = QLatin1Char('_');
    }
    return safe + QStringLiteral(".log");
}

QString ble_report_name(const uint8_t* body, int len) {
    // Not even a pointer to the name field is formed unless the body reaches it.
    if (!body || len <= BLE_REPORT_NAME_OFS)
        return QString();
    // A body shorter than BLE_REPORT_NAME_END cuts the scan at len. A name that fills all 23 bytes
    // without a NUL keeps all 23.
    const int end = qMin(len, BLE_REPORT_NAME_END);
    int n = 0;
    while (BLE_REPORT_NAME_OFS + n < end && body[BLE_REPORT_NAME_OFS + n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(body + BLE_REPORT_NAME_OFS), n);
}

// The exact names are tested before the prefixes. Matching is case-sensitive.
int ble_device_type(const QString& name) {
    if (name == QLatin1String("ZMD_FUEL"))
        return BLE_DEV_FUEL;
    if (name == QLatin1String("ZMD_SENS"))
        return BLE_DEV_SENS;
    if (name == QLatin1String("ZMD_BASE"))
        return BLE_DEV_BASE;
    if (name.startsWith(QLatin1String("TD_")))
        return BLE_DEV_TD;
    if (name.startsWith(QLatin1String("ZMD_TR")))
        return BLE_DEV_TRACK;
    return -1;
}

QString ble_report_line(const uint8_t* body, int len) {
    if (len < BLE_REPORT_BODY_LEN)
        return QString();
    // The MAC is printed from byte 5 down to byte 0, the reverse of the received order. The RSSI
    // is printed signed.
    return QString::asprintf("%s %02X:%02X:%02X:%02X:%02X:%02X %d %d",
                             ble_report_name(body, len).toLatin1().constData(), body[5], body[4], body[3],
                             body[2], body[1], body[0], static_cast<int8_t>(body[BLE_REPORT_RSSI_OFS]),
                             body[BLE_REPORT_ADDR_TYPE_OFS]);
}

std::optional<t_ble_data_rec> decode_ble_device_report(const uint8_t* body, int len) {
    if (!body || len < BLE_REPORT_BODY_LEN)
        return std::nullopt;
    const QString reported = ble_report_name(body, len);
    const int type = ble_device_type(reported);
    if (type < 0)
        return std::nullopt;
    t_ble_data_rec r;
    r.device_type = type;
    r.mac = QByteArray(reinterpret_cast<const char*>(body + BLE_REPORT_MAC_OFS), 6);
    r.address_type = body[BLE_REPORT_ADDR_TYPE_OFS];
    r.mac_str = mac_text(r.mac, QStringLiteral(":"));
    // The name carries the MAC, so two devices that report the same name still get separate log
    // files.
    r.name = reported + QLatin1Char('_') + mac_text(r.mac, QString());
    r.rssi = static_cast<int8_t>(body[BLE_REPORT_RSSI_OFS]);
    // Fields a layout does not set keep the struct's defaults: a tracker keeps level, freq,
    // battery and temperature at 0.
    switch (type) {
    case BLE_DEV_FUEL:
    case BLE_DEV_BASE:
        decode_fuel(body, &r);
        break;
    case BLE_DEV_TD:
        decode_td(body, &r);
        break;
    case BLE_DEV_SENS:
        decode_tag(body, &r);
        break;
    default: // a tracker reports its RSSI only
        break;
    }
    return r;
}
} // namespace zm
