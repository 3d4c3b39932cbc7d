#pragma once
// Firmware images and the framed messages that carry them to a bus device (through the adapter's RS485
// chunk packets) or to the adapter's own firmware receiver (HID reports 8 and 7). Pure byte builders:
// every offset, length and CRC the receivers check is fixed here once.
#include "link/adapterpacket.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zm {
// --- firmware image ---
constexpr uint32_t FW_HEADER_PREAMBLE = 0xFACE7856;
constexpr int FW_IMAGE_HEADER_SIZE = 31;

enum class FwImageCheck { Ok, Empty, ShorterThanHeader, BadPreamble };
// A sendable image is at least its header long and starts with the preamble.
FwImageCheck check_fw_image(const uint8_t* image, size_t size);

// --- t_fw_message: header and data messages ---
constexpr uint32_t FW_MESSAGE_MAGIC = 0xFDAD983B;
constexpr uint8_t FW_CMD_HEADER = 0x90;
constexpr uint8_t FW_CMD_DATA = 0x91;
constexpr int FW_MESSAGE_OVERHEAD = 9; // magic, length, command, CRC
constexpr int FW_DATA_BLOCK_MAX = 260;
constexpr int FW_MESSAGE_MAX = FW_DATA_BLOCK_MAX + FW_MESSAGE_OVERHEAD;

// magic, length (payload + 9), command, payload, CRC-16/CCITT-FALSE over everything before it.
// A payload longer than a data block cannot be framed: the result is empty.
QByteArray build_fw_message(uint8_t command, const uint8_t* payload, size_t len);

// --- t_fw_block_message: fixed-size block messages ---
constexpr int FW_BLOCK_DATA_SIZE = 256;
constexpr int FW_BLOCK_MESSAGE_SIZE = 276;
constexpr uint8_t FW_BLOCK_COMMAND = 1;

// One object serves a whole transfer: the data area is cleared only when the object is made, so after a
// short last block the rest of the area still holds bytes of the block before. The device computes its
// CRC over all 276 bytes it receives, so that stale tail is part of the message and must stay.
class t_fw_block_message {
  public:
    t_fw_block_message() { bytes_.fill(0); }
    // Fills in the block of `image` that starts at `offset` (at most 256 bytes of it) and the CRC. Image
    // bytes 16 and 17 are copied into the message; an offset at or past the end copies no data.
    void set_block(const uint8_t* image, uint32_t image_size, uint32_t offset);
    const std::array<uint8_t, FW_BLOCK_MESSAGE_SIZE>& bytes() const { return bytes_; }

  private:
    std::array<uint8_t, FW_BLOCK_MESSAGE_SIZE> bytes_;
};

// --- way 1 transport: a message in chunk packets ---
// The adapter bus request that carries one chunk (mode 2, no reply wait); len is at most 58.
Packet build_fw_chunk_packet(const uint8_t* chunk, uint8_t len);

// --- t_fw_segment: the adapter's own firmware, HID reports 8 / 7 ---
constexpr int FW_SEGMENT_DATA_SIZE = 240;
constexpr int FW_SEGMENT_SIZE = 246;
constexpr uint32_t FW_END_SEGMENT_OFFSET = 0xFFFFFFFF;
constexpr int FW_SEGMENT_PARTS = 4;
constexpr int FW_SEGMENT_PART_SIZE = 62;

using FwSegment = std::array<uint8_t, FW_SEGMENT_SIZE>;
using HidReport = std::array<uint8_t, HID_REPORT_SIZE>;

// offset, CRC over the 240 data bytes, data zero-padded to 240 bytes (all zeros when data is null).
// More than 240 bytes of data are cut to 240.
FwSegment build_fw_segment(uint32_t offset, const uint8_t* data, size_t len);
// Report `part` (0..3) of a segment: id 8, part number, the next 62 segment bytes (the last part carries
// the final 60 and two zero bytes).
HidReport build_fw_segment_report(const FwSegment& segment, int part);
} // namespace zm
