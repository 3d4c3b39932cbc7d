#pragma once
// One page of the LLS sensors form, standing for one sensor: fetches its parameters once, shows and
// edits them, shows the live data and the calibration table, and runs the sensor commands. It never
// sends anything: its signals are turned into LLS requests by the form, which hands it every reply.
#include "common/t_calibration_csv.h"
#include "lls/llsprotocol.h"
#include "lls/t_lls_profile.h"

#include <QFrame>
#include <QString>
#include <QTimer>
#include <QVector>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Ui {
class LLSTab;
}
class QDialog;

namespace zm {
// What a sensor tab tells its form besides reads and writes.
enum HostCommand : uint8_t {
    HOST_CMD_RETITLE = 1,    // the tab's address or name changed; data = the new address
    HOST_CMD_SENSOR_LOST = 2 // the tab lost its sensor; data 0
};
} // namespace zm

class LLSTab : public QFrame {
    Q_OBJECT
  public:
    static constexpr uint8_t SEARCH_ADDRESS = 255;
    static constexpr qint64 DATA_TIMEOUT_MS = 6000;
    // Live values change on screen at most 20 times a second: a person cannot read more, and every
    // repaint costs the GUI thread.
    static constexpr qint64 LIVE_MIN_INTERVAL_MS = 50;

    explicit LLSTab(QWidget* parent = nullptr);
    ~LLSTab() override;

    // Called by the form with every assembled reply; only those of this tab's sensor are taken.
    void on_lls_reply(const t_lls_data_read_reply* reply, uint8_t len);
    // The lowest parameter index not yet received; false (and the controls on) when all are present.
    bool next_param_to_read(uint8_t& idx);

    void check_data_timeout();
    void set_controls_enabled(bool on);
    void show_param(const t_param_value& pv, bool convert);
    bool take_param_from_ui(t_param_value& pv);
    bool freq_to_period(t_param_value& pv);
    // Writes one number into a stored parameter and sends it at once, to the address current now.
    bool send_param_now(uint8_t idx, quint32 number);

    uint8_t sensor_address = SEARCH_ADDRESS;
    int prev_address = -1; // address before the last network address change; -1 = none
    QString tab_name;

    int ct_rows = 0;
    std::map<uint8_t, t_param_value> params;
    qint64 timer_freq = -1;
    qint64 period_min_raw = -1;
    qint64 period_max_raw = -1;
    qint64 last_data_time = -1; // zm::now_ms() of the last accepted reply or reset; -1 = none
    QString pin;                // never logged
    bool pin_error_shown = false;
    bool identified = false;

    // The calibration table's buttons, as the technician presses them: they live on the calibration panel,
    // which asks; the tab turns what was asked into parameter writes.
    void on_btn_ct_add_record_clicked();
    void on_btn_ct_remove_record_clicked();
    void on_btn_ct_export_csv_clicked();
    void on_btn_ct_import_csv_clicked();

    // The sensor's calibration table as last read: its filled records with their record numbers. False
    // while either part is missing.
    bool read_ct_table(QVector<int>* numbers, QVector<t_ct_row>* rows) const;
    // Replaces records through the queue: the removals (record numbers, highest first), then the
    // additions, then the table is read back.
    void import_ct_table(const QVector<int>& remove, const QVector<t_ct_row>& add);

  signals:
    // The pointer is valid only during the emission: receivers copy the value.
    void save_param_value(uint8_t sensor_id, t_param_value* param_value);
    void get_param_value(uint8_t sensor_id, uint8_t idx);
    // cmd is a zm::HostCommand.
    void on_host_command(void* self, uint8_t cmd, uint32_t data);
    void on_fw_update(QString f_name, uint8_t sensor_id, QString pin, bool send_fw_update_request);
    // The level of every read-data reply taken, as it comes (the screen shows only some of them).
    void live_level(int level);
    // A calibration table part (7 or 8) was read and shown.
    void ct_part_read(uint8_t idx);

  public slots:
    void on_btn_save_changes_clicked();
    void on_btn_cancel_changes_clicked();
    void on_btn_calibrate_empty_clicked();
    void on_btn_calibrate_full_clicked();
    void on_btn_calibrate_auto_clicked();
    void on_btn_fw_update_clicked();
    void on_btn_network_settings_clicked();
    void on_btn_change_password_clicked();
    // Sensor profiles (llstabfiles.cpp).
    void on_btn_profile_save_clicked();
    void on_btn_profile_apply_clicked();
    void on_cb_chart_pause_toggled(bool on);
    // The guided pouring calibration (llspouringtarget.cpp).
    void on_btn_pouring_clicked();

  private:
    // How an editable parameter is shown: the one place that ties parameter indices to widgets.
    enum class FieldKind {
        Text,         // a line edit with the number
        EditableText, // an editable combo box with the number
        Choice,       // a combo box whose item index is the number
        Frequency     // a line edit with the frequency for a period (needs the timer frequency)
    };
    struct ParamField {
        uint8_t idx;
        QWidget* widget;
        FieldKind kind;
    };
    const ParamField* field_of(uint16_t idx) const;

    void show_data(const t_lls_data_read_reply* reply, int len);
    void show_live_now();
    void on_param_reply(const t_lls_data_read_reply* reply, int len);
    void show_calibration_state(qint64 flags);
    void show_ct_part(const t_param_value& pv);
    void show_frequency(uint8_t idx, qint64 freq);
    // What the technician asked of the calibration panel.
    void add_ct_record(int value, int volume);
    void remove_ct_record(int row);
    t_param_value& stored(uint8_t idx);
    void emit_write(t_param_value pv);
    // The sensor's current values of the profile parameters, as the tab holds them (frequencies in Hz).
    t_lls_profile::Values profile_values() const;
    // What each profile parameter may be set to on this sensor: its value width, its choices, and for the
    // frequencies what the timer can turn into a period.
    std::map<uint8_t, t_lls_profile::Range> profile_limits() const;
    // Largest number a value of `len` bytes can carry (a length of 0 carries none).
    static quint64 max_for_len(int len);
    void ask_calibration(uint8_t idx, const QString& title, const QString& label, int def);
    // Runs a dialog through the prompts seam; `accepted` runs once it was closed with OK.
    void run_dialog(QDialog* dialog, std::function<void()> accepted);

    std::unique_ptr<Ui::LLSTab> ui;
    std::vector<ParamField> fields;

    // The newest live values not yet on screen (the older ones are simply replaced).
    QString live_t, live_n, live_f;
    bool live_pending = false;
    qint64 live_shown_at = -LIVE_MIN_INTERVAL_MS;
    QTimer live_timer;
};
