/*
 * Exercises the LLS form's bus scheduling and tab handling against a simulated HID adapter. Rig
 * wires a simulated port to an exchanger and a form, collects the LLS frames the form writes,
 * moves the manual clock in 500 ms ticks and feeds hand-built replies back in pieces. The tests
 * cover parameter loading on a new tab, one data read per tick on a complete tab, the retry limit
 * and error box for unanswered writes, closing and adding tabs, host commands and firmware update.
 * init installs a delay hook so each wait the form requests is recorded in waits, and cleanup
 * removes it before restoring the real clock.
 */
#include "common/clock.h"
#include "link/tchidexchanger.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <utility>

using namespace zmtest;
using namespace zmsim;

namespace {
// Appends crc8_dallas computed over every byte so far as one trailing byte.
QByteArray with_crc(QByteArray frame) {
    frame.append(static_cast<char>(
        zm::crc8_dallas(reinterpret_cast<const uint8_t*>(frame.constData()), frame.size())));
    return frame;
}

// Builds a 48-byte parameter reply: a 47-byte body with the address at byte 1, index at 12, length
// at 13, status at 14 and up to four value bytes low byte first from 15, then the CRC; value 700
// with length 2 puts 0xBC at 15 and 0x02 at 16.
QByteArray param_reply(uint8_t address, uint8_t idx, uint8_t len, quint32 value, uint8_t status = 0) {
    QByteArray f(47, '\0');
    f[0] = 0x3E;
    f[1] = static_cast<char>(address);
    f[2] = static_cast<char>(0xF0);
    f[12] = static_cast<char>(idx);
    f[13] = static_cast<char>(len);
    f[14] = static_cast<char>(status);
    for (int i = 0; i < len && i < 4; ++i)
        f[15 + i] = static_cast<char>(value >> (8 * i));
    return with_crc(f);
}

// Copies a fixed data reply and replaces its address byte, so one template serves any sensor.
QByteArray data_reply(uint8_t address) {
    QByteArray f = QByteArray::fromHex("3e05061910023412");
    f[1] = static_cast<char>(address);
    return with_crc(f);
}

// sim is declared before ex because ex takes sim's port; the destructor deletes form in its body,
// before ex and sim are destroyed, because form holds a pointer to ex.
struct Rig {
    SimControl sim;
    tcHIDExchanger ex{sim.port()};
    ZMLLSDevice* form = nullptr;
    Rig() {
        ex.Connect();
        form = new ZMLLSDevice;
        form->set_exchanger(&ex);
        // Loading starts here, so a fresh Rig already has one request written.
        form->on_hid_connect();
    }
    ~Rig() { delete form; }

    QTabWidget* tabs() { return form->findChild<QTabWidget*>("tabWidget"); }
    // The LLS frames written since the last call, one per bus request.
    QList<QByteArray> frames() {
        QList<QByteArray> out;
        // Only 64-byte reports starting 9, 1, 1 count; byte 5 gives the frame length and the frame
        // starts at byte 6. Clearing the list makes each call return only frames written since the
        // previous one.
        for (const Report& r : sim.written())
            if (r.size() == 64 && r[0] == 9 && r[1] == 1 && r[2] == 1)
                out << QByteArray(reinterpret_cast<const char*>(r.data() + 6), r[5]);
        sim.clear_written();
        return out;
    }
    void tick() {
        // 500 ms is the step the retry tests rely on: after 499 ms an unanswered request is not
        // sent again, after 500 ms it is.
        zm::testing::advance_clock(500);
        form->on_idle_inner();
    }
    // Feeds a reply as the adapter would: in RS485 packets of at most `chunk` bytes.
    void feed(QByteArray reply, int chunk = 20) {
        // A 48-byte parameter reply arrives as 20, 20 and 8 bytes, so the form has to join the
        // pieces.
        for (int at = 0; at < reply.size(); at += chunk) {
            QByteArray part = reply.mid(at, chunk);
            form->on_rs485_data_received(reinterpret_cast<uint8_t*>(part.data()),
                                         static_cast<uint8_t>(part.size()));
        }
    }
    // Lets the first tab find the sensor at `address` and receive all its parameters.
    void complete_first_tab(uint8_t address) {
        // Values 1000 + idx for all 26 indices; the requests written meanwhile are discarded so
        // tests start from an empty frame list.
        feed(data_reply(address));
        for (uint8_t idx = 0; idx < 26; ++idx)
            feed(param_reply(address, idx, 2, 1000 + idx));
        frames();
    }
};

// The one frame a complete tab at address 5 is expected to send on each tick.
const QByteArray kReadData5 = QByteArray::fromHex("31050657");
} // namespace

