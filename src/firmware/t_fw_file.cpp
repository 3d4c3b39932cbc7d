/*
 * Loads the firmware file a user picked into memory and returns translated text for the first
 * reason it cannot be used, or empty text with the bytes stored in image.
 */
#include "firmware/t_fw_file.h"

#include "firmware/fwprotocol.h"

#include <QFile>

QString t_fw_file::problem(const QString& path, QByteArray* image) {
    // Cleared first, so every failure leaves image empty.
    image->clear();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return tr("Файл прошивки отсутствует.");
    const auto too_large = [](qint64 size) {
        return tr("Файл прошивки слишком большой: %1 байт, допустимо не более %2 байт.")
            .arg(size)
            .arg(MAX_SIZE);
    };
    if (f.size() > MAX_SIZE)
        return too_large(f.size());
    // Reading one byte past the limit catches a file that holds more than its reported size.
    QByteArray data = f.read(MAX_SIZE + 1);
    if (f.error() != QFileDevice::NoError)
        return tr("Не удалось прочитать файл прошивки.");
    if (data.size() > MAX_SIZE) // a file that grew (or a device file that reports no size)
        return too_large(data.size());
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    switch (zm::check_fw_image(p, static_cast<size_t>(data.size()))) {
    case zm::FwImageCheck::Empty:
        return tr("Файл прошивки пуст.");
    case zm::FwImageCheck::ShorterThanHeader:
        return tr("Файл прошивки слишком короткий: %1 байт, меньше заголовка (%2 байт).")
            .arg(data.size())
            .arg(zm::FW_IMAGE_HEADER_SIZE);
    case zm::FwImageCheck::Ok:
    // A wrong preamble still hands back the image; the sender decides on it.
    case zm::FwImageCheck::BadPreamble:
        break;
    }
    *image = data;
    return {};
}
