#include "adapter/zmcandevice.h"
#include "common/clock.h"
#include "devices/zmdeviceholder.h"
#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace zmtest;
using namespace zmsim;

namespace {
// The test frame as the adapter must receive it: report 9, type 7, count 1, parameter 4, one frame.
const QByteArray kTestReport =
    QByteArray::fromHex("0907010421436517081122334455667788") + QByteArray(64 - 17, '\0');

struct CanRig {
    SimControl sim;
    tcHIDExchanger ex{sim.port()};
    ZMDeviceHolder holder;
    ZMCANDevice* form = new ZMCANDevice;

    CanRig() {
        ex.Connect();
        form->set_exchanger(&ex);
        form->on_hid_connect();
        holder.set_device(form);
    }
    QStringList lines() {
        QStringList out;
        auto* list = form->findChild<QListWidget*>("lv_can_data");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    QList<QByteArray> written() {
        QList<QByteArray> out;
        for (const Report& r : sim.written())
            out << QByteArray(reinterpret_cast<const char*>(r.data()), int(r.size()));
        return out;
    }
    // A CAN receive packet with the given count byte and frames (id, len, then the data bytes).
    void receive(int count, const QList<QByteArray>& frames) {
        QByteArray p(63, '\0');
        p[0] = 3;
        p[1] = static_cast<char>(count);
        p[2] = static_cast<char>(0xEE); // not read
        int at = 3;
        for (const QByteArray& f : frames) {
            p.replace(at, f.size(), f);
            at += 13;
        }
        p.truncate(63);
        holder.dispatch_packet(reinterpret_cast<uint8_t*>(p.data()));
    }
};

// One 13-byte frame: identifier little-endian, length, eight data bytes.
QByteArray frame(quint32 id, int len, const QByteArray& data) {
    QByteArray f;
    for (int i = 0; i < 4; ++i)
        f.append(static_cast<char>(id >> (8 * i)));
    f.append(static_cast<char>(len));
    f.append(data.leftJustified(8, '\0', true));
    return f;
}
} // namespace

class CanDeviceTest : public QObject {
    Q_OBJECT
  private slots:
    void button_sends_the_test_frame() {
        CanRig rig;
        LogCapture log;
        rig.form->findChild<QPushButton*>("pushButton")->click();
        QCOMPARE(rig.written(), QList<QByteArray>{kTestReport});
        QVERIFY(log.lines().contains("Test CAN data sent OK"));
        QVERIFY(rig.lines().isEmpty());
    }

    void send_without_link_is_logged() {
        CanRig rig;
        rig.form->on_hid_disconnect();
        LogCapture log;
        QVERIFY(!rig.form->send_test_frame());
        QVERIFY(rig.written().isEmpty());
        QVERIFY(log.lines().contains("Test CAN data send error"));
    }

    void received_frames_listed_newest_first_and_answered() {
        CanRig rig;
        rig.receive(3, {frame(0x123, 2, QByteArray::fromHex("aabb")),
                        frame(0x17654321, 8, QByteArray::fromHex("1122334455667788")),
                        frame(0x1FFFFFFF, 15, QByteArray::fromHex("0102030405060708"))});
        QCOMPARE(rig.lines(),
                 (QStringList{"1FFFFFFF: 15: 01:02:03:04:05:06:07:08", "17654321: 8: 11:22:33:44:55:66:77:88",
                              "00000123: 2: AA:BB:00:00:00:00:00:00"}));
        // The test frame itself is shown but not answered: two testers would answer each other for ever.
        QCOMPARE(rig.written(), (QList<QByteArray>{kTestReport, kTestReport}));
        rig.receive(1, {frame(0xA, 0, {})});
        QCOMPARE(rig.lines().first(), QString("0000000A: 0: 00:00:00:00:00:00:00:00"));
    }

    void count_beyond_the_packet_is_clipped_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("four") << 4 << 4;
        QTest::newRow("five") << 5 << 4;
        QTest::newRow("200") << 200 << 4;
        QTest::newRow("255") << 255 << 4;
    }
    void count_beyond_the_packet_is_clipped() {
        QFETCH(int, count);
        QFETCH(int, shown);
        CanRig rig;
        LogCapture log;
        // Four frames fill bytes 3..54; whatever follows is not a frame.
        QByteArray tail(8, static_cast<char>(0x99));
        rig.receive(count, {frame(1, 1, "\x01"), frame(2, 2, "\x02"), frame(3, 3, "\x03"),
                            frame(4, 4, "\x04"), tail});
        QCOMPARE(rig.lines().size(), shown);
        QCOMPARE(rig.written().size(), shown);
        if (shown == 4)
            QCOMPARE(rig.lines().first(), QString("00000004: 4: 04:00:00:00:00:00:00:00"));
        QCOMPARE(log.contains("clamped to 4"), count > 4);
    }

    // A bus that never stops: the list keeps its newest 1,000 lines and says once that it drops the
    // rest; answers are held to 20 a second, the others counted on the form.
    void busy_bus_is_bounded() {
        zm::testing::use_manual_clock();
        CanRig rig;
        LogCapture log;
        int id = 0;
        auto four = [&] {
            QList<QByteArray> frames;
            for (int i = 0; i < 4; ++i, ++id)
                frames << frame(quint32(id), 1, {});
            rig.receive(4, frames);
        };
        for (int n = 0; n < 10000 / 4; ++n)
            four();
        const QStringList lines = rig.lines();
        QCOMPARE(lines.size(), 1000);
        QCOMPARE(lines.first(), QString("0000270F: 1: 00:00:00:00:00:00:00:00")); // frame 9,999
        QCOMPARE(lines.last(), QString("00002328: 1: 00:00:00:00:00:00:00:00"));  // frame 9,000
        QCOMPARE(log.count("CAN frame list holds its 1000 newest lines; older lines are dropped"), 1);
        QCOMPARE(rig.written().size(), 20);
        auto* unanswered = rig.form->findChild<QLabel*>("lbl_unanswered");
        QCOMPARE(unanswered->text(), QString("Кадров без ответа: 9980"));
        QCOMPARE(log.count("CAN frames beyond 20 a second are not answered"), 1);
        // A second later the form answers again; the button is never held back.
        zm::testing::advance_clock(1000);
        four();
        QCOMPARE(rig.written().size(), 24);
        rig.form->findChild<QPushButton*>("pushButton")->click();
        QCOMPARE(rig.written().size(), 25);
        zm::testing::use_real_clock();
    }

    // A record built elsewhere with a count the frames array cannot hold is held to it as well.
    void direct_record_count_is_clipped() {
        CanRig rig;
        LogCapture log;
        zm::t_device_can_data rec;
        rec.count = 200;
        rig.form->on_can_data_received(&rec);
        QCOMPARE(rig.lines().size(), 4);
        QVERIFY(log.contains("clamped to 4"));
    }
};
ZM_TEST(CanDeviceTest)
#include "test_candevice.moc"
