#pragma once
// Decoding of a BLE device's data reply: a calibration table part, a part of a base station's peer
// list, or a comma-separated text line. Pure: the block comes in, a value describing what the parameter
// dialog shows comes out, so the dialog only applies it. Every decoder stops at the bytes received.
#include "blebase/t_ble_base_data_rec.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>

namespace zm {
constexpr int BLE_REPLY_TYPE_OFS = 2;
constexpr int BLE_REPLY_BODY_OFS = 3;
constexpr int BLE_CT_POINTS_PER_PART = 14;
constexpr uint16_t BLE_CT_EMPTY = 0xFFFF;
constexpr int BLE_PEERS_PER_PART = 2;

enum class BleReplyForm { Short, CtPart, PeerPart, Text };
// By byte 2; Short when the block has no byte 2.
BleReplyForm ble_reply_form(const uint8_t* data, int len);

// --- calibration table part (types 2 and 3) ---
struct t_ble_ct_point {
    int index = 0; // in the whole table, 0..27
    uint16_t reading = BLE_CT_EMPTY;
    uint16_t volume = 0;
    bool empty() const { return reading == BLE_CT_EMPTY; }
};
struct t_ble_ct_part {
    int part = 0; // 1 or 2
    QVector<t_ble_ct_point> points;
    // "Калибровочная таблица, часть %1"
    QString title() const;
};
// Fills *out with all 14 points; false (and *error says why) when the block is short or not a part.
bool decode_ble_ct_part(const uint8_t* data, int len, t_ble_ct_part* out, QString* error);
// "freq: %1; level: %2"
QString ble_ct_point_log(const t_ble_ct_point& p);

// --- peer list part (types 16..31) ---
struct t_ble_peer_entry {
    int index = 0;      // peer index, 0..255
    QByteArray raw;     // the 28-byte record
    bool empty = false; // six MAC bytes of 0xFF: a free slot
    t_ble_base_data_rec rec;
    // "Получены данные датчиков. индекс: %1"
    QString index_log() const;
    // "MAC: %1; rssi: %2; update_time: %3; binding: %4"
    QString record_log() const;
};
struct t_ble_peer_part {
    int part = 0;                      // byte 2 - 16
    bool odd = false;                  // odd parts carry nothing and are skipped
    QVector<t_ble_peer_entry> entries; // both records of an even part, empty slots included
    // "Пропускаем нечетный индекс %1" for an odd part, "Данные датчиков. Часть %1" after an even one.
    QString log() const;
};
bool decode_ble_peer_part(const uint8_t* data, int len, t_ble_peer_part* out, QString* error);

// --- text replies ---
// The NUL-terminated text from byte 3, never past len.
QString ble_reply_text(const uint8_t* data, int len);

// What a text reply shows, by the widget of the parameter dialog. A field the reply does not carry is
// left unset and the widget keeps its value.
struct t_ble_reply_fields {
    std::optional<QString> le_dut_len, le_freq_min, le_freq_max, le_level_min, le_level_max;
    std::optional<bool> cb_escort_emu;
    std::optional<QString> lbl_empty_state, lbl_full_state;
    std::optional<int> sb_r_avg_rate, cb_avg_mode, cb_tc_method;
    std::optional<QString> le_temp_c;
    std::optional<QString> le_escort_id, lbl_uptime, lbl_fw_version, lbl_hw_version;
    std::optional<QString> lbl_cur_level, lbl_cur_period, lbl_cur_freq, lbl_cur_temp, lbl_cur_battery;
    std::optional<QString> le_ble_base_rs485_port_speed, le_ble_base_rs232_port_speed;
    std::optional<bool> cb_use_rs232;
};

// Item counts of the two combo boxes a PRM1 reply selects in; an index past them selects item 0.
constexpr int BLE_AVG_MODE_ITEMS = 2;
constexpr int BLE_TC_METHOD_ITEMS = 3;

struct t_ble_text_reply {
    bool succeeded = true; // false on a password or permission error: the sequence stops
    QString key;
    bool parsed = false; // the key was one of the parsed five, for this device type
    t_ble_reply_fields fields;
    QStringList log; // for the top of the dialog log, in order ("Установлен флаг ошибки ДУТа")
    QString box_title; // information box to show, when not empty
    QString box_text;
    QString short_reply; // one debug line when a parsed key lacked some of its fields
};
t_ble_text_reply parse_ble_text_reply(const QString& text, int device_type);
} // namespace zm
