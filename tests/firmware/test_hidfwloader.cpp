/*
 * Runs t_hid_fw_loader against a simulated HID adapter. FwReceiver hooks the adapter's writes and
 * rebuilds 64-byte reports with id 8 into segments. After the fourth report of each segment it
 * pushes the next scripted group of answer reports, so each test queues its replies before calling
 * load. A delay hook records every sleep the loader asks for, and LogCapture keeps the lines it
 * logs. The tests check segment offsets and contents, resends and the abort limit, wait timeouts,
 * the final confirmation and how long a log line may be.
 */
#include "firmware/t_hid_fw_loader.h"
#include "fwtestutil.h"
#include "link/adapterpacket.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>
#include <deque>
#include <memory>

using namespace zmtest;
using namespace zmsim;

Q_DECLARE_METATYPE(std::vector<zmsim::Report>)

namespace {
// Builds a 64-byte report with id 7 in byte 0 and the status in byte 1. In these tests status 0
// answers one segment and status 1 confirms the whole image.
Report reply(uint8_t status) {
    Report r(64, 0);
    r[0] = 7;
    r[1] = status;
    return r;
}
// Builds a report with id 5 that carries at most 62 characters from byte 1 and leaves the last
// byte zero; the loader logs its text after "DBG: ".
Report debug_text(const char* text) {
    Report r(64, 0);
    r[0] = 5;
    for (int i = 0; text[i] && i < 62; ++i)
        r[size_t(i) + 1] = uint8_t(text[i]);
    return r;
}
} // namespace

// The adapter's firmware receiver: after the fourth report of each segment it answers with the next
// scripted group of reports (an empty group: it stays silent).
class FwReceiver {
  public:
    SimControl sim;
    std::unique_ptr<zm::HidPort> port = sim.port();
    // Each entry is the group pushed after one segment's fourth report, taken in queue order.
    std::deque<std::vector<Report>> script;
    std::vector<QByteArray> segments; // as reassembled from the reports
    // Milliseconds passed to the delay hook, as strings, in call order.
    QStringList waits;

    FwReceiver() {
        port->open(0x0483, 0x5711);
        sim.set([this](SimAdapterState& s) {
            s.on_write = [this](const Report& r) {
                // Only 64-byte reports with id 8 are segment parts; every other write is ignored.
                if (r.size() != 64 || r[0] != 8)
                    return;
                // Byte 1 is the part index 0..3. Part 0 starts a new segment and every part adds
                // its 62 bytes from byte 2, so a segment rebuilds to 4 × 62 = 248 bytes.
                if (r[1] == 0)
                    segments.emplace_back();
                segments.back() += QByteArray(reinterpret_cast<const char*>(r.data()) + 2, 62);
                // Answers go out only after part 3 and only while groups remain; once the script
                // is used up the loader meets silence.
                if (r[1] != 3 || script.empty())
                    return;
                for (const Report& answer : script.front())
                    sim.push(answer);
                script.pop_front();
            };
        });
        // Sleeps are recorded instead of taken, so the timeout tests run at once.
        zm::testing::set_delay_hook([this](int ms) { waits << QString::number(ms); });
    }
    // The hook captures this receiver, so it is cleared before the receiver goes away.
    ~FwReceiver() { zm::testing::set_delay_hook(nullptr); }

    // Queues `times` copies of `group`; each copy answers one segment.
    void answer(std::vector<Report> group, int times = 1) {
        for (int i = 0; i < times; ++i)
            script.push_back(group);
    }
    // The offset field of each segment sent, in order.
    QList<quint32> offsets() const {
        QList<quint32> out;
        for (const QByteArray& s : segments)
            out << zm::get_u32(reinterpret_cast<const uint8_t*>(s.constData()));
        return out;
    }
};

