#pragma once
// One peer of a BLE base station as the tool shows it. The station reports its peers in two shapes: a
// 25-byte reply on RS485 and a 28-byte record on its BLE side; both end up here.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

struct t_ble_base_data_rec {
    static constexpr int MAC_LEN = 6;
    static constexpr int PEER_FRAME_LEN = 25; // the RS485 peer reply, CRC included
    static constexpr int BLE_RECORD_LEN = 28; // one peer in a BLE-side peer list part

    QByteArray mac = QByteArray(MAC_LEN, '\0'); // in the order received
    QString mac_text;                           // reversed, "66:55:44:33:22:11"
    QString name;                               // "BLE_BASE_" + reversed MAC without separators
    QString type_name;                          // only a BLE-side record names its type
    int8_t rssi = 0;
    uint8_t bound = 0;
    uint8_t bound_address = 0;
    uint16_t upd = 0;
    uint8_t type = 0;
    uint16_t lvl = 0;
    uint16_t freq = 0;
    int16_t tmp = 0;
    uint8_t battery = 0;

    // Empty: every number 0 and a MAC of six zero bytes.
    t_ble_base_data_rec();

    // From the station's RS485 peer reply (bytes 0..24); nothing when fewer than 25 bytes arrived.
    static std::optional<t_ble_base_data_rec> from_peer_frame(const uint8_t* frame, int len);
    // From a BLE-side peer record; nothing when fewer than 28 bytes arrived.
    static std::optional<t_ble_base_data_rec> from_ble_record(const uint8_t* record, int len);

    // The six MAC bytes reversed, as two hex digits each joined by `sep`.
    static QString display_mac(const QByteArray& mac, const QString& sep, bool upper = true);

  private:
    void set_mac(const uint8_t* bytes);
};
