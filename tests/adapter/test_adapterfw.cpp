/*
 * Drives the adapter firmware update through the real main window and config form against a
 * simulated adapter. The simulator's write callback sorts every outgoing report into order,
 * collects firmware reports into segments, and after the last part of each segment pushes the next
 * scripted answers. The delay hook records requested waits instead of sleeping. init and cleanup
 * build and tear this down around each test. update then checks the prompts, the segment offsets,
 * the report order, the log, the progress bar, the single port handle and the reconnection.
 * unusable_file_keeps_the_link checks that a refused file leaves the link untouched.
 */
#include "adapter/zmconfigdevice.h"
#include "app/zmconfigtool.h"
#include "common/clock.h"
#include "devices/zmdeviceholder.h"
#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <deque>
#include <mutex>

using namespace zmtest;
using namespace zmsim;

namespace {
// A 64-byte answer report with a fixed first byte and the given status in the second byte; the
// rest is zero.
Report reply(uint8_t status) {
    Report r(64, 0);
    r[0] = 7;
    r[1] = status;
    return r;
}

// Bytes 23 and 24 are the ones the reconnection check expects to see on the main window's version
// label as "2.7".
QByteArray adapter_info_packet() {
    QByteArray p(63, '\0');
    p[0] = 13;
    p[23] = 2;
    p[24] = 7;
    return p;
}
} // namespace

// The adapter firmware update as the technician runs it: main window, "Cfg", "Обновить прошивку", a file;
// the simulated adapter plays the firmware receiver on the link's own port.
class AdapterFwTest : public QObject {
    Q_OBJECT
    SimControl* sim = nullptr;
    ZMConfigTool* win = nullptr;
    ScriptedPrompts* prompts = nullptr;

    // Written on the GUI thread only (the loader runs there), read after the update.
    std::deque<std::vector<Report>> script;
    QList<QByteArray> segments;
    QStringList order; // "S<part>" for firmware reports, "P<type>" for packets, "T" for text
    bool worker_ran_during_transfer = false;
    QStringList waits;

    QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

