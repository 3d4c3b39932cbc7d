#include "adapter/zmcandevice.h"

#include "ui_zmcandevice.h"

#include <QDebug>
#include <algorithm>

ZMCANDevice::ZMCANDevice(QWidget* parent)
    : ZMBaseDevice(parent), ui(std::make_unique<Ui::ZMCANDeviceForm>()) {
    ui->setupUi(this);
}

ZMCANDevice::~ZMCANDevice() = default;

zm::t_can_frame ZMCANDevice::test_frame() {
    zm::t_can_frame f;
    f.id = 0x17654321;
    f.len = 8;
    const uint8_t data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    std::copy(std::begin(data), std::end(data), f.data);
    return f;
}

bool ZMCANDevice::send_test_frame() {
    const zm::t_can_frame f = test_frame();
    const bool ok = send_can_frames(&f, TEST_TX_PARAM, 1);
    qDebug().noquote() << (ok ? "Test CAN data sent OK" : "Test CAN data send error");
    return ok;
}

void ZMCANDevice::on_pushButton_clicked() {
    send_test_frame();
}

void ZMCANDevice::on_can_data_received(zm::t_device_can_data* can_data) {
    if (!can_data)
        return;
    // The decoder never yields more frames than a packet holds; a record built elsewhere is held to it too.
    int count = can_data->count;
    if (count > zm::CAN_FRAMES_MAX) {
        qDebug() << "CAN frame count" << count << "clamped to" << zm::CAN_FRAMES_MAX;
        count = zm::CAN_FRAMES_MAX;
    }
    for (int k = 0; k < count; ++k) {
        ui->lv_can_data->insertItem(0, zm::format_can_frame(can_data->frames[k]));
        send_test_frame();
    }
}
