#pragma once
// The CAN test form: lists the CAN frames the adapter reports, newest first, and answers each one (and
// each press of "Test CAN") with a fixed test frame. On a loaded bus it keeps the newest lines only, and
// answers at most a few frames a second and never the test frame itself, so that two testers (or a node
// that echoes) cannot keep each other talking.
#include "devices/zmbasedevice.h"

#include <QtGlobal>
#include <memory>

namespace zm {
class LineList;
}

namespace Ui {
class ZMCANDeviceForm;
}

class ZMCANDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    static constexpr uint8_t TEST_TX_PARAM = 4;
    static constexpr quint32 TEST_FRAME_ID = 0x17654321;
    static constexpr int LINES_MAX = 1000;
    static constexpr int ANSWERS_PER_SECOND = 20;

    explicit ZMCANDevice(QWidget* parent = nullptr);
    ~ZMCANDevice() override;

    static zm::t_can_frame test_frame();
    // True when the test frame was handed to the link.
    bool send_test_frame();

  public slots:
    void on_pushButton_clicked();

  public:
    void on_can_data_received(zm::t_device_can_data* can_data) override;

  private:
    // True when a received frame may be answered now (at most ANSWERS_PER_SECOND in any second).
    bool answer_allowed();

    std::unique_ptr<Ui::ZMCANDeviceForm> ui;
    zm::LineList* lines = nullptr;
    qint64 answer_window_start = 0;
    int answers_in_window = 0;
    qint64 unanswered = 0;
};