    // Byte i is i * 13 + 1 truncated to char (1, 14, 27, ...), so a segment sent twice can be
    // compared and is unlike the zero padding.
    void write_image(const QString& path, int size) {
        QByteArray img(size, '\0');
        for (int i = 0; i < size; ++i)
            img[i] = static_cast<char>(i * 13 + 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(img);
    }
    // Each collected segment starts with its 32-bit offset, read with the project's get_u32.
    QList<quint32> offsets() const {
        QList<quint32> out;
        for (const QByteArray& s : segments)
            out << zm::get_u32(reinterpret_cast<const uint8_t*>(s.constData()));
        return out;
    }

  private slots:
    void init() {
        prompts = new ScriptedPrompts;
        sim = new SimControl;
        // Blocking reads keep the link's worker inside a read, which update waits for through
        // reads_in_progress.
        sim->set([](SimAdapterState& s) { s.blocking_reads = true; });
        script.clear();
        segments.clear();
        order.clear();
        waits.clear();
        worker_ran_during_transfer = false;
        // Waits are recorded rather than slept, so the test runs fast and can check which delays
        // were asked for.
        zm::testing::set_delay_hook([this](int ms) { waits << QString::number(ms); });
        win = new ZMConfigTool(sim->port());
        sim->set([this](SimAdapterState& s) {
            s.on_write = [this](const Report& r) {
                if (r.size() != 64)
                    return;
                // Reports are classified by their first byte; only 64-byte reports are counted.
                if (r[0] == 9) {
                    order << "P" + QString::number(r[1]);
                    return;
                }
                if (r[0] == 6) {
                    order << "T";
                    return;
                }
                if (r[0] != 8)
                    return;
                order << "S" + QString::number(r[1]);
                // Records whether the link's worker thread was running at any moment a firmware
                // report went out.
                worker_ran_during_transfer |= win->exchanger()->isRunning();
                // Parts 0 to 3 of 62 payload bytes each make one segment; part 0 opens a new one.
                if (r[1] == 0)
                    segments.append(QByteArray());
                segments.last() += QByteArray(reinterpret_cast<const char*>(r.data()) + 2, 62);
                // Only the last part of a segment consumes one scripted entry, so the entries
                // answer the segments in order.
                if (r[1] != 3 || script.empty())
                    return;
                for (const Report& answer : script.front())
                    sim->push(answer);
                script.pop_front();
            };
        });
    }
    void cleanup() {
        // Blocking reads are switched off before the window and simulator are deleted, so no read
        // is left waiting on them.
        sim->set([](SimAdapterState& s) {
            s.blocking_reads = false;
            s.on_write = nullptr;
        });
        delete win;
        delete sim;
        delete prompts;
        zm::testing::set_delay_hook(nullptr);
    }

    void update_data() {
        QTest::addColumn<QString>("finalReply");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lastLog");
        // The two rows differ only in the verdict byte after the end marker, and so in the final
        // box and the last log line.
        QTest::newRow("confirmed") << "1"
                                   << "information"
                                   << "Обновление прошивки завершено"
                                   << "[LOG] All OK";
        QTest::newRow("refused at the end")
            << "2"
            << "critical"
            << "Обновление прошивки адаптера не выполнено. Подробности в журнале debug.log."
            << "[LOG] Wrong fw_data reply code: 2";
    }
    void update() {
        QFETCH(QString, finalReply);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, lastLog);

        win->on_idle();
        QVERIFY(win->is_connected());
        QTRY_COMPARE(sim->s->reads_in_progress, 1); // the worker reads the port
        button(win, "btn_config")->click();
        QVERIFY(win->holder());
        QCOMPARE(win->holder()->windowTitle(), QString("Конфигурирование адаптера"));
        QPointer<ZMConfigDevice> form = qobject_cast<ZMConfigDevice*>(win->holder()->device());
        QVERIFY(form);

        write_image("adapter.bin", 300);
        prompts->files << "adapter.bin";
        script.push_back({reply(5)});                                     // first segment refused...
        script.push_back({reply(0)});                                     // ...and accepted when sent again
        script.push_back({reply(0)});                                     // second segment
        script.push_back({reply(0), reply(uint8_t(finalReply.toInt()))}); // end marker, then the verdict
        LogCapture log;
        prompts->calls.clear();
        button(form, "btn_fw_update")->click();

        QCOMPARE(prompts->calls.size(), 2);
        QCOMPARE(prompts->calls[0].kind, QString("file"));
        QCOMPARE(prompts->calls[0].title, QString("Открыть файл"));
        QCOMPARE(prompts->calls[0].text, QString("bin files (*.bin)"));
        QCOMPARE(prompts->calls[1].kind, box);
        QCOMPARE(prompts->calls[1].title, QString("Обновление прошивки"));
        QCOMPARE(prompts->calls[1].text, text);

        // A 300-byte image goes out as 240 bytes at offset 0 (refused with 5, then sent again at
        // 0), 60 bytes at 240, and an end marker with offset 0xFFFFFFFF.
        QCOMPARE(offsets(), (QList<quint32>{0, 0, 240, 0xFFFFFFFF}));
        QCOMPARE(segments[0], segments[1]);
        // The end-marker segment carries two fixed bytes after its offset, followed by 240 zero
        // bytes.
        QCOMPARE(segments[3].mid(4, 242), QByteArray::fromHex("7159") + QByteArray(240, '\0'));
        QVERIFY(!worker_ran_during_transfer);
        // Nothing but the transfer while the port was lent; the link's closing command after it.
        const int first = order.indexOf("S0"), last = order.lastIndexOf("S3");
        // Between the first S0 and the last S3 no packet or text report is interleaved.
        QCOMPARE(order.mid(first, last - first + 1).filter(QRegularExpression("^[PT]")), QStringList());
        QCOMPARE(order.mid(last + 1), QStringList{"T"});
        QCOMPARE(sim->written_texts(), QList<QByteArray>{"LI+WPDX=5919,"});
        QVERIFY(log.lines().contains("[LOG] Wrong segment reply code: 5, 05. Retry 0\n"));
        QVERIFY(log.lines().contains("[LOG] fw progress: 240/300"));
        QVERIFY(log.lines().contains(lastLog));
        // Exactly one wait, of 100 ms, is requested during the whole update.
        QCOMPARE(waits, QStringList{"100"});
        QVERIFY(log.contains("fw load OK. Size: 300"));

        auto* bar = form->findChild<QProgressBar*>("pb_update_fw");
        QVERIFY(!bar->isHidden());
        QVERIFY(!form->findChild<QLabel*>("lbl_update_fw")->isHidden());
        QCOMPARE(bar->maximum(), 300);
        QCOMPARE(bar->value(), 300);

        // One handle the whole time, closed once afterwards and never under a read.
        QCOMPARE(sim->s->open_calls, 1);
        QCOMPARE(sim->s->close_calls, 1);
        QVERIFY(!sim->s->closed_during_read);
        QVERIFY(!win->is_connected());
        QVERIFY(win->holder() == nullptr);
        // QTRY_VERIFY keeps processing events until the form is gone, since it may be destroyed
        // only after the update returns.
        QTRY_VERIFY(form.isNull());

        // The link comes back on the main window's next tick and carries packets again.
        win->on_idle();
        QVERIFY(win->is_connected());
        QCOMPARE(sim->s->open_calls, 2);
        sim->push_packet(adapter_info_packet());
        QTRY_COMPARE(win->findChild<QLabel*>("lbl_fw_version")->text(), QString("2.7"));
    }

    // An empty file is refused with a warning and a cancelled file dialog adds no box. In both
    // cases no segment is sent and the port stays open with the worker running.
    void unusable_file_keeps_the_link() {
        win->on_idle();
        button(win, "btn_config")->click();
        auto* form = win->holder()->device();
        QFile empty("empty.bin");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // The empty entry is what the scripted file dialog returns for the second click, standing
        // for a cancel.
        prompts->files << "empty.bin"
                       << "";
        button(form, "btn_fw_update")->click();
        QCOMPARE(prompts->calls.last().kind, QString("warning"));
        QCOMPARE(prompts->calls.last().text, QString("Файл прошивки пуст."));
        const int calls = prompts->calls.size();
        button(form, "btn_fw_update")->click(); // the file dialog cancelled
        // Only the file dialog call is recorded for the cancelled attempt.
        QCOMPARE(prompts->calls.size(), calls + 1);
        QVERIFY(segments.isEmpty());
        QVERIFY(win->is_connected());
        QVERIFY(win->holder());
        QVERIFY(win->exchanger()->isRunning());
        QCOMPARE(sim->s->close_calls, 0);
    }
};
ZM_TEST(AdapterFwTest)
#include "test_adapterfw.moc"
