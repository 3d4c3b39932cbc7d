#pragma once
// The demo's adapter: a HID port in the tool's own process with simulated equipment behind it, so that
// every form runs its real code path without hardware. It never opens a real port.
//
// Behind it: two LLS sensors (addresses 1 and 2), the flow meter (unit 255) and a BLE base station
// (address 0) on the RS485 line; twenty BLE devices on the radio; a CAN node; the adapter's own settings
// and firmware loader. Everything moves with the clock seam's time, so a test drives it by advancing
// the clock and reading the port, without waiting.
#include "link/adapterpacket.h"
#include "link/hidport.h"
#include "simlib/llssimsensor.h"
#include "simlib/sim_ble.h"
#include "simlib/sim_flowmeter.h"
#include "simlib/simulated_adapter.h"

#include <QList>
#include <memory>
#include <mutex>
#include <vector>

namespace zmsim {
// The simulated equipment. The link's worker thread reads the port while the GUI thread writes it:
// both take `m` before they touch anything here.
class DemoEquipment {
  public:
    static constexpr int CONFIG_PARAMS = 7;
    static constexpr int INFO_PERIOD_MS = 1000;
    static constexpr int CAN_PERIOD_MS = 300;
    static constexpr int ADVERTISE_PERIOD_MS = 1500;

    DemoEquipment();
    DemoEquipment(const DemoEquipment&) = delete;
    DemoEquipment& operator=(const DemoEquipment&) = delete;

    std::mutex m;
    SimControl sim; // the adapter's report queues
    SimBle ble{sim};
    LLSSimSensor::Line lls{{1, 2}};
    SimFlowMeter meter;
    std::shared_ptr<SimBaseStation> station = std::make_shared<SimBaseStation>();
    QList<std::shared_ptr<SimBleFuelSensor>> fuel_sensors; // the responders of the ZMD_FUEL devices
    uint32_t config[CONFIG_PARAMS] = {3, 1, 0, 0, 57600, 19200, 85};
    std::vector<zm::t_can_frame> can_heard; // frames the CAN node received (the last 100)
    int fw_segments = 0;                    // adapter firmware segments taken
    int fw_chunks = 0;                      // firmware chunk packets that went out on the RS485 line

    // Queues whatever has come due by now_ms: the adapter's info packet, the CAN node's frames, the BLE
    // devices' reports (each at most once a call, however far the clock jumped).
    void run_due(qint64 now_ms);
    // A report the tool wrote.
    void on_write(const Report& r, qint64 now_ms);

  private:
    void populate_radio();
    void move_radio(qint64 now_ms);
    void push_adapter_info(qint64 now_ms);
    void push_can_frames(const std::vector<zm::t_can_frame>& frames);
    void on_rs485(const Report& r, qint64 now_ms);
    void on_can(const uint8_t* packet);
    void on_config(const uint8_t* packet);
    void on_fw_segment(const Report& r);

    qint64 next_info = 0;
    qint64 next_can = 0;
    int can_turn = 0;
    // Every device's answers to AT commands but the station's: the TD_ devices' by their number, the
    // sensor tags' and trackers' (their version only) after them.
    QList<std::shared_ptr<SimBleFuelSensor>> td_sensors;
    QList<std::shared_ptr<SimBleFuelSensor>> other_sensors;
    std::vector<qint64> next_advert;
    std::vector<int8_t> base_rssi;
    uint32_t fw_offset = 0;
};

class VirtualAdapter : public zm::HidPort {
  public:
    // With wait_in_reads a read waits, in real time and up to its time-out, for something to report, as
    // the adapter does; a test passes false and pumps the link itself.
    explicit VirtualAdapter(std::shared_ptr<DemoEquipment> equipment = std::make_shared<DemoEquipment>(),
                            bool wait_in_reads = true);

    OpenResult open(uint16_t vendor, uint16_t product) override;
    bool is_open() const override;
    int read(uint8_t* buf, size_t len, int timeout_ms) override;
    int write(const uint8_t* buf, size_t len) override;
    void close() override;

    const std::shared_ptr<DemoEquipment>& equipment() const { return eq; }

  private:
    std::shared_ptr<DemoEquipment> eq;
    std::unique_ptr<zm::HidPort> port;
    bool wait;
};
} // namespace zmsim
