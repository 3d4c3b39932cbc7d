/*
 * Sends an image to the adapter's receiver one segment at a time. Each segment is built once, then
 * its four reports are written and a report 7 is awaited, and the whole round repeats on
 * rejection. After the last data segment, an end segment with offset 0xFFFFFFFF goes out, and a
 * further report 7 with status 1 confirms the whole image.
 */
#include "firmware/t_fw_loader_mini2.h"

#include "firmware/fwprotocol.h"

#include <algorithm>

int t_fw_loader_mini2::send_segment(const uint8_t* data, uint32_t offset, uint32_t len) {
    const zm::FwSegment segment = zm::build_fw_segment(offset, data, len);
    uint8_t reply[REPLY_READ_SIZE + 1] = {};
    for (int attempt = 0;;) {
        for (int part = 0; part < zm::FW_SEGMENT_PARTS; ++part) {
            const zm::HidReport report = zm::build_fw_segment_report(segment, part);
            // A refused write shows up as the missing reply below.
            write_report(report.data(), zm::HID_REPORT_SIZE);
        }
        const int n = wait_reply(zm::HID_REPORT_FW_REPLY, reply, SEGMENT_REPLY_TIMEOUT_MS);
        if (n < 0) {
            // Giving up on the update, not on the program: the caller reports the failure.
            log("Wait reply timeout\n");
            return -1;
        }
        // A reply too short to carry its status cannot be an acceptance.
        const int code = n >= 2 ? reply[1] : 0xFF;
        // Status 0 accepts the segment. Any other status, including a reply too short to carry
        // one, counts as a rejection against the ten attempts, while a time-out ends the send at
        // once.
        if (code == 0)
            return static_cast<int>(len);
        log("Wrong segment reply code: %d, %02X. Retry %d\n", code, code, attempt);
        if (++attempt >= SEGMENT_ATTEMPTS)
            return -1;
    }
}

int t_fw_loader_mini2::load_impl(const uint8_t* image, uint32_t size) {
    log("Transferring firmware...\n");
    delay_ms(START_DELAY_MS);
    for (uint32_t offset = 0; offset < size;) {
        // Example: a 500-byte image goes out as segments of 240, 240 and 20 bytes, with progress
        // reported at 240, 480 and 500.
        const uint32_t len = std::min<uint32_t>(zm::FW_SEGMENT_DATA_SIZE, size - offset);
        if (send_segment(image + offset, offset, len) < 0)
            return -1;
        offset += len;
        show_progress(size, offset);
    }
    if (send_segment(nullptr, zm::FW_END_SEGMENT_OFFSET, 0) < 0)
        return -1;

    uint8_t reply[REPLY_READ_SIZE + 1] = {};
    const int n = wait_reply(zm::HID_REPORT_FW_REPLY, reply, FINAL_REPLY_TIMEOUT_MS);
    if (n < 0) {
        log("fw_data wait reply timeout");
        return -1;
    }
    const int code = n >= 2 ? reply[1] : -1;
    // The final confirmation uses status 1, unlike the 0 that accepts a single segment.
    if (code == 1) {
        log("All OK");
        return 0;
    }
    log("Wrong fw_data reply code: %d", code);
    return -1;
}
