#pragma once
// The BLE base station form on RS485: asks the station for one peer record every tick, cycling through
// its peer list, shows each record as a log line and each peer as a table row, and binds the selected
// peer to an address or unbinds it. The station speaks LLS framing with its own reply lengths.
#include "blebase/t_ble_base_data_rec.h"
#include "lls/zmllsbasedevice.h"

#include <memory>

namespace zm {
class LineList;
}
namespace Ui {
class ZMBLEBaseDevice485;
}

class ZMBLEBaseDevice485 : public ZMLLSBaseDevice {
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
        COL_UPD,
        COL_ADDRESS
    };
    static constexpr int COLUMN_COUNT = 9;
    // Two lines a second, all day: the log list keeps its newest lines only.
    static constexpr int LOG_LINES_MAX = 1000;

    explicit ZMBLEBaseDevice485(QWidget* parent = nullptr);
    ~ZMBLEBaseDevice485() override;

    int peers() const { return peer_count; }

  public slots:
    void on_btn_bind_clicked();
    void on_btn_unbind_clicked();
    void on_lls_data_received(t_lls_data_read_reply* lls_data, uint8_t data_len) override;

  protected:
    void on_idle_tick() override;
    int request_command_data_len(uint8_t cmd) override;

  private:
    void handle_peer_record(const uint8_t* raw, int len);
    void handle_bind_reply(const uint8_t* raw, int len);
    void show_peer(const t_ble_base_data_rec& rec);
    void write_row(int row, const t_ble_base_data_rec& rec);
    // The selected row, or -1.
    int selected_row() const;
    // After a box: the peer is still in the table.
    bool still_listed(const QByteArray& mac);
    void add_log(const QString& line);
    bool send_bind(uint8_t param_idx, const QByteArray& mac, uint8_t address);

    std::unique_ptr<Ui::ZMBLEBaseDevice485> ui;
    int peer_count = 0;
    int peer_index = 0;
    uint8_t cmd_id = 0;
    zm::LineList* log_lines = nullptr;
};
