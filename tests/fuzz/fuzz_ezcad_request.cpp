// What EzCad sends over TCP, one received chunk at a time, and the answers a selected row gives. Also the
// device name a tracker row carries (radio-supplied), which becomes a lookup URL: only its number may
// reach the URL, on the configured server and path.
#include "fuzz_support.h"
#include "laser/ezcadbridge.h"

#include <QUrlQuery>

using namespace zm;

namespace {
const QByteArray kMac = QByteArray::fromHex("112233445566");
const QString kServer = QStringLiteral("http://lookup.invalid:8080/base/");

void check_requests(const QByteArray& chunk) {
    bool too_long = false;
    const QStringList requests = ezcad_requests(chunk, &too_long);
    FUZZ_CHECK(too_long == (chunk.size() > EZCAD_REQUEST_MAX));
    FUZZ_CHECK(!too_long || requests.isEmpty());
    int sn = 7;
    for (const QString& r : requests) {
        FUZZ_CHECK(!r.isEmpty() && r == r.trimmed());
        FUZZ_CHECK(!r.contains(QLatin1Char('\r')) && !r.contains(QLatin1Char('\n')) && !r.contains(QChar(0)));
        const int before = sn;
        const QString answer = ezcad_sensor_answer(r, kMac, &sn, QStringLiteral("03.25"));
        FUZZ_CHECK(sn == before + (r == QLatin1String("TCP:SN") ? 1 : 0));
        if (r == QLatin1String("TCP:MAC"))
            FUZZ_CHECK(answer == QLatin1String("66:55:44:33:22:11"));
        else if (r == QLatin1String("TCP:SN"))
            FUZZ_CHECK(answer == QString::number(before));
        else if (r == QLatin1String("TCP:DATE"))
            FUZZ_CHECK(answer == QLatin1String("03.25"));
        else
            FUZZ_CHECK(answer.isEmpty());
    }
}

void check_device_name(const QString& name) {
    (void)laser_row_kind(name);
    quint32 number = 0;
    QString bad;
    if (!tracker_number_of(name, &number, &bad))
        return;
    const QUrl url = tracker_lookup_url(kServer, number);
    FUZZ_CHECK(url.isValid() && url.host() == QLatin1String("lookup.invalid") && url.port() == 8080);
    FUZZ_CHECK(url.path() == QLatin1String("/base/cgi-bin/ve.vedev.edor.evur/laser.pl"));
    FUZZ_CHECK(url.query() == QStringLiteral("tracker_id=%1").arg(number));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const QByteArray chunk(reinterpret_cast<const char*>(data), static_cast<int>(size));
    check_requests(chunk);
    check_device_name(QString::fromUtf8(chunk));
    // The MAC a sensor row engraves: any number of raw bytes, two hex digits each.
    const QString mac = ezcad_mac_text(chunk.left(8));
    FUZZ_CHECK(mac.size() == (chunk.left(8).isEmpty() ? 0 : 3 * chunk.left(8).size() - 1));
    return 0;
}
