#pragma once
// The BLE base station form on RS485: asks the station for one peer record every tick, cycling through
// its peer list, shows each record as a log line and each peer as a table row, and binds the selected
// peer to an address or unbinds it. The conversation itself is the session's; this form shows it.
#include "blebase/basestationsession.h"
#include "blebase/t_ble_base_data_rec.h"
#include "devices/zmbasedevice.h"

#include <memory>

namespace zm {
class LineList;
}
namespace Ui {
class ZMBLEBaseDevice485;
}

class ZMBLEBaseDevice485 : public ZMBaseDevice {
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
    // Two lines a second, all day: the log list keeps its newest lines only.
    static constexpr int LOG_LINES_MAX = 1000;

    explicit ZMBLEBaseDevice485(QWidget* parent = nullptr);
    ~ZMBLEBaseDevice485() override;

    int peers() const { return station.peers(); }
    BaseStationSession* station_session() { return &station; }

  public slots:
    void on_btn_bind_clicked();
    void on_btn_unbind_clicked();

  private:
    void handle_peer_record(const zm::t_base_peer_frame& f);
    void handle_bind_reply(const zm::t_base_bind_reply& r);
    void add_log(const QString& line);

    std::unique_ptr<Ui::ZMBLEBaseDevice485> ui;
    BaseStationSession station;
    zm::LineList* log_lines = nullptr;
};
