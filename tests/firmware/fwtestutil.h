#pragma once
// A firmware image pattern and a recorder of everything a transfer does, in order: chunk packets handed
// to the transport ("c<len>"), waits ("w<ms>") and progress reports ("p<offset>/<size>").
#include "common/clock.h"
#include "firmware/fwsender.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace fwtest {
// Preamble 56 78 CE FA, then byte i = i * 7 + 3: every byte tells where it came from.
inline QByteArray image(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    const char pre[4] = {0x56, 0x78, static_cast<char>(0xCE), static_cast<char>(0xFA)};
    for (int i = 0; i < 4 && i < size; ++i)
        b[i] = pre[i];
    return b;
}

inline QStringList events(const QString& spaced) {
    return spaced.split(' ', Qt::SkipEmptyParts);
}

struct Recorder {
    QStringList events;
    QList<QByteArray> packets; // each 63-byte packet as handed over
    QByteArray stream;         // the chunk payloads joined: the messages as the device reassembles them
    int refuse_from = -1;      // index of the first packet the transport refuses; -1 = accept all

    Recorder() {
        zm::testing::set_delay_hook([this](int ms) { events << "w" + QString::number(ms); });
    }
    ~Recorder() { zm::testing::set_delay_hook(nullptr); }

    zm::FwPacketSender sender() {
        return [this](uint8_t* p, uint8_t len) {
            if (refuse_from >= 0 && packets.size() >= refuse_from) {
                events << "refused";
                return false;
            }
            packets << QByteArray(reinterpret_cast<const char*>(p), len);
            events << "c" + QString::number(p[4]);
            stream += QByteArray(reinterpret_cast<const char*>(p) + 5, p[4]);
            return true;
        };
    }
    zm::FwProgress progress() {
        return [this](uint32_t size, uint32_t offset) {
            events << "p" + QString::number(offset) + "/" + QString::number(size);
        };
    }
};
} // namespace fwtest