class HidFwLoaderTest : public QObject {
    Q_OBJECT
  private slots:
    // 240 image bytes fill a segment, so 241 bytes go as segments at offsets 0 and 240, followed
    // by an end segment whose offset is 0xFFFFFFFF.
    void loads_241_bytes_in_two_segments_and_end() {
        LogCapture log;
        FwReceiver rx;
        rx.answer({reply(0)}, 2);
        rx.answer({reply(0), reply(1)}); // the end segment accepted, then the whole image confirmed
        int maximum = 0, value = 0;
        t_hid_fw_loader loader(rx.port.get(), [&](uint32_t total, uint32_t done) {
            maximum = int(total);
            value = int(done);
        });
        const QByteArray img = fwtest::image(241);
        QCOMPARE(loader.load(reinterpret_cast<const uint8_t*>(img.constData()), 241), 0);

        QCOMPARE(rx.offsets(), QList<quint32>({0, 240, 0xFFFFFFFF}));
        for (const QByteArray& s : rx.segments) {
            QCOMPARE(s.size(), 248); // four parts of 62: 246 segment bytes and two padding bytes
            QCOMPARE(s.right(2), QByteArray(2, '\0'));
        }
        // Bytes 4–5 hold a two-byte field compared with a literal, and the image data starts at
        // byte 6.
        QCOMPARE(rx.segments[0].mid(4, 2), QByteArray::fromHex("cb10"));
        QCOMPARE(rx.segments[0].mid(6, 240), img.left(240));
        // The second segment carries the one remaining image byte (index 240) right after its
        // two-byte field and pads the rest with zeros.
        QCOMPARE(rx.segments[1].mid(4, 3), QByteArray::fromHex("473a") + img.mid(240, 1));
        QCOMPARE(rx.segments[1].mid(7, 239), QByteArray(239, '\0'));
        QCOMPARE(rx.segments[2].mid(4, 242), QByteArray::fromHex("7159") + QByteArray(240, '\0'));
        // The whole load sleeps exactly once, for 100 ms.
        QCOMPARE(rx.waits, QStringList({"100"}));
        QCOMPARE(maximum, 241);
        QCOMPARE(value, 241);
        // A progress line follows each accepted data segment, 240 and then 241 of 241, and "All
        // OK" follows the confirmation.
        QCOMPARE(log.lines(), QStringList({"[LOG] Transferring firmware...\n", "[LOG] fw progress: 240/241",
                                           "[LOG] fw progress: 241/241", "[LOG] All OK"}));
        // Every read the loader makes while waiting uses a 50 ms timeout.
        for (int t : rx.sim.s->read_timeouts)
            QCOMPARE(t, 50);
    }

    // While it waits for a segment reply the loader logs an id-5 report as a DBG line, skips a
    // report with id 9 and then takes the reply. Without a progress callback no progress lines are
    // logged.
    void debug_and_foreign_reports_during_a_wait() {
        LogCapture log;
        FwReceiver rx;
        Report packet(64, 0);
        packet[0] = 9;
        rx.answer({debug_text("erasing page 3"), packet, reply(0)});
        rx.answer({reply(0), reply(1)});
        t_hid_fw_loader loader(rx.port.get());
        const QByteArray img = fwtest::image(40);
        QCOMPARE(loader.load(reinterpret_cast<const uint8_t*>(img.constData()), 40), 0);
        QCOMPARE(rx.offsets(), QList<quint32>({0, 0xFFFFFFFF}));
        QVERIFY(log.lines().contains("[LOG] DBG: erasing page 3\n"));
        QVERIFY(!log.contains("fw progress")); // no bar, no progress lines
    }

    // Status 3 makes the loader send the same segment again, byte for byte. The log shows the code
    // in decimal and in hex with retry index 0.
    void rejected_segment_is_sent_again() {
        LogCapture log;
        FwReceiver rx;
        rx.answer({reply(3)});
        rx.answer({reply(0)});
        rx.answer({reply(0), reply(1)});
        t_hid_fw_loader loader(rx.port.get());
        const QByteArray img = fwtest::image(40);
        QCOMPARE(loader.load(reinterpret_cast<const uint8_t*>(img.constData()), 40), 0);
        QCOMPARE(rx.offsets(), QList<quint32>({0, 0, 0xFFFFFFFF}));
        QCOMPARE(rx.segments[0], rx.segments[1]);
        QVERIFY(log.lines().contains("[LOG] Wrong segment reply code: 3, 03. Retry 0\n"));
    }

