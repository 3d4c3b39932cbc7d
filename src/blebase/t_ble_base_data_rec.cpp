/*
 * Builds peer records from the two byte layouts the station sends. Each factory first checks the
 * pointer and the length, then fills the MAC through set_mac so its display text and name are
 * derived together. Every other field is read at a fixed offset, with two-byte numbers read
 * through zm::get_u16.
 */
#include "blebase/t_ble_base_data_rec.h"

#include "common/bytes.h"
#include "common/mactext.h"

#include <QCoreApplication>

// Goes through set_mac rather than the member's default so that mac_text and name are filled for
// an empty record too, matching its six zero bytes.
t_ble_base_data_rec::t_ble_base_data_rec() {
    const uint8_t zeros[MAC_LEN] = {};
    set_mac(zeros);
}

QString t_ble_base_data_rec::display_mac(const QByteArray& mac, const QString& sep, bool upper) {
    return zm::mac_text(mac, sep, upper);
}

// Keeps mac, mac_text and name in step, since every path that sets the MAC comes here; reads
// exactly MAC_LEN bytes, so the pointer must have six readable.
void t_ble_base_data_rec::set_mac(const uint8_t* bytes) {
    mac = QByteArray(reinterpret_cast<const char*>(bytes), MAC_LEN);
    mac_text = display_mac(mac, QStringLiteral(":"));
    name = QStringLiteral("BLE_BASE_") + display_mac(mac, QString());
}

std::optional<t_ble_base_data_rec> t_ble_base_data_rec::from_peer_frame(const uint8_t* f, int len) {
    if (!f || len < PEER_FRAME_LEN)
        return std::nullopt;
    t_ble_base_data_rec r;
    r.set_mac(f + 5);
    // Byte 11 is read as signed: a raw 0xC8 becomes -56.
    r.rssi = static_cast<int8_t>(f[11]);
    r.bound = f[12];
    r.bound_address = f[13];
    r.upd = zm::get_u16(f + 14);
    r.type = f[16];
    r.lvl = zm::get_u16(f + 17);
    r.freq = zm::get_u16(f + 19);
    // Sixteen bits reinterpreted as signed, so 0xFFF6 yields -10.
    r.tmp = static_cast<int16_t>(zm::get_u16(f + 21));
    r.battery = f[23];
    return r;
}

std::optional<t_ble_base_data_rec> t_ble_base_data_rec::from_ble_record(const uint8_t* rec, int len) {
    if (!rec || len < BLE_RECORD_LEN)
        return std::nullopt;
    t_ble_base_data_rec r;
    r.set_mac(rec);
    r.rssi = static_cast<int8_t>(rec[6]);
    r.upd = zm::get_u16(rec + 7);
    r.type = rec[11];
    r.bound = rec[12];
    r.bound_address = rec[13];
    // The type byte chooses where level, frequency, temperature and battery sit; the two known
    // layouts put them at different offsets and widths.
    switch (r.type) {
    case 0:
        r.type_name = QCoreApplication::translate("t_ble_base_data_rec", "ЗМД");
        r.lvl = zm::get_u16(rec + 16);
        r.freq = zm::get_u16(rec + 18);
        r.tmp = static_cast<int16_t>(zm::get_u16(rec + 20));
        r.battery = rec[22];
        break;
    case 2:
        r.type_name = QCoreApplication::translate("t_ble_base_data_rec", "ЭСКОРТ");
        r.lvl = zm::get_u16(rec + 17);
        r.freq = zm::get_u16(rec + 22);
        // In this layout the temperature is one signed byte rather than two.
        r.tmp = static_cast<int8_t>(rec[20]);
        r.battery = rec[19];
        break;
    default:
        break; // a sensor kind the tool does not know: its readings stay 0
    }
    return r;
}
