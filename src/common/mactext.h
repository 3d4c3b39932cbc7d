#pragma once
// A MAC as people read it: the bytes as received, in reverse order, as hex pairs.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zm {
inline QString mac_text(const QByteArray& raw, const QString& sep, bool upper = true) {
    QStringList parts;
    for (int i = raw.size() - 1; i >= 0; --i)
        parts << QString::asprintf(upper ? "%02X" : "%02x", static_cast<uint8_t>(raw[i]));
    return parts.join(sep);
}
} // namespace zm