    // Ten rejections in a row end load with -1 after ten sends of the first segment, with retries
    // numbered 0 to 9. Code 0xA5 is logged as "165, A5".
    void ten_rejections_abort_the_update() {
        LogCapture log;
        FwReceiver rx;
        rx.answer({reply(0xA5)}, 10);
        rx.answer({reply(0)}, 5); // would accept an eleventh attempt: there must be none
        t_hid_fw_loader loader(rx.port.get());
        const QByteArray img = fwtest::image(300);
        QCOMPARE(loader.load(reinterpret_cast<const uint8_t*>(img.constData()), 300), -1);
        QCOMPARE(rx.segments.size(), size_t(10));
        QCOMPARE(rx.offsets(), QList<quint32>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(log.count("Wrong segment reply code: 165, A5. Retry "), 10);
        QVERIFY(log.lines().contains("[LOG] Wrong segment reply code: 165, A5. Retry 9\n"));
        QVERIFY(!log.contains("All OK"));
    }

    // The first segment is accepted, then silence on the second ends load with -1, and the timeout
    // line is the last one logged.
    void missing_segment_reply_aborts_without_exiting() {
        LogCapture log;
        FwReceiver rx;
        rx.answer({reply(0)});
        rx.answer({}); // the second segment meets silence
        t_hid_fw_loader loader(rx.port.get());
        const QByteArray img = fwtest::image(300);
        QCOMPARE(loader.load(reinterpret_cast<const uint8_t*>(img.constData()), 300), -1);
        QCOMPARE(rx.offsets(), QList<quint32>({0, 240}));
        // One read answered the first segment; 12500 / 50 + 1 polls of 50 ms waited for the second.
        QCOMPARE(int(rx.sim.s->read_timeouts.size()), 1 + 251);
        QCOMPARE(log.lines().last(), QString("[LOG] Wait reply timeout\n"));
        QCOMPARE(rx.waits, QStringList({"100"})); // the reads time out by themselves: no extra sleeping
    }

    // Four ways the final wait can end after the end segment was accepted. Only status 1 confirms
    // the image.
    void final_confirmation_data() {
        QTest::addColumn<std::vector<Report>>("final");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << std::vector<Report>{} << -1 << "[LOG] fw_data wait reply timeout";
        QTest::newRow("accepted but not confirmed")
            << std::vector<Report>{reply(0)} << -1 << "[LOG] Wrong fw_data reply code: 0";
        QTest::newRow("wrong code") << std::vector<Report>{reply(2)} << -1
                                    << "[LOG] Wrong fw_data reply code: 2";
        QTest::newRow("confirmed") << std::vector<Report>{reply(1)} << 0 << "[LOG] All OK";
    }
    void final_confirmation() {
        QFETCH(std::vector<Report>, final);
        QFETCH(int, result);
        QFETCH(QString, line);
        LogCapture log;
        FwReceiver rx;
        // 100 bytes need one data segment and the end segment, so two acceptance groups are
        // queued.
        rx.answer({reply(0)}, 2);
        // Sent together with the end segment's acceptance: the final wait reads it next.
        for (const Report& r : final)
            rx.script.back().push_back(r);
        t_hid_fw_loader loader(rx.port.get());
        const QByteArray img = fwtest::image(100);
        QCOMPARE(loader.load(reinterpret_cast<const uint8_t*>(img.constData()), 100), result);
        QCOMPARE(log.lines().last(), line);
        if (final.empty()) // 2500 / 50 + 1 polls after the two answered ones
            QCOMPARE(int(rx.sim.s->read_timeouts.size()), 2 + 51);
    }

    // The port is never used here. A 300-character argument comes out as 127 characters after the
    // "[LOG] " prefix.
    void log_line_is_cut_to_127_characters() {
        LogCapture log;
        t_hid_fw_loader loader(nullptr);
        loader.log("%s", QByteArray(300, 'x').constData());
        QCOMPARE(log.lines(), QStringList({"[LOG] " + QString(127, 'x')}));
    }
};

ZM_TEST(HidFwLoaderTest)
#include "test_hidfwloader.moc"
