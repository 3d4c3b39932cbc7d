// A firmware file as chosen by the user: the image check, then both transfers of an accepted image,
// caught at the transport. Whatever the file holds, every chunk packet fits its 58 bytes, the messages
// reassembled from the chunks have their magic, length and CRC, and their data is the image, in order.
// A transport that refuses a packet (at a point the fuzzer picks) ends the transfer with the offset of
// the block that did not go out.
#include "common/bytes.h"
#include "common/clock.h"
#include "firmware/fwprotocol.h"
#include "firmware/fwsender.h"
#include "fuzz_support.h"

using namespace zm;

namespace {
struct Transport {
    int refuse_at = -1; // packet number the transport refuses, -1 = none
    int packets = 0;
    QByteArray stream; // chunk data, in order

    FwPacketSender sender() {
        return [this](uint8_t* p, uint8_t len) {
            FUZZ_CHECK(len == PACKET_SIZE);
            FUZZ_CHECK(p[0] == PKT_RS485_TX && p[1] == 2 && get_u16(p + 2) == 0);
            FUZZ_CHECK(p[4] >= 1 && p[4] <= BUS_DATA_MAX);
            for (int i = 5 + p[4]; i < PACKET_SIZE; ++i)
                FUZZ_CHECK(p[i] == 0);
            if (packets++ == refuse_at)
                return false;
            stream.append(reinterpret_cast<const char*>(p + 5), p[4]);
            return true;
        };
    }
};

const uint8_t* u8(const QByteArray& a) {
    return reinterpret_cast<const uint8_t*>(a.constData());
}

// One framed message at `pos` of the stream: magic, total length, command, CRC over all before it.
QByteArray take_message(const QByteArray& s, int* pos, uint8_t* command) {
    FUZZ_CHECK(s.size() - *pos >= FW_MESSAGE_OVERHEAD);
    const uint8_t* m = u8(s) + *pos;
    FUZZ_CHECK(get_u32(m) == FW_MESSAGE_MAGIC);
    const int total = get_u16(m + 4);
    FUZZ_CHECK(total >= FW_MESSAGE_OVERHEAD && total <= FW_MESSAGE_MAX && total <= s.size() - *pos);
    FUZZ_CHECK(get_u16(m + total - 2) == crc16_ccitt_false(m, size_t(total - 2)));
    *command = m[6];
    *pos += total;
    return s.mid(*pos - total + 7, total - FW_MESSAGE_OVERHEAD);
}

void check_messages(const QByteArray& image, int refuse_at) {
    Transport t;
    t.refuse_at = refuse_at;
    const FwSendResult res = send_fw_image(t.sender(), image);
    int pos = 0;
    uint8_t cmd = 0;
    if (res.ok) {
        FUZZ_CHECK(take_message(t.stream, &pos, &cmd) == image.left(FW_IMAGE_HEADER_SIZE) &&
                   cmd == FW_CMD_HEADER);
        QByteArray body;
        while (pos < t.stream.size()) {
            body += take_message(t.stream, &pos, &cmd);
            FUZZ_CHECK(cmd == FW_CMD_DATA);
        }
        FUZZ_CHECK(body == image.mid(FW_IMAGE_HEADER_SIZE));
        return;
    }
    // Refused: every message before the refused one went out whole; the offset names where it starts.
    FUZZ_CHECK(refuse_at >= 0 && res.reason == FwSendError::SendFailed && t.packets == refuse_at + 1);
    const int header_len = FW_IMAGE_HEADER_SIZE + FW_MESSAGE_OVERHEAD;
    if (t.stream.size() < header_len) {
        FUZZ_CHECK(res.offset == 0);
        return;
    }
    take_message(t.stream, &pos, &cmd);
    uint32_t offset = FW_IMAGE_HEADER_SIZE;
    while (t.stream.size() - pos >= FW_MESSAGE_OVERHEAD + 1 &&
           get_u16(u8(t.stream) + pos + 4) <= t.stream.size() - pos)
        offset += uint32_t(take_message(t.stream, &pos, &cmd).size());
    FUZZ_CHECK(res.offset == offset);
}

void check_blocks(const QByteArray& image, int refuse_at) {
    Transport t;
    t.refuse_at = refuse_at;
    const FwSendResult res = send_fw_image_blocks(t.sender(), image);
    const int blocks_sent = t.stream.size() / FW_BLOCK_MESSAGE_SIZE;
    for (int b = 0; b < blocks_sent; ++b) {
        const uint8_t* m = u8(t.stream) + b * FW_BLOCK_MESSAGE_SIZE;
        const uint32_t offset = uint32_t(b) * FW_BLOCK_DATA_SIZE;
        FUZZ_CHECK(get_u32(m) == FW_MESSAGE_MAGIC && get_u16(m + 4) == FW_BLOCK_MESSAGE_SIZE);
        FUZZ_CHECK(m[7] == u8(image)[16] && m[8] == u8(image)[17]);
        FUZZ_CHECK(get_u32(m + 9) == offset && get_u32(m + 13) == uint32_t(image.size()));
        const int n = std::min<int>(FW_BLOCK_DATA_SIZE, image.size() - int(offset));
        FUZZ_CHECK(n > 0 && std::memcmp(m + 17, u8(image) + offset, size_t(n)) == 0);
        FUZZ_CHECK(get_u16(m + 274) == crc16_ccitt_false(m, 274));
    }
    const int blocks = (image.size() + FW_BLOCK_DATA_SIZE - 1) / FW_BLOCK_DATA_SIZE;
    if (res.ok) {
        FUZZ_CHECK(blocks_sent == blocks && t.stream.size() == blocks * FW_BLOCK_MESSAGE_SIZE);
    } else {
        FUZZ_CHECK(refuse_at >= 0 && res.reason == FwSendError::SendFailed);
        FUZZ_CHECK(res.offset == uint32_t(blocks_sent) * FW_BLOCK_DATA_SIZE);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    static const bool no_waits = [] {
        testing::set_delay_hook([](int) {});
        return true;
    }();
    (void)no_waits;

    // The first byte picks the packet the transport refuses; the rest is the file. Two blocks and a bit
    // reach every turn of both transfers (the erase pause after the second block, a short last block, data
    // messages full and short); longer files only repeat.
    fuzz::Input in(data, size);
    const uint8_t refuse = in.byte();
    const std::vector<uint8_t> file = in.take(2 * FW_BLOCK_DATA_SIZE + 100);
    const uint8_t* img = file.empty() ? nullptr : file.data();

    const FwImageCheck check = check_fw_image(img, file.size());
    FUZZ_CHECK((check == FwImageCheck::Empty) == file.empty());
    FUZZ_CHECK((check == FwImageCheck::ShorterThanHeader) ==
               (!file.empty() && file.size() < FW_IMAGE_HEADER_SIZE));
    const bool ok = file.size() >= FW_IMAGE_HEADER_SIZE && get_u32(img) == FW_HEADER_PREAMBLE;
    FUZZ_CHECK((check == FwImageCheck::Ok) == ok);

    const QByteArray image = fuzz::bytes(file);
    const FwSendResult sendable = check_fw_sendable(image);
    FUZZ_CHECK(sendable.ok == ok && (ok || !fw_send_error_text(sendable).isEmpty()));
    if (!ok) {
        // Nothing of a refused image reaches the transport.
        Transport t;
        FUZZ_CHECK(!send_fw_image(t.sender(), image).ok && !send_fw_image_blocks(t.sender(), image).ok);
        FUZZ_CHECK(t.packets == 0);
        return 0;
    }
    const int refuse_at = refuse & 0x80 ? refuse & 0x7F : -1;
    check_messages(image, refuse_at);
    check_blocks(image, refuse_at);
    return 0;
}
