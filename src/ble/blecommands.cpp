/*
 * Turns the dialog's field texts and passwords into AT command texts and into the ordered command
 * lists sent for each user action, and masks passwords in command and reply texts for logging. The
 * single-command builders only format; the sequence builders collect their commands and hand them
 * to finish(), which checks every command against the write-frame size before replacing the
 * caller's list. ble_mask_command() is used both for logging and inside the too-long message, so
 * no message ever carries a password in the clear.
 */
#include "ble/blecommands.h"

#include "blebase/t_ble_base_data_rec.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

namespace zm {
namespace {
const QString kMask = QStringLiteral("****");

// A field as a base-10 integer, written back without padding; false when it does not parse.
bool number_arg(const QString& field, QString* out) {
    // Normalises as well as validates: "007" becomes "7", so the command carries the number, not
    // the text as typed.
    bool ok = false;
    const qlonglong v = field.toLongLong(&ok, 10);
    if (ok)
        *out = QString::number(v);
    return ok;
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Every command must fit a write frame; the first that does not names the message.
bool all_fit(const t_ble_sequence& seq, QString* error) {
    // Stops at the first command over the limit, so the message names that command only.
    for (const QString& c : seq) {
        const QString e = ble_command_too_long(c);
        if (!e.isEmpty()) {
            if (error)
                *error = e;
            return false;
        }
    }
    return true;
}

// `seq` is taken by value so it can be moved into *out; on any failure *out keeps its old contents
// and *error holds the too-long message.
bool finish(t_ble_sequence seq, t_ble_sequence* out, QString* error) {
    if (error)
        error->clear();
    if (!all_fit(seq, error))
        return false;
    *out = std::move(seq);
    return true;
}
} // namespace

namespace {
// The value arguments that follow the password in each setting command the tool builds; -1 for keys
// whose arguments are all secret, or unknown.
int ble_value_args(const QString& key) {
    // Counts only the arguments after the password; SUPW, SMPW and any other key get -1, so all
    // their arguments are masked.
    static const QHash<QString, int> values{
        {QStringLiteral("PRMS"), 6}, {QStringLiteral("PRM1"), 4}, {QStringLiteral("TVER"), 1},
        {QStringLiteral("CMIN"), 1}, {QStringLiteral("CMAX"), 1}, {QStringLiteral("CAUT"), 1},
        {QStringLiteral("CALD"), 1}, {QStringLiteral("CALA"), 2}, {QStringLiteral("SPED"), 3},
        {QStringLiteral("LBND"), 1}, {QStringLiteral("BIND"), 2}};
    return values.value(key, -1);
}
} // namespace

QString ble_mask_command(const QString& cmd) {
    // Text with no '=' has no arguments to hide and comes back unchanged.
    const int eq = cmd.indexOf(QLatin1Char('='));
    if (eq < 0)
        return cmd;
    const QString args = cmd.mid(eq + 1);
    if (args.isEmpty() || args == QLatin1String("?"))
        return cmd;
    QStringList parts = args.split(QLatin1Char(','));
    // A trailing comma ends some templates; it is no argument.
    const bool trailing = parts.size() > 1 && parts.last().isEmpty();
    if (trailing)
        parts.removeLast();
    // The key is the last four characters before '=', upper-cased, so "at+prms" still finds PRMS.
    const int values = ble_value_args(cmd.left(eq).right(4).toUpper());
    // The password is at least the first argument, and everything before the value arguments.
    const int secret = values < 0 ? parts.size() : qMax(1, parts.size() - values);
    QStringList masked;
    masked << kMask;
    // SUPW and SMPW: old and new password, split wherever their commas fall; all of it is secret.
    if (values < 0 && secret > 1)
        masked << kMask;
    masked += parts.mid(secret);
    // Restores the trailing comma the command had.
    if (trailing)
        masked << QString();
    return cmd.left(eq + 1) + masked.join(QLatin1Char(','));
}

QString ble_mask_reply(const QString& text) {
    const int at = text.indexOf(QLatin1String("AT+"), 0, Qt::CaseInsensitive);
    // The text before the echo, such as a status prefix, is kept as received.
    return at < 0 ? text : text.left(at) + ble_mask_command(text.mid(at));
}

int ble_command_size(const QString& cmd) {
    // Counted in UTF-8 bytes, so a Cyrillic character takes two of the 39 bytes.
    return cmd.toUtf8().size();
}

QString ble_command_too_long(const QString& cmd) {
    if (ble_command_size(cmd) <= BLE_CMD_MAX_LEN)
        return QString();
    return QCoreApplication::translate("BLECommands", "Команда длиннее %1 символов и не отправлена: %2")
        .arg(QString::number(BLE_CMD_MAX_LEN), ble_mask_command(cmd));
}

bool ble_cmd_prms_write(const QString& user_pw, const t_ble_settings_input& in, QString* out) {
    QString len, fmin, fmax, lmin, lmax;
    // Any field that does not parse makes no command; the caller gets false and *out is left
    // untouched.
    if (!number_arg(in.dut_len, &len) || !number_arg(in.freq_min, &fmin) || !number_arg(in.freq_max, &fmax) ||
        !number_arg(in.level_min, &lmin) || !number_arg(in.level_max, &lmax))
        return false;
    *out = QStringLiteral("AT+PRMS=%1,%2,%3,%4,%5,%6,%7")
               .arg(user_pw, len, fmin, fmax, lmin, lmax, flag(in.escort_emu));
    return true;
}

bool ble_cmd_tver_write(const QString& user_pw, const t_ble_settings_input& in, QString* out) {
    QString id;
    if (!number_arg(in.escort_id, &id))
        return false;
    *out = QStringLiteral("AT+TVER=%1,%2").arg(user_pw, id);
    return true;
}

bool ble_cmd_prm1_write(const QString& user_pw, const t_ble_settings_input& in, QString* out) {
    QString tc;
    if (!number_arg(in.temp_c, &tc))
        return false;
    *out = QStringLiteral("AT+PRM1=%1,%2,%3,%4,%5,")
               .arg(user_pw, QString::number(in.r_avg_rate), QString::number(in.avg_mode), tc,
                    QString::number(in.tc_method));
    return true;
}

bool ble_cmd_sped_write(const QString& user_pw, const t_ble_settings_input& in, QString* out) {
    QString s485, s232;
    if (!number_arg(in.rs485_speed, &s485) || !number_arg(in.rs232_speed, &s232))
        return false;
    *out = QStringLiteral("AT+SPED=%1,%2,%3,%4,").arg(user_pw, s485, s232, flag(in.use_rs232));
    return true;
}

QString ble_cmd_lbnd_initial(const QString& user_pw, int first_index) {
    return QStringLiteral("AT+LBND=%1,%2,").arg(user_pw, QString::number(first_index));
}

QString ble_cmd_lbnd_reread(const QString& user_pw, int first_index) {
    return QStringLiteral("AT+LBND=%1,%2").arg(user_pw, QString::number(first_index));
}

QString ble_cmd_supw(const QString& user_pw, const QString& new_user_pw) {
    return QStringLiteral("AT+SUPW=%1,%2,").arg(user_pw, new_user_pw);
}

QString ble_cmd_smpw(const QString& master_pw, const QString& new_master_pw) {
    return QStringLiteral("AT+SMPW=%1,%2,").arg(master_pw, new_master_pw);
}

t_ble_sequence ble_connect_sequence(int device_type, const QString& user_pw) {
    t_ble_sequence seq{ble_query("TVER")};
    switch (device_type) {
    case BLE_DEV_BASE:
        seq << ble_query("SPED");
        // Eight LBND reads starting at 0, 2, …, 14: each one starts a pair of slots, so together
        // they cover slots 0 to 15.
        for (int first = 0; first <= 14; first += 2)
            seq << ble_cmd_lbnd_initial(user_pw, first);
        break;
    // Sensor tags and trackers are read with TVER only.
    case BLE_DEV_SENS:
    case BLE_DEV_TRACK:
        break;
    // Fuel sensors, TD devices and any unknown type get the fuel sensor's full read.
    default:
        seq << ble_query("PRMS") << ble_query("PRM1") << ble_query("CDAT") << ble_query("CAL1")
            << ble_query("CAL2");
        break;
    }
    return seq;
}

bool ble_save_sequence(int device_type, const QString& user_pw, const t_ble_settings_input& in,
                       t_ble_sequence* out, QString* error) {
    if (error)
        error->clear();
    t_ble_sequence seq;
    QString cmd;
    // A base station saves only its serial port speeds; every other type saves PRMS, TVER and PRM1
    // in that order, and the first field that fails stops the whole build.
    if (device_type == BLE_DEV_BASE) {
        if (!ble_cmd_sped_write(user_pw, in, &cmd))
            return false;
        seq << cmd;
    } else {
        if (!ble_cmd_prms_write(user_pw, in, &cmd))
            return false;
        seq << cmd;
        if (!ble_cmd_tver_write(user_pw, in, &cmd))
            return false;
        seq << cmd;
        if (!ble_cmd_prm1_write(user_pw, in, &cmd))
            return false;
        seq << cmd;
    }
    return finish(seq, out, error);
}

bool ble_calibrate_sequence(BleCalibration kind, const QString& user_pw, int value, t_ble_sequence* out,
                            QString* error) {
    // Any kind other than Empty or Full, that is Auto, sends CAUT.
    const char* key = kind == BleCalibration::Empty ? "CMIN" : kind == BleCalibration::Full ? "CMAX" : "CAUT";
    const QString cmd =
        QStringLiteral("AT+%1=%2,%3,").arg(QLatin1String(key), user_pw, QString::number(value));
    // PRMS and CDAT are re-read after the calibration command so the dialog shows the values the
    // sensor now holds.
    return finish({cmd, ble_query("PRMS"), ble_query("CDAT")}, out, error);
}

namespace {
QString ct_remove_cmd(const QString& user_pw, int row) {
    return QStringLiteral("AT+CALD=%1,%2,").arg(user_pw, QString::number(row));
}
QString ct_add_cmd(const QString& user_pw, int value, int volume) {
    return QStringLiteral("AT+CALA=%1,%2,%3,").arg(user_pw, QString::number(value), QString::number(volume));
}
} // namespace

bool ble_ct_remove_sequence(const QString& user_pw, int row, t_ble_sequence* out, QString* error) {
    // Both edits are followed by the same two reads, CDAT and PRMS, so the shown table and
    // settings follow the change.
    return finish({ct_remove_cmd(user_pw, row), ble_query("CDAT"), ble_query("PRMS")}, out, error);
}

bool ble_ct_add_sequence(const QString& user_pw, int value, int volume, t_ble_sequence* out, QString* error) {
    return finish({ct_add_cmd(user_pw, value, volume), ble_query("CDAT"), ble_query("PRMS")}, out, error);
}

bool ble_ct_replace_sequence(const QString& user_pw, const QVector<int>& remove,
                             const QVector<QPair<int, int>>& add, t_ble_sequence* out, QString* error) {
    t_ble_sequence seq;
    // Removals are sent in the order the caller gives; their row numbers are taken as they stand,
    // without sorting.
    for (int row : remove)
        seq << ct_remove_cmd(user_pw, row);
    for (const auto& a : add)
        seq << ct_add_cmd(user_pw, a.first, a.second);
    // With empty `remove` and `add` the sequence is just the two re-reads.
    seq << ble_query("CDAT") << ble_query("PRMS");
    return finish(seq, out, error);
}

QString ble_bind_mac_text(const QByteArray& raw_mac) {
    return t_ble_base_data_rec::display_mac(raw_mac, QStringLiteral(":"));
}

bool ble_bind_sequence(const QString& user_pw, const QByteArray& raw_mac, int address, int slot,
                       t_ble_sequence* out, QString* error) {
    const QString bind =
        QStringLiteral("AT+BIND=%1,%2,%3").arg(user_pw, ble_bind_mac_text(raw_mac), QString::number(address));
    // `slot & ~1` rounds down to the pair's even start: slots 4 and 5 both re-read from 4. This
    // matches the pairs the connect sequence reads.
    return finish({bind, ble_cmd_lbnd_reread(user_pw, slot & ~1)}, out, error);
}

bool ble_unbind_sequence(const QString& user_pw, const QByteArray& raw_mac, int slot, t_ble_sequence* out,
                         QString* error) {
    // 255 is the address that unbinds the peer, so an unbind is the bind sequence with that
    // address.
    return ble_bind_sequence(user_pw, raw_mac, 255, slot, out, error);
}
} // namespace zm