class LLSFormTest : public QObject {
    Q_OBJECT
    ScriptedPrompts* prompts = nullptr;
    QList<int> waits;

  private slots:
    void init() {
        zm::testing::use_manual_clock();
        prompts = new ScriptedPrompts;
        waits.clear();
        // The hook receives each delay the form asks for, such as the 1000 and 2000 ms waits of
        // the firmware update.
        zm::testing::set_delay_hook([this](int ms) { waits << ms; });
    }
    void cleanup() {
        zm::testing::set_delay_hook(nullptr);
        delete prompts;
        zm::testing::use_real_clock();
    }

    void fresh_form_has_sensor_tab_and_plus() {
        Rig rig;
        QTabWidget* tw = rig.tabs();
        // Two tabs: the searching sensor tab at address 255 and the + tab, whose close button is
        // absent or hidden while the sensor tab has one.
        QCOMPARE(tw->count(), 2);
        QCOMPARE(tw->tabText(0), QString("Новый датчик (255)"));
        QCOMPARE(tw->tabText(1), QString("+"));
        QWidget* plus_close = tw->tabBar()->tabButton(1, QTabBar::RightSide);
        QVERIFY(!plus_close || plus_close->isHidden());
        QVERIFY(tw->tabBar()->tabButton(0, QTabBar::RightSide));
        // An empty name becomes Датчик, and %2 inside a name is kept literally rather than taken
        // as a placeholder.
        QCOMPARE(rig.form->make_tab_title("", 7), QString("Датчик (7)"));
        QCOMPARE(rig.form->make_tab_title("Бак", 7), QString("Бак (7)"));
        QCOMPARE(rig.form->make_tab_title("Бак %2", 7), QString("Бак %2 (7)"));
        QCOMPARE(rig.form->size(), QSize(1203, 590));
    }

