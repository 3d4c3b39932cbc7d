/*
 * Decodes a reply block by its type byte at offset 2: types 2 and 3 are calibration table parts of
 * 14 four-byte points, 16 to 31 are peer list parts of two records, and anything else is text from
 * offset 3 up to a NUL or the block's end. A text reply is split on commas; its key is field 0
 * without its first six characters, and each of five keys goes to a parser that sets only the
 * fields the reply carries. A password or permission error in field 1 returns at once with
 * succeeded false and the text of a message box.
 */
#include "ble/blereply.h"

#include "ble/blecommands.h"
#include "common/bytes.h"

#include <QCoreApplication>

namespace zm {
namespace {
constexpr int kCtPointSize = 4;
// 3 + 14 * 4 = 59 bytes for a full table part.
constexpr int kCtPartLen = BLE_REPLY_BODY_OFS + BLE_CT_POINTS_PER_PART * kCtPointSize;
constexpr int kPeerPartLen = BLE_REPLY_BODY_OFS + BLE_PEERS_PER_PART * t_ble_base_data_rec::BLE_RECORD_LEN;

// Base-10 integer, 0 for anything that is not one.
int field_int(const QString& f) {
    // toInt gives 0 when the text is not a number, so "abc" and "" read as 0; "-5" reads as -5.
    return f.toInt(nullptr, 10);
}

QString field_dec(const QString& f) {
    // Normalizes the text: "007" becomes "7", "x" becomes "0".
    return QString::number(field_int(f));
}

int combo_index(const QString& f, int items) {
    const int i = field_int(f);
    // With 3 items, "2" selects 2, while "3" and "-1" both select item 0.
    return i >= 0 && i < items ? i : 0;
}

// Fields the five parsed keys name, counting field 0 (the key).
int fields_needed(const QString& key) {
    if (key == QLatin1String("PRMS"))
        return 8;
    if (key == QLatin1String("PRM1"))
        return 5;
    if (key == QLatin1String("TVER") || key == QLatin1String("CDAT"))
        return 6;
    if (key == QLatin1String("SPED"))
        return 4;
    return 0;
}

void parse_prms(const QStringList& f, t_ble_text_reply* r) {
    auto& o = r->fields;
    std::optional<QString>* texts[] = {&o.le_dut_len, &o.le_freq_min, &o.le_freq_max, &o.le_level_min,
                                       &o.le_level_max};
    // Fields 1 to 5 go in order to the five texts; the loop stops at the fields received.
    for (int i = 1; i <= 5 && i < f.size(); ++i)
        *texts[i - 1] = field_dec(f[i]);
    if (f.size() > 6)
        o.cb_escort_emu = field_int(f[6]) == 1;
    if (f.size() > 7) {
        // A bit mask: "3" reads as calibrated on both levels, "4" as neither, with the error line
        // logged.
        const int bits = field_int(f[7]);
        o.lbl_empty_state =
            (bits & 1) ? QCoreApplication::translate("BLEReply", "ДУТ ОТКАЛИБРОВАН на пустой уровень")
                       : QCoreApplication::translate("BLEReply", "ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень");
        o.lbl_full_state =
            (bits & 2) ? QCoreApplication::translate("BLEReply", "ДУТ ОТКАЛИБРОВАН на полный уровень")
                       : QCoreApplication::translate("BLEReply", "ДУТ НЕ ОТКАЛИБРОВАН на полный уровень");
        if (bits & 4)
            r->log << QCoreApplication::translate("BLEReply", "Установлен флаг ошибки ДУТа");
    }
}

void parse_prm1(const QStringList& f, t_ble_text_reply* r) {
    auto& o = r->fields;
    if (f.size() > 1)
        o.sb_r_avg_rate = field_int(f[1]);
    if (f.size() > 2)
        o.cb_avg_mode = combo_index(f[2], BLE_AVG_MODE_ITEMS);
    if (f.size() > 3)
        o.le_temp_c = field_dec(f[3]);
    if (f.size() > 4)
        o.cb_tc_method = combo_index(f[4], BLE_TC_METHOD_ITEMS);
}

void parse_tver(const QStringList& f, t_ble_text_reply* r) {
    auto& o = r->fields;
    if (f.size() > 1)
        o.le_escort_id = field_dec(f[1]);
    if (f.size() > 2)
        o.lbl_uptime = field_dec(f[2]);
    if (f.size() > 4)
        o.lbl_fw_version = QStringLiteral("%1.%2").arg(field_dec(f[3]), field_dec(f[4]));
    if (f.size() > 5)
        o.lbl_hw_version = f[5];
}

void parse_cdat(const QStringList& f, t_ble_text_reply* r) {
    auto& o = r->fields;
    std::optional<QString>* ints[] = {&o.lbl_cur_level, &o.lbl_cur_period, &o.lbl_cur_freq};
    for (int i = 1; i <= 3 && i < f.size(); ++i)
        *ints[i - 1] = field_dec(f[i]);
    if (f.size() > 4) // hundredths of a degree
        o.lbl_cur_temp = QString::number(f[4].toDouble() / 100.0, 'g', 6);
    if (f.size() > 5)
        o.lbl_cur_battery = field_dec(f[5]);
}

void parse_sped(const QStringList& f, t_ble_text_reply* r) {
    auto& o = r->fields;
    if (f.size() > 1)
        o.le_ble_base_rs485_port_speed = field_dec(f[1]);
    if (f.size() > 2)
        o.le_ble_base_rs232_port_speed = field_dec(f[2]);
    if (f.size() > 3)
        o.cb_use_rs232 = field_int(f[3]) == 1;
}
} // namespace

BleReplyForm ble_reply_form(const uint8_t* data, int len) {
    // len 2 or less means byte 2 was not received.
    if (!data || len <= BLE_REPLY_TYPE_OFS)
        return BleReplyForm::Short;
    const uint8_t t = data[BLE_REPLY_TYPE_OFS];
    if (t == 2 || t == 3)
        return BleReplyForm::CtPart;
    if (t >= 16 && t <= 31)
        return BleReplyForm::PeerPart;
    return BleReplyForm::Text;
}

QString t_ble_ct_part::title() const {
    return QCoreApplication::translate("BLEReply", "Калибровочная таблица, часть %1").arg(part);
}

bool decode_ble_ct_part(const uint8_t* data, int len, t_ble_ct_part* out, QString* error) {
    if (ble_reply_form(data, len) != BleReplyForm::CtPart) {
        *error = QStringLiteral("BLE reply is not a calibration table part");
        return false;
    }
    if (len < kCtPartLen) {
        *error =
            QStringLiteral("Short calibration table part. len: %1; expected: %2").arg(len).arg(kCtPartLen);
        return false;
    }
    const int type = data[BLE_REPLY_TYPE_OFS];
    t_ble_ct_part part;
    // Type 2 becomes part 1, type 3 part 2; a point's index is then (type - 2) * 14 + i, so point
    // 0 of type 3 is index 14.
    part.part = type - 1;
    for (int i = 0; i < BLE_CT_POINTS_PER_PART; ++i) {
        const uint8_t* p = data + BLE_REPLY_BODY_OFS + i * kCtPointSize;
        t_ble_ct_point pt;
        pt.index = (type - 2) * BLE_CT_POINTS_PER_PART + i;
        pt.reading = get_u16(p);
        pt.volume = get_u16(p + 2);
        part.points << pt;
    }
    *out = part;
    return true;
}

QString ble_ct_point_log(const t_ble_ct_point& p) {
    return QStringLiteral("freq: %1; level: %2").arg(p.reading).arg(p.volume);
}

QString t_ble_peer_entry::index_log() const {
    return QCoreApplication::translate("BLEReply", "Получены данные датчиков. индекс: %1").arg(index);
}

QString t_ble_peer_entry::record_log() const {
    const auto* b = reinterpret_cast<const uint8_t*>(raw.constData());
    return QStringLiteral("MAC: %1; rssi: %2; update_time: %3; binding: %4")
        .arg(t_ble_base_data_rec::display_mac(raw.left(t_ble_base_data_rec::MAC_LEN), QStringLiteral(":")))
        .arg(static_cast<int8_t>(b[6]))
        .arg(get_u32(b + 7))
        .arg(b[13]);
}

QString t_ble_peer_part::log() const {
    return odd ? QCoreApplication::translate("BLEReply", "Пропускаем нечетный индекс %1").arg(part)
               : QCoreApplication::translate("BLEReply", "Данные датчиков. Часть %1").arg(part);
}

bool decode_ble_peer_part(const uint8_t* data, int len, t_ble_peer_part* out, QString* error) {
    if (ble_reply_form(data, len) != BleReplyForm::PeerPart) {
        *error = QStringLiteral("BLE reply is not a peer list part");
        return false;
    }
    t_ble_peer_part part;
    // Types 16 to 31 give parts 0 to 15.
    part.part = data[BLE_REPLY_TYPE_OFS] - 16;
    part.odd = part.part % 2 != 0;
    // Returned before the length check, so a short odd part still decodes.
    if (part.odd) { // nothing is read from an odd part, whatever its length
        *out = part;
        return true;
    }
    if (len < kPeerPartLen) {
        *error = QStringLiteral("Short peer list part. len: %1; expected: %2").arg(len).arg(kPeerPartLen);
        return false;
    }
    for (int i = 0; i < BLE_PEERS_PER_PART; ++i) {
        const uint8_t* r = data + BLE_REPLY_BODY_OFS + i * t_ble_base_data_rec::BLE_RECORD_LEN;
        t_ble_peer_entry e;
        // Two entries per part: part 4 gives indexes 4 and 5.
        e.index = part.part + i;
        e.raw = QByteArray(reinterpret_cast<const char*>(r), t_ble_base_data_rec::BLE_RECORD_LEN);
        // An empty slot is still decoded and kept, so entries always holds both records.
        e.empty =
            e.raw.left(t_ble_base_data_rec::MAC_LEN) == QByteArray(t_ble_base_data_rec::MAC_LEN, '\xFF');
        e.rec = *t_ble_base_data_rec::from_ble_record(r, t_ble_base_data_rec::BLE_RECORD_LEN);
        part.entries << e;
    }
    *out = part;
    return true;
}

QString ble_reply_text(const uint8_t* data, int len) {
    if (!data || len <= BLE_REPLY_BODY_OFS)
        return QString();
    int n = 0;
    // Stops at the first NUL or at len, whichever comes first; fromLatin1 maps each byte to one
    // character.
    while (BLE_REPLY_BODY_OFS + n < len && data[BLE_REPLY_BODY_OFS + n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(data + BLE_REPLY_BODY_OFS), n);
}

t_ble_text_reply parse_ble_text_reply(const QString& text, int device_type) {
    t_ble_text_reply r;
    // KeepEmptyParts keeps every field in its place: in "a,,b" field 1 is empty and parses as 0,
    // field 2 is still "b".
    const QStringList f = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    r.key = f.value(0).mid(6);
    const QString first = f.value(1);
    // f.value(1) is empty when there is no field 1; the size check makes both error tests need
    // one.
    if (f.size() > 1 && first == QLatin1String("ERROR_PASSWORD")) {
        r.succeeded = false;
        r.box_title = QCoreApplication::translate("BLEReply", "Ошибка пароля");
        r.box_text = QCoreApplication::translate(
            "BLEReply", "Неправильный пароль. Проверьте пароли и попробуйте еще раз");
        return r;
    }
    if (f.size() > 1 && first == QLatin1String("ERROR_PESMISSION")) {
        r.succeeded = false;
        r.box_title = QCoreApplication::translate("BLEReply", "Ошибка прав доступа");
        r.box_text = QCoreApplication::translate(
            "BLEReply", "Ошибка прав доступа. Проверьте мастер-пароль и попробуйте еще раз");
        return r;
    }
    const QString& k = r.key;
    if (k == QLatin1String("PRMS")) {
        // PRMS is left unparsed for BLE_DEV_SENS and BLE_DEV_TRACK, TVER for BLE_DEV_BASE and
        // BLE_DEV_TRACK; parsed then stays false and no field is set.
        if (device_type != BLE_DEV_SENS && device_type != BLE_DEV_TRACK) {
            parse_prms(f, &r);
            r.parsed = true;
        }
    } else if (k == QLatin1String("PRM1")) {
        parse_prm1(f, &r);
        r.parsed = true;
    } else if (k == QLatin1String("TVER")) {
        if (device_type != BLE_DEV_BASE && device_type != BLE_DEV_TRACK) {
            parse_tver(f, &r);
            r.parsed = true;
        }
    } else if (k == QLatin1String("CDAT")) {
        parse_cdat(f, &r);
        r.parsed = true;
    } else if (k == QLatin1String("SPED")) {
        parse_sped(f, &r);
        r.parsed = true;
    }
    // A CDAT reply of 4 fields gives "Short CDAT reply: 4 of 6 fields"; its temperature and
    // battery stay unset.
    if (r.parsed && f.size() < fields_needed(k))
        r.short_reply = QStringLiteral("Short %1 reply: %2 of %3 fields; the rest left unchanged")
                            .arg(k)
                            .arg(f.size())
                            .arg(fields_needed(k));
    return r;
}
} // namespace zm
