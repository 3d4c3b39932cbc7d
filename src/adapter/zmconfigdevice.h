#pragma once
// The adapter configuration form: reads the adapter's port settings as numbered parameters, one
// request per answer, lets the technician change and save them, and updates the adapter's firmware.
#include "devices/zmbasedevice.h"

#include <QByteArray>
#include <memory>

class QComboBox;

namespace Ui {
class ZMConfigDeviceForm;
}

class ZMConfigDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    static constexpr int PARAM_COUNT = 7; // ids 0..6; param_idx 7 = the chain has finished
    static constexpr int PARAM_CAN_SPEED = 0;
    static constexpr int PARAM_RS232_SPEED = 4;
    static constexpr int PARAM_RS485_SPEED = 5;
    static constexpr int PARAM_SAVE_MARK = 6;
    static constexpr uint32_t SAVE_MARK_VALUE = 85;
    static constexpr uint32_t UNKNOWN_SPEED_SHOWN = 19200;
    // A request in the middle of a chain left unanswered this long is sent again, this many times.
    static constexpr int CHAIN_REPLY_LIMIT_MS = 2000;
    static constexpr int CHAIN_RESENDS = 3;

    explicit ZMConfigDevice(QWidget* parent = nullptr);
    ~ZMConfigDevice() override;

    int current_param() const { return param_idx; }
    bool is_saving() const { return save_mode == 1; }
    bool is_stalled() const { return stalled; }

  public slots:
    void on_btn_save_clicked();
    void on_btn_fw_update_clicked();
    void on_config_param_value(zm::t_device_config_param_value* config_data) override;

  protected:
    void on_idle_tick() override;

  private:
    bool read_param(int id);
    bool write_param(int id, uint32_t value);
    bool value_for_saving(int id, uint32_t* value) const;
    // Writes the value to save, or reads the parameter when it has none; remembers what the answer must
    // carry.
    bool save_param(int id);
    // (Re)sends the request the chain waits on and starts its reply limit.
    void request_current();
    void check_stall();
    // True when the answer is the one the chain waits on: the same parameter and, for a write, the value
    // written. Anything else is logged and left without effect.
    bool answers_current(int id, uint32_t value) const;
    void apply_value(int id, uint32_t value);
    bool all_boxes_read() const;
    void select_speed(QComboBox* box, uint32_t speed);
    void select_can_speed(uint32_t index);
    // Runs the adapter firmware loader on the link's own port; true when the adapter confirmed the image.
    bool run_fw_update(const QByteArray& image);

    std::unique_ptr<Ui::ZMConfigDeviceForm> ui;
    int param_idx = 0;
    int save_mode = 0;
    // Set while the request the chain waits on is a write: its answer must carry this value.
    bool awaiting_write = false;
    uint32_t written_value = 0;
    // One bit per box (CAN, RS232, RS485) that shows a value the adapter gave: a box never read holds
    // only its first item, which must not be saved as if it were the adapter's.
    unsigned boxes_read = 0;
    qint64 request_time = 0;
    int resends = 0;
    bool stalled = false;
    bool fw_busy = false;
};
