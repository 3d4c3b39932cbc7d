// Memory of a tool left running near a busy bus and a crowded radio: the process's resident set size
// before and after 10,000 CAN frames into the CAN test form, and before and after 5,000 BLE devices
// heard from random addresses in the BLE devices form (fuel sensors, so their CSV logs are written too).
// The forms are shown offscreen, the real debug log and the logs go to a temporary directory, and the
// event loop runs between batches so that the lists repaint as they would on screen.
// Prints "figure=value" lines; sizes in KiB.
#include "adapter/zmcandevice.h"
#include "benchsupport.h"
#include "ble/zmbledevice.h"
#include "common/applog.h"
#include "link/adapterpacket.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Resident set size in KiB, from /proc/self/statm (second field, in pages).
long rss_kib() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

void figure(const char* name, long value) {
    std::printf("%s=%ld\n", name, value);
    std::fflush(stdout);
}

// A CAN frame as the bus carries it: a changing id and eight data bytes.
zm::t_device_can_data can_batch(long first) {
    zm::t_device_can_data d;
    d.count = zm::CAN_FRAMES_MAX;
    d.claimed = d.count;
    for (int k = 0; k < d.count; ++k) {
        zm::t_can_frame& f = d.frames[k];
        const long n = first + k;
        f.id = 0x100 + static_cast<uint32_t>(n % 0x700);
        f.len = 8;
        for (int b = 0; b < 8; ++b)
            f.data[b] = static_cast<uint8_t>(n >> (b % 4 * 8));
    }
    return d;
}

// A fuel sensor report from a random address.
zm::t_ble_cfg_data_struct ble_report(QRandomGenerator& rnd, long n) {
    uint8_t p[zm::PACKET_SIZE] = {};
    p[0] = zm::PKT_BLE_RX;
    p[1] = 1;
    uint8_t* b = p + 2;
    const quint32 r = rnd.generate();
    std::memcpy(b, &r, 4);
    b[4] = static_cast<uint8_t>(n);
    b[5] = static_cast<uint8_t>(n >> 8);
    b[6] = static_cast<uint8_t>(-40 - static_cast<int>(r % 60));
    std::memcpy(b + 7, "ZMD_FUEL", 8);
    b[30] = static_cast<uint8_t>(n);
    b[31] = static_cast<uint8_t>(n >> 8);
    b[34] = 0x66;
    b[35] = 0x08;
    b[36] = 87;
    b[59] = 1;
    return zm::decode_ble_cfg(p);
}
} // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv);
    QApplication& app = run.app;
    figure("rss_start_kib", rss_kib());

    {
        constexpr long kFrames = 10000;
        ZMCANDevice can;
        can.show();
        bench::run_for(100);
        figure("can_rss_before_kib", rss_kib());
        for (long n = 0; n < kFrames; n += zm::CAN_FRAMES_MAX) {
            zm::t_device_can_data d = can_batch(n);
            can.on_can_data_received(&d);
            if (n % 400 == 0)
                app.processEvents();
        }
        bench::run_for(100);
        figure("can_frames", kFrames);
        figure("can_lines", can.findChild<QListWidget*>(QStringLiteral("lv_can_data"))->count());
        figure("can_rss_after_kib", rss_kib());
    }

    {
        constexpr long kAddresses = 5000;
        ZMBLEDevice ble;
        ble.show();
        bench::run_for(100);
        figure("ble_rss_before_kib", rss_kib());
        QRandomGenerator rnd(24);
        for (long n = 0; n < kAddresses; ++n) {
            zm::t_ble_cfg_data_struct rec = ble_report(rnd, n);
            ble.on_ble_data_received(&rec);
            if (n % 100 == 0)
                app.processEvents();
        }
        bench::run_for(100);
        figure("ble_addresses", kAddresses);
        figure("ble_rows", ble.device_list()->rowCount());
        figure("ble_lines", ble.findChild<QListWidget*>(QStringLiteral("lv_ble_data"))->count());
        figure("ble_csv_files", QDir(QStringLiteral("ble-logs")).entryList(QDir::Files).size());
        figure("ble_rss_after_kib", rss_kib());
    }
    qInstallMessageHandler(nullptr);
    return 0;
}
