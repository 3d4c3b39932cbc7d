#pragma once
// The window in which the user reads and changes the settings of the connected BLE device. It builds
// the command texts and sequences, shows the parsed replies, and tells the devices form what to do
// through its signals; it never sends anything itself. The passwords come from the INI file.
#include "ble/blecommands.h"
#include "ble/blereply.h"
#include "common/t_calibration_csv.h"

#include <QDialog>
#include <QString>
#include <QVector>
#include <memory>

namespace zm {
class LineList;
}
namespace Ui {
class BLECommandDialog;
}
struct t_ble_base_data_rec;

class BLECommandDialog : public QDialog {
    Q_OBJECT
  public:
    enum Page { PAGE_FUEL = 0, PAGE_BASE = 1, PAGE_OTHER = 2 };
    enum PeerColumn {
        PEER_MAC,
        PEER_NAME,
        PEER_TYPE,
        PEER_RSSI,
        PEER_LEVEL,
        PEER_FREQ,
        PEER_TEMP,
        PEER_BATTERY,
        PEER_UPDATE,
        PEER_ADDRESS
    };
    static constexpr int LOG_LINES_MAX = 1000;
    static constexpr const char* SETTINGS_GROUP = "BLEFuel";
    static constexpr const char* DEFAULT_MASTER_PASSWORD = "50318462";
    static constexpr const char* DEFAULT_USER_PASSWORD = "9172";

    explicit BLECommandDialog(QWidget* parent = nullptr);
    ~BLECommandDialog() override;

    // Clears the log and shows the page for the type: base station, sensor tag or tracker, or fuel sensor.
    // A new device also clears every value, table and peer the previous one left.
    void set_device_type(int type);
    int get_device_type() const { return device_type; }
    // Disabling also shows "-" in the current-data and version labels until the next reply fills them.
    void set_controls_enabled(bool enabled);

    // Sequence builders: each replaces `out` and returns true only when a sequence was made. A field that
    // does not parse, or a cancelled input box, makes none and leaves `out` as it was.
    bool build_connect_sequence(QVector<QString>& out) const; // also "Отменить изменения"
    bool build_save_sequence(QVector<QString>& out);
    bool build_calibrate_sequence(zm::BleCalibration kind, QVector<QString>& out); // asks for the value
    bool build_ct_remove_sequence(int idx, QVector<QString>& out);
    bool build_ct_add_sequence(int value, int volume, QVector<QString>& out);

    // One point of a calibration table part; point 0 starts a fresh table.
    void add_ct_point(const zm::t_ble_ct_point& point);
    // A peer of the base station in slot `slot` of its list: updates its row of the peer list, or
    // appends one.
    void add_peer_record(const t_ble_base_data_rec& rec, int slot);
    // Shows what a text reply carries; false when the device refused it (the running sequence stops).
    bool parse_text_reply(const QString& text);
    void add_log(const QString& line);
    // The device answered `cmd` without refusing it: a password change it carried now holds.
    void command_acknowledged(const QString& cmd);

    // The calibration table's buttons live on its panel, which asks; the dialog turns what was asked into
    // its signals and sequences.
    void on_btn_ct_add_record_clicked();
    void on_btn_ct_remove_record_clicked();
    void on_btn_ct_export_csv_clicked();
    void on_btn_ct_import_csv_clicked();

    // The calibration table shown, in the device's order (its row numbers are what a removal takes).
    QVector<t_ct_row> calibration_rows() const;

    const QString& get_user_password() const { return user_password; }
    const QString& get_master_password() const { return master_password; }

  signals:
    void on_execute_cmd(QString cmd);
    void on_execute_cmd(QVector<QString>& cmd);
    void on_close_window(int result);
    void on_save_settings();
    void on_discard_changes();
    void on_calibrate_empty();
    void on_calibrate_full();
    void on_calibrate_auto();
    void on_ct_remove_record(int idx);
    void on_ct_add_record(int value, int volume);
    // The technician asked for the guided pouring calibration.
    void on_pouring();
    // The level a current-data reply carried.
    void current_level(int level);

  public slots:
    void on_btn_exec_cmd_clicked();
    void on_btn_exec_ble_base_cmd_clicked();
    void on_btn_exec_ble_usensor_cmd_clicked();
    void on_BLECommandDialog_finished(int result);
    void on_btn_save_settings_clicked();
    void on_btn_save_settings_2_clicked();
    void on_btn_discard_changes_clicked();
    void on_btn_discard_changes_2_clicked();
    void on_btn_calibrate_empty_clicked();
    void on_btn_calibrate_full_clicked();
    void on_btn_calibrate_auto_clicked();
    void on_btn_update_data_clicked();
    void on_btn_ble_base_bind_clicked();
    void on_btn_ble_base_unbind_clicked();
    void on_btn_set_passwords_clicked();
    void on_btn_set_passwords_2_clicked();
    void on_btn_change_passwords_clicked();
    void on_btn_change_passwords_2_clicked();
    void on_btn_pouring_clicked();

  private:
    void execute_free_command(const QString& text);
    // "Выполняем команду %1" with every password masked.
    void log_execute(const QString& cmd);
    // A sequence builder's message for a command too long for the radio frame.
    void report_build_error(const QString& error);
    // An import replaces the sensor's table in one sequence.
    void import_ct_table(const QVector<int>& remove, const QVector<t_ct_row>& add);
    void set_passwords();
    void change_passwords();
    void apply(const zm::t_ble_reply_fields& f);
    zm::t_ble_settings_input settings_input() const;
    // The peer's command pair, once the peer table has said which peer; address -1 unbinds it.
    void send_bind(const QByteArray& mac, int address, int slot);
    void clear_device_values();
    // A password dialog that was accepted with passwords the device can be sent; false otherwise.
    bool ask_passwords(const QString& title, QString* user, QString* master, bool* use_default);

    QString user_password;
    QString master_password;
    // Password changes sent and not yet acknowledged: the command and the password it sets.
    QString pending_supw, pending_user;
    QString pending_smpw, pending_master;
    int device_type = 0;
    std::unique_ptr<Ui::BLECommandDialog> ui;
    // The dialog log: a device answering a long session (a peer list read again and again) must not grow
    // it without end.
    zm::LineList* log_lines = nullptr;
};
