/*
 * Builds the byte frames for firmware transfers: a length and preamble check of an image,
 * variable-length messages framed with magic, length, command and CRC, fixed 276-byte block
 * messages, bus chunk packets, and 246-byte segments split into HID reports. Each builder writes
 * fixed offsets into a zeroed or reused buffer and computes the CRC last, over bytes already in
 * place.
 */
#include "firmware/fwprotocol.h"

#include <algorithm>
#include <cstring>

namespace zm {

FwImageCheck check_fw_image(const uint8_t* image, size_t size) {
    if (!image || size == 0)
        return FwImageCheck::Empty;
    if (size < static_cast<size_t>(FW_IMAGE_HEADER_SIZE))
        return FwImageCheck::ShorterThanHeader;
    if (get_u32(image) != FW_HEADER_PREAMBLE)
        return FwImageCheck::BadPreamble;
    return FwImageCheck::Ok;
}

QByteArray build_fw_message(uint8_t command, const uint8_t* payload, size_t len) {
    // Rejects before allocating: a payload over 260 bytes, or a non-empty payload with a null
    // pointer, yields an empty array, which send_fw_message reads as failure.
    if (len > static_cast<size_t>(FW_DATA_BLOCK_MAX) || (len > 0 && !payload))
        return {};
    // Example: the 31-byte header payload gives total 40, so the CRC covers bytes 0..37 and is
    // written at 38..39.
    const int total = static_cast<int>(len) + FW_MESSAGE_OVERHEAD;
    QByteArray msg(total, '\0');
    auto* p = reinterpret_cast<uint8_t*>(msg.data());
    put_u32(p, FW_MESSAGE_MAGIC);
    put_u16(p + 4, static_cast<uint16_t>(total));
    p[6] = command;
    if (len > 0)
        std::memcpy(p + 7, payload, len);
    put_u16(p + total - 2, crc16_ccitt_false(p, static_cast<size_t>(total - 2)));
    return msg;
}

void t_fw_block_message::set_block(const uint8_t* image, uint32_t image_size, uint32_t offset) {
    uint8_t* p = bytes_.data();
    // Layout: magic 0..3, message size 4..5, command 6, image bytes 16 and 17 at 7..8, offset
    // 9..12, image size 13..16, data 17..272, a zero at 273, and the CRC at 274..275 over
    // everything before it.
    put_u32(p, FW_MESSAGE_MAGIC);
    put_u16(p + 4, FW_BLOCK_MESSAGE_SIZE);
    p[6] = FW_BLOCK_COMMAND;
    p[7] = image_size > 16 ? image[16] : 0;
    p[8] = image_size > 17 ? image[17] : 0;
    put_u32(p + 9, offset);
    put_u32(p + 13, image_size);
    if (offset < image_size) {
        // Example: a 600-byte image at offset 512 copies 88 bytes into 17..104, while 105..272
        // keep the previous block's bytes.
        const uint32_t n = std::min<uint32_t>(FW_BLOCK_DATA_SIZE, image_size - offset);
        std::memcpy(p + 17, image + offset, n);
    }
    p[273] = 0;
    put_u16(p + 274, crc16_ccitt_false(p, 274));
}

Packet build_fw_chunk_packet(const uint8_t* chunk, uint8_t len) {
    t_bus_request req;
    req.packet_type = PKT_RS485_TX;
    req.mode = 2;
    req.reply_wait = 0;
    req.len = std::min<uint8_t>(len, BUS_DATA_MAX);
    req.data = chunk;
    return build_bus_request(req);
}

FwSegment build_fw_segment(uint32_t offset, const uint8_t* data, size_t len) {
    FwSegment s{};
    put_u32(s.data(), offset);
    if (data && len > 0)
        std::memcpy(s.data() + 6, data, std::min<size_t>(len, FW_SEGMENT_DATA_SIZE));
    // The CRC is computed after the copy, so it covers the zero padding too; the end segment,
    // built with null data, carries the CRC of 240 zeros.
    put_u16(s.data() + 4, crc16_ccitt_false(s.data() + 6, FW_SEGMENT_DATA_SIZE));
    return s;
}

HidReport build_fw_segment_report(const FwSegment& segment, int part) {
    HidReport r{};
    r[0] = HID_REPORT_FW_SEGMENT;
    r[1] = static_cast<uint8_t>(part);
    const int from = part * FW_SEGMENT_PART_SIZE;
    // Part 3 starts at byte 186 and copies 60 bytes; a part outside 0..3 yields a report with only
    // the id and the part number.
    if (part >= 0 && from < FW_SEGMENT_SIZE) {
        const int n = std::min(FW_SEGMENT_PART_SIZE, FW_SEGMENT_SIZE - from);
        std::memcpy(r.data() + 2, segment.data() + from, static_cast<size_t>(n));
    }
    return r;
}
} // namespace zm