    void searching_tab_asks_address_255_for_parameters() {
        Rig rig; // loading starts when the form gets the link, not at its first tick
        QList<QByteArray> f = rig.frames();
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0].size(), 48);
        // Parameter requests are 48 bytes long and carry index 0 at byte 12.
        QCOMPARE(f[0].left(3), QByteArray::fromHex("31fff0"));
        QCOMPARE(int(uint8_t(f[0][12])), 0);
        zm::testing::advance_clock(499);
        rig.form->on_idle_inner(); // its reply can still come: not asked twice
        QVERIFY(rig.frames().isEmpty());
        rig.tick(); // unanswered: asked again
        f = rig.frames();
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0].left(3), QByteArray::fromHex("31fff0"));
    }

    void complete_tab_gets_one_data_read_per_tick() {
        Rig rig;
        // After all 26 parameters arrive the title shows address 5 instead of 255.
        rig.complete_first_tab(5);
        QCOMPARE(rig.tabs()->tabText(0), QString("Новый датчик (5)"));
        for (int i = 0; i < 3; ++i) {
            rig.tick();
            QCOMPARE(rig.frames(), QList<QByteArray>{kReadData5});
        }
    }

    void missing_parameters_read_per_tick_and_after_each_reply() {
        Rig rig;
        // Only the data reply arrives, so the tab still lacks every parameter.
        rig.feed(data_reply(5));
        rig.frames();
        rig.tick();
        QList<QByteArray> f = rig.frames();
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0].left(3), QByteArray::fromHex("3105f0"));
        QCOMPARE(int(uint8_t(f[0][12])), 0);
        rig.feed(param_reply(5, 0, 4, 19200));
        f = rig.frames();
        QCOMPARE(f.size(), 1); // the next missing one at once, no data read
        QCOMPARE(int(uint8_t(f[0][12])), 1);
        rig.feed(data_reply(5)); // a data reply does not trigger a read
        QVERIFY(rig.frames().isEmpty());
    }

    void replaced_write_restarts_its_count() {
        Rig rig;
        rig.complete_first_tab(5);
        t_param_value pv;
        pv.idx = 11;
        pv.len = 2;
        pv.set_number(10);
        rig.form->set_sensor_param_value(5, &pv);
        for (int i = 0; i < 9; ++i)
            rig.tick();
        // After nine unanswered sends the same parameter is queued again with 20: it replaces the
        // entry and restarts its count, so ten more ticks send ten frames carrying 20 and the
        // eleventh gives up. Without the restart the error box would come on the second tick after
        // the replacement.
        pv.set_number(20);
        rig.form->set_sensor_param_value(5, &pv);
        QCOMPARE(rig.form->queue().size(), 1);
        rig.frames();
        for (int i = 0; i < 10; ++i)
            rig.tick();
        const QList<QByteArray> sent = rig.frames();
        QCOMPARE(sent.size(), 10);
        // Byte 15 is the low byte of the value, 20 here.
        QCOMPARE(int(uint8_t(sent.last()[15])), 20);
        QCOMPARE(prompts->count("critical"), 0);
        rig.tick();
        QCOMPARE(prompts->count("critical"), 1);
        QCOMPARE(prompts->calls.last().title, QString("Ошибка отправки команды"));
        QCOMPARE(prompts->calls.last().text, QString("Ошибка отправки команды на датчик 5"));
        QVERIFY(rig.form->queue().isEmpty());
        rig.feed(data_reply(5)); // the sensor is still there (else the tab's own 6 s loss would show)
        rig.tick();              // polling resumes
        QCOMPARE(rig.frames(), QList<QByteArray>{kReadData5});
    }

    // A real message box runs an event loop, so the idle tick goes on underneath it.
    void abandoned_command_is_dropped_before_its_box() {
        // Runs one form tick from inside critical, as a real box's event loop would, and only the
        // first time.
        struct TickingPrompts : ScriptedPrompts {
            std::function<void()> during_critical;
            void critical(QWidget* parent, const QString& title, const QString& text) override {
                ScriptedPrompts::critical(parent, title, text);
                if (auto f = std::exchange(during_critical, nullptr))
                    f();
            }
        } boxes;
        Rig rig;
        rig.complete_first_tab(5);
        t_param_value pv;
        pv.idx = 11;
        pv.len = 2;
        pv.set_number(10);
        rig.form->set_sensor_param_value(5, &pv);
        // Ten unanswered sends use up the write; the data reply afterwards keeps the sensor
        // counted as present, as in the test above.
        for (int i = 0; i < 10; ++i)
            rig.tick();
        rig.feed(data_reply(5));
        rig.frames();
        QList<QByteArray> under_box;
        boxes.during_critical = [&] {
            rig.tick();
            under_box = rig.frames();
        };
        rig.tick();
        QCOMPARE(boxes.count("critical"), 1);
        QVERIFY(rig.form->queue().isEmpty());
        // The tick under the box sends only a data read, which shows the failed write left the
        // queue before the box appeared.
        QCOMPARE(under_box, QList<QByteArray>{kReadData5});
    }

    void parameter_reply_acknowledges_write_whatever_status() {
        Rig rig;
        rig.complete_first_tab(5);
        t_param_value pv;
        pv.idx = 3;
        pv.len = 2;
        // The PIN travels in the write frame from byte 3, padded with zeros to 8 bytes.
        pv.pin = "1234";
        pv.set_number(700);
        rig.form->set_sensor_param_value(5, &pv);
        // A read for another address queued behind the write shows which entry the reply removes.
        rig.form->get_sensor_param_value(6, 3);
        QCOMPARE(rig.form->queue().size(), 2);
        rig.tick();
        const QByteArray w = rig.frames().value(0);
        QCOMPARE(w.left(3), QByteArray::fromHex("3105f0"));
        QCOMPARE(w.mid(3, 8), QByteArray("1234") + QByteArray(4, '\0'));
        QCOMPARE(w.mid(12, 5), QByteArray::fromHex("030201bc02"));
        // Status 0x55 still removes the write; only the read for address 6 stays queued.
        rig.feed(param_reply(5, 3, 2, 700, 0x55));
        QCOMPARE(rig.form->queue().size(), 1);
        QCOMPARE(int(rig.form->queue()[0].address), 6);
    }

    void closing_polled_last_tab_wraps_cursor() {
        Rig rig;
        rig.complete_first_tab(5);
        LLSTab* second = rig.form->add_sensor_tab("B", 7);
        for (uint8_t idx = 0; idx < 26; ++idx)
            rig.feed(param_reply(7, idx, 2, 1));
        rig.frames();
        rig.tick(); // reads 5, cursor now on the second tab
        QCOMPARE(rig.frames(), QList<QByteArray>{kReadData5});
        QCOMPARE(rig.tabs()->currentWidget(), static_cast<QWidget*>(second));
        rig.form->tab_close(rig.tabs()->indexOf(second));
        QCOMPARE(rig.form->tabs().size(), 1);
        QCOMPARE(rig.tabs()->currentIndex(), 0); // a sensor tab, not "+"
        rig.tick();
        QCOMPARE(rig.frames(), QList<QByteArray>{kReadData5});
        // An index of -1 and the + tab's index are both ignored.
        rig.form->tab_close(-1);
        rig.form->tab_close(rig.tabs()->count() - 1); // "+" stays
        QCOMPARE(rig.tabs()->count(), 2);
    }

    void host_commands() {
        Rig rig;
        // a is the initial tab; it is closed before a host command names it.
        LLSTab* a = rig.form->tabs()[0];
        LLSTab* b = rig.form->add_sensor_tab("B", 7);
        rig.form->get_sensor_param_value(5, 1);
        rig.form->get_sensor_param_value(7, 2);
        rig.form->tab_close(0);
        b->sensor_address = 9;
        // Command 1 retitles b with its current address, 9.
        rig.form->host_command(b, 1, 9);
        QCOMPARE(rig.tabs()->tabText(0), QString("B (9)"));
        rig.form->host_command(a, 1, 9); // a closed tab's pointer is never used
        LogCapture cap;
        // Command 2 only logs here, and afterwards the queue holds neither read queued at the
        // start.
        rig.form->host_command(b, 2, 0);
        QVERIFY(cap.contains("Host CMD: 2; data: 0"));
        QVERIFY(rig.form->queue().isEmpty());
    }

    void plus_tab_adds_sensor() {
        Rig rig;
        // The hook fills the new sensor dialog; 0x22 becomes address 34 in the title.
        prompts->on_dialog = [](QDialog* d) {
            d->findChild<QLineEdit*>("le_sensor_id")->setText("0x22");
            d->findChild<QLineEdit*>("le_sensor_name")->setText("Бак 2");
            return int(QDialog::Accepted);
        };
        QTabWidget* tw = rig.tabs();
        // Clicking the + tab opens the dialog; the new tab goes in before +, at index 1, and
        // becomes current.
        rig.form->on_tabWidget_tabBarClicked(1);
        tw->setCurrentIndex(tw->count() - 1); // what the tab bar does after the click
        QCOMPARE(tw->count(), 3);
        QCOMPARE(tw->tabText(1), QString("Бак 2 (34)"));
        QCOMPARE(tw->currentIndex(), 1);
        QCOMPARE(int(rig.form->tabs().last()->sensor_address), 34);
        // Cancelled: no new tab and "+" does not stay selected.
        prompts->on_dialog = [](QDialog*) { return int(QDialog::Rejected); };
        tw->setCurrentIndex(0);
        // On cancel the selection returns to the first tab even after the tab bar moves to +.
        rig.form->on_tabWidget_tabBarClicked(2);
        tw->setCurrentIndex(2);
        QCOMPARE(tw->count(), 3);
        QCOMPARE(tw->currentIndex(), 0);
    }

    void firmware_update_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("progress");
        // For 1000 bytes the logged sent counts start after the 31-byte header and grow by 260:
        // 31, 291, 551, 811; an image of only the header logs none.
        QTest::newRow("1000 bytes") << 1000 << QList<int>{31, 291, 551, 811};
        QTest::newRow("header only") << 31 << QList<int>{};
    }
    void firmware_update() {
        QFETCH(int, size);
        QFETCH(QList<int>, progress);
        Rig rig;
        rig.complete_first_tab(5);
        // A read queued before the update; the queue must be empty once the update ends.
        rig.form->get_sensor_param_value(5, 3);
        QTemporaryDir dir;
        const QString path = dir.filePath("fw.bin");
        QByteArray image(size, '\x5A');
        // The first four bytes are overwritten so the image passes the check that refuses the
        // all-0x11 file in the next test.
        image.replace(0, 4, QByteArray::fromHex("5678cefa"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(image);
        f.close();
        LogCapture cap;
        rig.form->update_fw_request(path, 5, "1234", true);
        const QList<QByteArray> frames = rig.frames();
        QCOMPARE(frames.value(0).left(3), QByteArray::fromHex("3105f0"));
        // The update begins with a parameter write to index 24 at address 5.
        QCOMPARE(int(uint8_t(frames.value(0)[12])), 24);
        // A 1000 ms wait opens and closes the update, with a single 2000 ms wait only when data
        // follows the 31-byte header.
        QCOMPARE(waits.first(), 1000);
        QCOMPARE(waits.last(), 1000);
        QCOMPARE(waits.count(2000), size > 31 ? 1 : 0);
        QList<int> shown;
        for (const QString& l : cap.lines())
            if (l.startsWith("fw_size: "))
                shown << l.section("sent: ", 1).toInt();
        QCOMPARE(shown, progress);
        QCOMPARE(prompts->calls.last().text, QString("Обновление прошивки завершено"));
        QVERIFY(!rig.form->is_busy());
        QVERIFY(rig.form->queue().isEmpty());
    }

    void firmware_failures_are_reported() {
        Rig rig;
        rig.frames();
        QTemporaryDir dir;
        // A missing file is reported without writing a frame or waiting.
        rig.form->update_fw_request(dir.filePath("missing.bin"), 5, "1", true);
        QCOMPARE(prompts->calls.last().text, QString("Файл прошивки отсутствует."));
        QVERIFY(rig.frames().isEmpty());
        QVERIFY(waits.isEmpty());
        const QString path = dir.filePath("bad.bin");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, '\x11'));
        f.close();
        // A bad image is refused before anything goes out: no "force_fw_update", the sensor stays in
        // normal operation. The technician reads a sentence; the internal token stays in the log.
        for (bool force : {false, true}) {
            LogCapture log;
            rig.form->update_fw_request(path, 5, "1", force);
            QVERIFY(rig.frames().isEmpty());
            QCOMPARE(prompts->calls.last().kind, QString("critical"));
            QCOMPARE(prompts->calls.last().text, QString("Обновление прошивки не выполнено: Файл не является "
                                                         "образом прошивки (неверная сигнатура)."));
            QVERIFY(log.contains("HID_HEADER_PREAMBLE_ERROR"));
            QVERIFY(!rig.form->is_busy());
            QVERIFY(waits.isEmpty());
        }
    }
};
ZM_TEST(LLSFormTest)
#include "test_llsform.moc"
