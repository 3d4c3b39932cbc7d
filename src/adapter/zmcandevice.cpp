/*
 * Lists each frame the adapter reports in a LineList capped at LINES_MAX lines and replies with
 * the fixed test frame, using the same send_test_frame as the button. answer_allowed keeps a
 * one-second window of replies. Frames beyond ANSWERS_PER_SECOND in it are counted in unanswered
 * and shown on a label that stays hidden until the first such frame.
 */
#include "adapter/zmcandevice.h"

#include "common/clock.h"
#include "common/linelist.h"
#include "common/logcategories.h"
#include "ui_zmcandevice.h"

#include <QDebug>
#include <algorithm>

ZMCANDevice::ZMCANDevice(QWidget* parent)
    : ZMBaseDevice(parent), ui(std::make_unique<Ui::ZMCANDeviceForm>()) {
    ui->setupUi(this);
    lines = new zm::LineList(ui->lv_can_data, LINES_MAX, QStringLiteral("CAN frame list"));
    ui->lbl_unanswered->hide();
}

ZMCANDevice::~ZMCANDevice() = default;

zm::t_can_frame ZMCANDevice::test_frame() {
    zm::t_can_frame f;
    f.id = TEST_FRAME_ID;
    f.len = 8;
    const uint8_t data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    std::copy(std::begin(data), std::end(data), f.data);
    return f;
}

bool ZMCANDevice::send_test_frame() {
    const zm::t_can_frame f = test_frame();
    const bool ok = send_can_frames(&f, TEST_TX_PARAM, 1);
    qCDebug(lcAdapter).noquote() << (ok ? "Test CAN data sent OK" : "Test CAN data send error");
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
        qCDebug(lcAdapter) << "CAN frame count" << count << "clamped to" << zm::CAN_FRAMES_MAX;
        count = zm::CAN_FRAMES_MAX;
    }
    for (int k = 0; k < count; ++k) {
        const zm::t_can_frame& frame = can_data->frames[k];
        lines->add(zm::format_can_frame(frame));
        // Another tester's (or an echoing node's) test frame answered would answer back for ever.
        if (frame.id == TEST_FRAME_ID)
            continue;
        if (answer_allowed()) {
            send_test_frame();
            continue;
        }
        // The debug line is written only for the first unanswered frame; the label then shows the
        // running total, which is never reset.
        if (unanswered++ == 0)
            qCDebug(lcAdapter) << "CAN frames beyond" << ANSWERS_PER_SECOND << "a second are not answered";
        ui->lbl_unanswered->setText(tr("Кадров без ответа: %1").arg(unanswered));
        ui->lbl_unanswered->show();
    }
}

bool ZMCANDevice::answer_allowed() {
    const qint64 now = zm::now_ms();
    // A window opens on the first reply after an empty one, or once 1000 ms have passed since it
    // began. Example: 20 replies between 0 and 300 ms fill it, frames until 1000 ms go unanswered,
    // and the first frame at 1000 ms opens a new window.
    if (answers_in_window == 0 || now - answer_window_start >= 1000) {
        answer_window_start = now;
        answers_in_window = 0;
    }
    if (answers_in_window >= ANSWERS_PER_SECOND)
        return false;
    ++answers_in_window;
    return true;
}
