#pragma once
// Building meter replies in the tests: a CRC of the tests' own, so that no expected byte comes from the
// code under test.
#include <QByteArray>
#include <QVector>
#include <cstdint>

namespace dfmtest {
inline uint16_t crc16_modbus(const QByteArray& b) {
    uint16_t c = 0xFFFF;
    for (char ch : b) {
        c ^= static_cast<uint8_t>(ch);
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    }
    return c;
}

inline QByteArray with_crc(QByteArray b) {
    const uint16_t c = crc16_modbus(b);
    b.append(static_cast<char>(c & 0xFF));
    b.append(static_cast<char>(c >> 8));
    return b;
}

// A function 4 reply from unit 255 carrying `regs` (big-endian), its byte count `byte_count` (-1: the
// true one).
inline QByteArray read_reply(const QVector<uint16_t>& regs, int byte_count = -1) {
    QByteArray b;
    b.append(static_cast<char>(0xFF));
    b.append(static_cast<char>(0x04));
    b.append(static_cast<char>(byte_count < 0 ? regs.size() * 2 : byte_count));
    for (uint16_t r : regs) {
        b.append(static_cast<char>(r >> 8));
        b.append(static_cast<char>(r & 0xFF));
    }
    return with_crc(b);
}

// A firmware image: preamble 56 78 CE FA, then byte i = i * 7 + 3, so every byte tells where it came from.
inline char image_byte(int i) {
    return static_cast<char>((i * 7 + 3) & 0xFF);
}
inline QByteArray fw_image(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = image_byte(i);
    const char pre[4] = {0x56, 0x78, static_cast<char>(0xCE), static_cast<char>(0xFA)};
    for (int i = 0; i < 4 && i < size; ++i)
        b[i] = pre[i];
    return b;
}
} // namespace dfmtest
