#pragma once
// The AT commands BLE devices are configured with, and the command sequences sent for each user action.
// Pure: field texts and passwords in, command texts out. Every setting command carries a password as its
// first argument, so a command text is logged only through ble_mask_command().
#include <QByteArray>
#include <QString>
#include <QVector>

namespace zm {
// Device type codes of the BLE device list.
enum : int {
    BLE_DEV_FUEL = 0,  // "ZMD_FUEL"
    BLE_DEV_SENS = 1,  // "ZMD_SENS"
    BLE_DEV_TD = 2,    // name starts with "TD_"
    BLE_DEV_BASE = 3,  // "ZMD_BASE"
    BLE_DEV_TRACK = 4, // name starts with "ZMD_TR"
};

// A command and its NUL travel in one 40-byte write frame.
constexpr int BLE_CMD_MAX_LEN = 39;

// Queries, sent as they stand.
inline QString ble_query(const char* key) {
    return QStringLiteral("AT+%1=?").arg(QLatin1String(key));
}

// The command with every password argument replaced by "****": the first argument of any setting
// command, and also the second (the new password) of SUPW and SMPW. Queries are returned unchanged.
// A password may itself hold commas (a free command): for the keys the tool knows, only the value
// arguments at the end stay readable, and everything before them is masked as the password; for any
// other key every argument is masked.
QString ble_mask_command(const QString& cmd);
// A device's reply text as it may be logged: a device that echoes a command it received (say
// "AT+PRMS=<password>,...") would put the password into the log. Everything from the first "AT+" (any
// case) is taken for the echoed command and masked as above; a text without one comes back unchanged.
QString ble_mask_reply(const QString& text);

// Bytes the command takes in a write frame (UTF-8, without the NUL).
int ble_command_size(const QString& cmd);
// Empty when the command fits a write frame; otherwise the message for the user, naming the masked
// command.
QString ble_command_too_long(const QString& cmd);

// What the dialog's fields hold; numbers are taken as typed and must parse as base-10 integers.
struct t_ble_settings_input {
    QString dut_len, freq_min, freq_max, level_min, level_max;
    bool escort_emu = false;
    QString escort_id;
    int r_avg_rate = 0;
    int avg_mode = 0;
    QString temp_c;
    int tc_method = 0;
    QString rs485_speed, rs232_speed;
    bool use_rs232 = false;
};

// --- single setting commands; false when a numeric field does not parse ---
bool ble_cmd_prms_write(const QString& user_pw, const t_ble_settings_input& in, QString* out);
bool ble_cmd_tver_write(const QString& user_pw, const t_ble_settings_input& in, QString* out);
bool ble_cmd_prm1_write(const QString& user_pw, const t_ble_settings_input& in, QString* out);
bool ble_cmd_sped_write(const QString& user_pw, const t_ble_settings_input& in, QString* out);
QString ble_cmd_lbnd_initial(const QString& user_pw, int first_index); // "AT+LBND=%1,%2,"
QString ble_cmd_lbnd_reread(const QString& user_pw, int first_index);  // "AT+LBND=%1,%2"
QString ble_cmd_supw(const QString& user_pw, const QString& new_user_pw);
QString ble_cmd_smpw(const QString& master_pw, const QString& new_master_pw);

// --- sequences ---
// Each sequence builder replaces *out and returns true only when every command was built and fits a
// write frame. A field that does not parse gives false with an empty *error (the user gets no
// message); a command too long for a write frame gives false with the message in *error.
using t_ble_sequence = QVector<QString>;

// On connection and on "Отменить изменения".
t_ble_sequence ble_connect_sequence(int device_type, const QString& user_pw);
bool ble_save_sequence(int device_type, const QString& user_pw, const t_ble_settings_input& in,
                       t_ble_sequence* out, QString* error);

enum class BleCalibration { Empty, Full, Auto };
bool ble_calibrate_sequence(BleCalibration kind, const QString& user_pw, int value, t_ble_sequence* out,
                            QString* error);
bool ble_ct_remove_sequence(const QString& user_pw, int row, t_ble_sequence* out, QString* error);
bool ble_ct_add_sequence(const QString& user_pw, int value, int volume, t_ble_sequence* out, QString* error);
// A table imported from a file: the record removals (numbers highest first, so each leaves the numbers of
// the next unchanged), then the additions (value, volume), then one re-read of the table. The sensor
// answers one command at a time, so the whole change is one sequence; a refused command stops it.
bool ble_ct_replace_sequence(const QString& user_pw, const QVector<int>& remove,
                             const QVector<QPair<int, int>>& add, t_ble_sequence* out, QString* error);

// The peer's MAC as BIND takes it: the raw bytes reversed, "66:55:44:33:22:11".
QString ble_bind_mac_text(const QByteArray& raw_mac);
// BIND to an address (1..254) and the LBND that re-reads the pair holding the peer: `slot` is the
// peer's index in the station's list (as its peer list part gave it), not the row it shows in.
bool ble_bind_sequence(const QString& user_pw, const QByteArray& raw_mac, int address, int slot,
                       t_ble_sequence* out, QString* error);
// BIND to 255 and the same LBND.
bool ble_unbind_sequence(const QString& user_pw, const QByteArray& raw_mac, int slot, t_ble_sequence* out,
                         QString* error);
} // namespace zm
