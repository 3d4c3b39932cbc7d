#pragma once
// The adapter configuration form: shows the port settings its session reads from the adapter, lets the
// technician change and save them, and updates the adapter's firmware.
#include "adapter/adapterconfigsession.h"
#include "devices/zmbasedevice.h"

#include <QByteArray>
#include <memory>
#include <optional>

class QComboBox;

namespace Ui {
class ZMConfigDeviceForm;
}

class ZMConfigDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    static constexpr uint32_t UNKNOWN_SPEED_SHOWN = 19200;

    explicit ZMConfigDevice(QWidget* parent = nullptr);
    ~ZMConfigDevice() override;

    AdapterConfigSession* config_session() const { return session; }
    int current_param() const { return session->current_param(); }
    bool is_saving() const { return session->is_saving(); }
    bool is_stalled() const { return session->is_stalled(); }

  public slots:
    void on_btn_save_clicked();
    void on_btn_fw_update_clicked();

  public:
    void on_config_param_value(zm::t_device_config_param_value* config_data) override;

  private:
    // What a save writes for parameter `id`: the selected item of its box; nothing for one not shown.
    std::optional<uint32_t> value_for_saving(int id) const;
    void show_stall(int param, bool saving);
    void apply_value(int id, uint32_t value);
    bool all_boxes_read() const;
    void select_speed(QComboBox* box, uint32_t speed);
    void select_can_speed(uint32_t index);
    // Runs the adapter firmware loader on the link's own port; true when the adapter confirmed the image.
    bool run_fw_update(const QByteArray& image);

    AdapterConfigSession* session; // owned as a child
    std::unique_ptr<Ui::ZMConfigDeviceForm> ui;
    // One bit per box (CAN, RS232, RS485) that shows a value the adapter gave: a box never read holds
    // only its first item, which must not be saved as if it were the adapter's.
    unsigned boxes_read = 0;
    bool fw_busy = false;
};
