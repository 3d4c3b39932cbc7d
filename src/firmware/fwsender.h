#pragma once
// Firmware transfer to a device on the RS485 bus: messages cut into chunk packets handed to whatever
// transport the caller has (a device form's send_raw, the main window's exchanger). Paced with fixed
// waits on the calling thread; the device acknowledges nothing.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zm {
// Hands one 63-byte adapter packet to the transport; false when the transport refused it.
using FwPacketSender = std::function<bool(uint8_t* packet, uint8_t len)>;
// Called after each block with the image size and the offset of the block just sent.
using FwProgress = std::function<void(uint32_t size, uint32_t offset)>;

enum class FwSendError { None, EmptyImage, ShortImage, BadPreamble, SendFailed };

struct FwSendResult {
    bool ok = false;
    FwSendError reason = FwSendError::None;
    uint32_t offset = 0; // where a send failed
    int image_size = 0;
    QString error; // the log's token for the failure; empty on success. Users read fw_send_error_text().
};

// Checks an image before anything is sent (a device told to enter its loader must get an image it can
// take): ok, or the reason it cannot be sent.
FwSendResult check_fw_sendable(const QByteArray& image);

// The technician's sentence for a failed transfer, translated.
QString fw_send_error_text(const FwSendResult& res);

constexpr int FW_CHUNK_PAUSE_MS = 35;
constexpr int FW_MESSAGE_PAUSE_MS = 200;
constexpr int FW_ERASE_PAUSE_MS = 2000;

// Sends `len` bytes as chunk packets of at most 58 bytes, 35 ms apart. Stops at the first refused
// packet and returns false.
bool send_fw_chunks(const FwPacketSender& send, const uint8_t* message, size_t len);
// Frames one t_fw_message and sends it in chunks.
bool send_fw_message(const FwPacketSender& send, uint8_t command, const uint8_t* payload, size_t len);

// The header message, then the data in messages of up to 260 bytes; the device erases its flash after
// the first data message, hence the long pause there.
FwSendResult send_fw_image(const FwPacketSender& send, const QByteArray& image,
                           const FwProgress& progress = {});
// The whole image, header included, as 276-byte block messages of 256 data bytes; the erase pause
// follows the second block.
FwSendResult send_fw_image_blocks(const FwPacketSender& send, const QByteArray& image,
                                  const FwProgress& progress = {});
} // namespace zm
