/*
 * Sends firmware to a bus device through a caller-given packet sender, pacing every step with
 * blocking waits. Each image is first checked by image_sendable, which fills in the result's
 * reason and log text. send_fw_image then sends a header message and data messages of up to 260
 * bytes, while send_fw_image_blocks sends 276-byte block messages from offset 0; both cut every
 * message into chunk packets through send_fw_chunks. A refused packet stops the transfer and
 * records the offset of the block that failed, and fw_send_error_text turns a result's reason into
 * translated text.
 */
#include "firmware/fwsender.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "firmware/fwprotocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

namespace zm {
namespace {
const uint8_t* bytes_of(const QByteArray& a) {
    return reinterpret_cast<const uint8_t*>(a.constData());
}

void fail_at(FwSendResult* res, uint32_t offset) {
    res->reason = FwSendError::SendFailed;
    res->offset = offset;
    res->error = QStringLiteral("Error send fw data at offset: %1").arg(offset);
    qCDebug(lcLink).noquote() << res->error;
}

// Senders refuse what they cannot send whole: a file too short for its header would otherwise be read
// past its end.
bool image_sendable(const QByteArray& image, FwSendResult* res) {
    // The size is recorded whatever the outcome, so the short-image text can quote it.
    res->image_size = image.size();
    switch (check_fw_image(bytes_of(image), static_cast<size_t>(image.size()))) {
    case FwImageCheck::Ok:
        qCDebug(lcLink) << "Preamble OK";
        return true;
    case FwImageCheck::Empty:
        res->reason = FwSendError::EmptyImage;
        res->error = QStringLiteral("Firmware image is empty");
        break;
    case FwImageCheck::ShorterThanHeader:
        res->reason = FwSendError::ShortImage;
        res->error = QStringLiteral("Firmware image shorter than its header: %1 bytes").arg(image.size());
        break;
    case FwImageCheck::BadPreamble:
        res->reason = FwSendError::BadPreamble;
        res->error = QStringLiteral("HID_HEADER_PREAMBLE_ERROR");
        break;
    }
    qCDebug(lcLink).noquote() << res->error;
    return false;
}
} // namespace

bool send_fw_chunks(const FwPacketSender& send, const uint8_t* message, size_t len) {
    qCDebug(lcLink).noquote() << "Sending fw_data block. Len: " + QString::number(len);
    size_t sent = 0;
    while (sent < len) {
        // Example: a 269-byte message (260 payload plus 9) goes out as chunks of 58, 58, 58, 58
        // and 37 bytes; a zero length sends nothing and returns true.
        const auto n = static_cast<uint8_t>(std::min<size_t>(len - sent, BUS_DATA_MAX));
        qCDebug(lcLink).noquote() << "Sending chunk. Len: " + QString::number(n);
        Packet p = build_fw_chunk_packet(message + sent, n);
        // An empty sender counts as a refusal, so the first chunk fails instead of calling
        // nothing.
        if (!send || !send(p.data(), PACKET_SIZE)) {
            qCDebug(lcLink).noquote()
                << "fw chunk not accepted by the transport at message byte " + QString::number(sent);
            return false;
        }
        // The pause also follows the last chunk, so a five-chunk message takes at least 175 ms.
        delay_ms(FW_CHUNK_PAUSE_MS);
        sent += n;
    }
    return true;
}

bool send_fw_message(const FwPacketSender& send, uint8_t command, const uint8_t* payload, size_t len) {
    const QByteArray msg = build_fw_message(command, payload, len);
    // An empty frame means the payload could not be framed, so nothing is sent.
    if (msg.isEmpty())
        return false;
    return send_fw_chunks(send, bytes_of(msg), static_cast<size_t>(msg.size()));
}

FwSendResult send_fw_image(const FwPacketSender& send, const QByteArray& image, const FwProgress& progress) {
    FwSendResult res;
    if (!image_sendable(image, &res))
        return res;
    const uint8_t* img = bytes_of(image);
    const auto size = static_cast<uint32_t>(image.size());
    // The header is the image's first bytes, so a header that did not go out is reported at offset 0.
    if (!send_fw_message(send, FW_CMD_HEADER, img, FW_IMAGE_HEADER_SIZE)) {
        fail_at(&res, 0);
        return res;
    }
    delay_ms(FW_MESSAGE_PAUSE_MS);

    bool first = true;
    // Example: a 600-byte image sends data messages at offsets 31, 291 and 551, of 260, 260 and 49
    // bytes.
    for (uint32_t offset = FW_IMAGE_HEADER_SIZE; offset < size;) {
        const uint32_t block = std::min<uint32_t>(FW_DATA_BLOCK_MAX, size - offset);
        if (!send_fw_message(send, FW_CMD_DATA, img + offset, block)) {
            fail_at(&res, offset);
            return res;
        }
        delay_ms(FW_MESSAGE_PAUSE_MS);
        // Progress receives the offset where the block started, not the bytes sent so far, so it
        // never reports the full size.
        if (progress)
            progress(size, offset);
        if (first) {
            qCDebug(lcLink) << "Wait flash erase...";
            delay_ms(FW_ERASE_PAUSE_MS);
            first = false;
        }
        offset += block;
    }
    res.ok = true;
    return res;
}

FwSendResult send_fw_image_blocks(const FwPacketSender& send, const QByteArray& image,
                                  const FwProgress& progress) {
    FwSendResult res;
    if (!image_sendable(image, &res))
        return res;
    const uint8_t* img = bytes_of(image);
    const auto size = static_cast<uint32_t>(image.size());
    t_fw_block_message msg; // one for the whole transfer: see its stale tail
    // The loop body runs at least once, because image_sendable has already guaranteed at least 31
    // bytes.
    for (uint32_t offset = 0;;) {
        const uint32_t block = std::min<uint32_t>(FW_BLOCK_DATA_SIZE, size - offset);
        msg.set_block(img, size, offset);
        if (!send_fw_chunks(send, msg.bytes().data(), msg.bytes().size())) {
            fail_at(&res, offset);
            return res;
        }
        delay_ms(FW_MESSAGE_PAUSE_MS);
        if (progress)
            progress(size, offset);
        // Offset 256 is the second block; an image of 256 bytes or less has only one block and
        // gets no erase pause.
        if (offset == FW_BLOCK_DATA_SIZE) {
            qCDebug(lcLink) << "Wait flash erase...";
            delay_ms(FW_ERASE_PAUSE_MS);
        }
        // Example: a 600-byte image sends blocks at 0, 256 and 512; the last one carries 88 bytes
        // and ends the loop.
        if (offset + block >= size)
            break;
        offset += block;
    }
    res.ok = true;
    return res;
}

FwSendResult check_fw_sendable(const QByteArray& image) {
    FwSendResult res;
    // image_sendable runs before ok is assigned, so the reason and text it wrote stay in the
    // result.
    res.ok = image_sendable(image, &res);
    return res;
}

QString fw_send_error_text(const FwSendResult& res) {
    switch (res.reason) {
    case FwSendError::None:
        return {};
    case FwSendError::EmptyImage:
        return QCoreApplication::translate("zm::FwSender", "Файл прошивки пуст.");
    case FwSendError::ShortImage:
        return QCoreApplication::translate(
                   "zm::FwSender", "Файл прошивки слишком короткий: %1 байт, меньше заголовка (%2 байт).")
            .arg(res.image_size)
            .arg(FW_IMAGE_HEADER_SIZE);
    case FwSendError::BadPreamble:
        return QCoreApplication::translate("zm::FwSender",
                                           "Файл не является образом прошивки (неверная сигнатура).");
    case FwSendError::SendFailed:
        return QCoreApplication::translate("zm::FwSender",
                                           "Связь прервалась при передаче данных (смещение %1).")
            .arg(res.offset);
    }
    // Reached only for a reason value outside the enumerators.
    return {};
}
} // namespace zm
