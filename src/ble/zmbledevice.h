#pragma once
// The BLE devices form: one row per device the adapter hears, a CSV log per device, and the connection
// to the selected device, configured through the parameter dialog. Commands go through the link state
// machine one at a time: a sequence sends its next command only after the previous one was answered.
// The same form serves the laser-marking station: EzCad asks over TCP for what to engrave and is
// answered from the selected row, or from the tracker server's record for a selected tracker.
#include "ble/blecommanddialog.h"
#include "ble/blelinksession.h"
#include "ble/t_ble_data_rec.h"
#include "common/linelist.h"
#include "common/t_number_item.h"
#include "devices/zmbasedevice.h"
#include "laser/ezcadserver.h"

#include <QHash>
#include <QTimer>
#include <QVector>
#include <list>
#include <memory>
#include <optional>

namespace Ui {
class ZMBLEDeviceForm;
}
class QTableWidget;
class QTableWidgetItem;
namespace zm {
class LineList;
}

class ZMBLEDevice : public ZMBaseDevice, private EzCadRowProvider, private BleLinkSession::Client {
    Q_OBJECT
  public:
    enum Column {
        COL_MAC,
        COL_NAME,
        COL_RSSI,
        COL_LEVEL,
        COL_FREQ,
        COL_TEMP,
        COL_BATTERY,
        COL_STATE,
        COL_AGE
    };
    static constexpr int COLUMN_COUNT = 9;
    // Lines kept in the report list: at a busy depot hundreds of devices report every second, and a list
    // that only grows would eat the memory of a tool left running all day.
    static constexpr int DATA_LINES_MAX = 1000;
    // Devices kept in the table (and its index): a transmitter that advertises from random addresses adds
    // a device per address. When full, the device heard least recently makes room for a new one.
    static constexpr int DEVICES_MAX = 2000;
    // The table is repainted at most this often while reports pour in: painting a row per report would
    // take more than the reports themselves, and even twenty whole repaints of a thousand sorted rows a
    // second cost more than handling 500 reports. Five a second still reads as live.
    static constexpr int REPAINT_MS = zm::LineList::REPAINT_MS;
    // Device log lines are gathered and written at most this long after they came.
    static constexpr int CSV_FLUSH_MS = 500;

    explicit ZMBLEDevice(QWidget* parent = nullptr);
    ~ZMBLEDevice() override;

    BLECommandDialog* command_dialog() { return &cmd_dialog; }
    QTableWidget* device_list() const;
    EzCadServer* ezcad_server() const { return ezcad; }
    BleLinkSession* link_session() { return &link; }
    // The port EzCad reaches the bridge on: [Laser] ezcad_port of the INI file, 20003 when unset.
    static quint16 ezcad_port();

  public slots:
    void on_btn_ble_connect_clicked();
    void on_ble_disconnect_button_clicked();

  public:
    // Called directly (by the holder and the link session); setupUi would warn for them as slots.
    void on_ble_data_received(zm::t_ble_cfg_data_struct* ble_fuel_data) override;
    void on_send_ble_request(uint8_t* data, uint8_t len);
    void on_sm_complete(t_sm_res res, uint8_t* data, uint8_t len);
    void ble_cmd_request(QString cmd);
    void ble_cmd_request(QVector<QString>& cmd_list);
    void ble_cmd_closed(int res);
    void ble_save_settings();
    void ble_discard_changes();
    void ble_calibrate_empty();
    void ble_calibrate_full();
    void ble_calibrate_auto();
    void ble_ct_remove_record(int idx);
    void ble_ct_add_record(int value, int volume);
    // Opens the pouring calibration for the connected fuel sensor (blepouringtarget.cpp).
    void ble_pouring();

  protected:
    void on_idle_tick() override;

  private:
    // A device's row, by its cells: the table owns them and moves them about as it sorts, so the cells
    // of one device are always found together without a search.
    struct t_row {
        zm::t_number_item* cells[COLUMN_COUNT] = {};
        qint64 seen_epoch = 0; // the time of the last report, as column 8's user data holds it
        qint64 age_shown = 0;
        std::list<QString>::iterator heard; // its place in heard_order
    };

    void handle_device_report(const zm::t_ble_cfg_data_struct* rec);
    void show_record(const zm::t_ble_data_rec& rec);
    void write_row(t_row& row, const zm::t_ble_data_rec& rec);
    void write_csv(const zm::t_ble_data_rec& rec);
    void refresh_ages();
    void start_sequence(bool reads_device = false);
    // Turns the link's outcomes into the dialog's log lines and controls.
    void connect_link();
    void show_failure(t_sm_res res, const QString& cmd);
    QVector<QString> connect_sequence() const override;
    bool accept_text_reply(const QString& text, int len, int type) override;
    void add_data_line(const QString& line);
    void hold_repaints();
    // Makes room for a new device: the one heard least recently leaves the table and the index.
    void drop_least_recent();
    // Seconds since the epoch, advanced by the monotonic clock from the form's creation, so that the age
    // column neither jumps with the wall clock nor needs a real second to pass in tests.
    qint64 epoch_seconds() const;

    // The laser-marking bridge (zmbledevice_laser.cpp).
    void init_bridge();
    void stop_server();
    void check_server();
    std::optional<Row> selected_row() const override;

    std::unique_ptr<Ui::ZMBLEDeviceForm> ui;
    BLECommandDialog cmd_dialog;
    BleLinkSession link;
    // The sequence a dialog action builds before it is handed to the link.
    QVector<QString> cmd_list;
    int tick_counter = 0;
    QHash<QString, t_row> rows;     // by the MAC text of column 0
    std::list<QString> heard_order; // the MAC texts of `rows`, heard least recently first
    bool devices_cap_said = false;
    zm::LineList* data_lines = nullptr;
    qint64 epoch_base_s = 0;
    qint64 mono_base_ms = 0;
    QTimer repaint_timer;
    bool columns_dirty = false; // devices were added since the columns were last fitted
    QTimer csv_flush_timer;

    // The laser-marking bridge. One EzCad at a time, and only from this machine.
    EzCadServer* ezcad = nullptr;
};
