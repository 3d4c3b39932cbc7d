#pragma once
// The CAN test form: lists every CAN frame the adapter reports, newest first, and answers each one (and
// each press of "Test CAN") with a fixed test frame.
#include "devices/zmbasedevice.h"

#include <memory>

namespace Ui {
class ZMCANDeviceForm;
}

class ZMCANDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    static constexpr uint8_t TEST_TX_PARAM = 4;

    explicit ZMCANDevice(QWidget* parent = nullptr);
    ~ZMCANDevice() override;

    static zm::t_can_frame test_frame();
    // True when the test frame was handed to the link.
    bool send_test_frame();

  public slots:
    void on_pushButton_clicked();
    void on_can_data_received(zm::t_device_can_data* can_data) override;

  private:
    std::unique_ptr<Ui::ZMCANDeviceForm> ui;
};
