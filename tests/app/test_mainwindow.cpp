/*
 * Drives the main window through a WindowRig whose simulated adapter each test reshapes with
 * sim->set, then reads the outcome back from labels, the status bar, scripted prompts, captured
 * log lines and the bytes written to the adapter. init builds a fresh rig for every test and
 * cleanup destroys it, so no window, form or adapter state carries from one test to the next. Most
 * tests call connect_adapter first, since on_idle is what finds the adapter. Packets are either
 * fed straight to OnSensorsData or pushed through the simulator once the exchanger's thread is
 * started.
 */
#include "app/zmconfigtool.h"
#include "devices/zmbasedevice.h"
#include "devices/zmdeviceholder.h"
#include "link/tchidexchanger.h"
#include "lls/zmllsdevice.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

using namespace zmtest;
using namespace zmsim;

namespace {
// Minimal form that only counts the packets of each kind the window hands to it, so a test can
// tell what reached the form from what the window kept for its own labels.
class CountingForm : public ZMBaseDevice {
  public:
    int can = 0, config = 0;
    void on_can_data_received(zm::t_device_can_data*) override { ++can; }
    void on_config_param_value(zm::t_device_config_param_value*) override { ++config; }
};

// Builds a 63-byte packet whose fields are set so the window's labels read the values asserted in
// adapter_state_shown_and_never_reaches_form; bytes not written stay zero. A first byte of 13 is
// the kind the window keeps for itself, as that test shows.
QByteArray adapter_info_packet() {
    QByteArray p(63, '\0');
    p[0] = 13;
    p.replace(1, 2, QByteArray::fromHex("d204"));
    p.replace(5, 2, QByteArray::fromHex("3200"));
    p.replace(7, 4, QByteArray::fromHex("07000000"));
    p.replace(11, 11, QByteArray("Dec 12 2026"));
    p[23] = 1;
    p[24] = 5;
    p.replace(25, 4, QByteArray::fromHex("00c20100"));
    p.replace(29, 4, QByteArray::fromHex("80250000"));
    p[33] = 9;
    return p;
}

// The nine value labels that read --- while no adapter is connected and must return to --- after
// it is unplugged.
const char* kValueLabels[] = {"lbl_v_in",        "lbl_v_out",       "lbl_freq",
                              "lbl_counter",     "lbl_fw_version",  "lbl_fw_date",
                              "lbl_rs232_speed", "lbl_rs485_speed", "lbl_can_speed"};
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowRig> rig;
    // Non-owning shortcuts into the rig, set in init; they dangle after cleanup until the next
    // init sets them again.
    SimControl* sim = nullptr;
    ZMConfigTool* win = nullptr;
    ScriptedPrompts* prompts = nullptr;

    // These helpers look children up by object name and dereference the result directly, so a
    // renamed widget crashes the test rather than failing one comparison.
    QString label(const char* name) { return win->findChild<QLabel*>(name)->text(); }
    QString status() { return win->statusBar()->currentMessage(); }
    QPushButton* button(const char* name) { return win->findChild<QPushButton*>(name); }
    // QVERIFY inside a helper returns only from the helper, so a failed connect still lets the
    // calling test run on, though QTest has already marked it failed.
    void connect_adapter() {
        win->on_idle();
        QVERIFY(win->is_connected());
    }

  private slots:
    void init() {
        rig = std::make_unique<WindowRig>(true);
        sim = &rig->sim;
        win = rig->win.get();
        prompts = &rig->prompts;
    }
    void cleanup() { rig.reset(); }

    void starts_disconnected() {
        QCOMPARE(win->windowTitle(), QString("Конфигуратор"));
        QCOMPARE(status(), QString("Нет связи с адаптером"));
        QVERIFY(button("btn_rs232_test")->isHidden());
        QVERIFY(button("btn_rs485_test")->isHidden());
        QVERIFY(!button("btn_dut_device")->isHidden());
        for (const char* l : kValueLabels)
            QCOMPARE(label(l), QString("---"));
    }

    // With the adapter absent, each adapter-bound device button must raise exactly one connection
    // error prompt; the USB RS485 adapter button is checked only for not raising that prompt and
    // not opening a holder.
    void device_buttons_need_the_adapter() {
        sim->set([](SimAdapterState& s) { s.present = false; });
        win->on_idle();
        QCOMPARE(status(), QString("Нет связи с адаптером"));
        for (const char* b : {"btn_dfm_device", "btn_dut_device", "btn_can_device", "btn_ble_device",
                              "btn_ble_base_device", "btn_config"}) {
            prompts->calls.clear();
            button(b)->click();
            QCOMPARE(prompts->calls.size(), 1);
            QCOMPARE(prompts->calls[0].title, QString("Ошибка подключения"));
            QCOMPARE(prompts->calls[0].text, QString("Адаптер не подключен"));
        }
        prompts->calls.clear();
        button("btn_lls_on_usb_rs485_adapter")->click();
        QVERIFY(prompts->calls.isEmpty() || prompts->calls[0].title != QString("Ошибка подключения"));
        QVERIFY(win->holder() == nullptr);
    }

    void connect_updates_status_and_log() {
        connect_adapter();
        QCOMPARE(status(), QString("Подключение выполнено"));
        // The log is read from the working directory, and the pattern requires a bracketed
        // hh:mm:ss time right before the message.
        QFile log("zm.config.tool.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QRegularExpression(R"(\[\d\d:\d\d:\d\d\] Подключение выполнено\.)")));
    }

    void missing_permission_is_reported() {
        LogCapture cap;
        sim->set([](SimAdapterState& s) { s.permission_denied = true; });
        // Two idle ticks with permission denied must still log the udev hint only once.
        win->on_idle();
        win->on_idle();
        QVERIFY(!win->is_connected());
        QVERIFY(status().contains("udev"));
        QCOMPARE(cap.count("udev"), 1);
    }

    void adapter_state_shown_and_never_reaches_form() {
        connect_adapter();
        auto* form = new CountingForm;
        win->open_device(form, "Test");
        QVERIFY(win->holder());
        QCOMPARE(win->holder()->windowTitle(), QString("Test"));
        QVERIFY(form->link_up());
        QCOMPARE(form->exchanger(), win->exchanger());
        // A first byte of 13 fills the labels; the counters checked below must stay at zero, so
        // none of it reached the form.
        win->OnSensorsData(adapter_info_packet());
        QCOMPARE(label("lbl_v_in"), QString("12.34 в"));
        QCOMPARE(label("lbl_freq"), QString("50 Гц"));
        QCOMPARE(label("lbl_counter"), QString("7 ед"));
        QCOMPARE(label("lbl_fw_version"), QString("1.5"));
        QCOMPARE(label("lbl_fw_date"), QString("Dec 12 2026"));
        QCOMPARE(label("lbl_rs232_speed"), QString("115200"));
        QCOMPARE(label("lbl_rs485_speed"), QString("9600"));
        QCOMPARE(label("lbl_can_speed"), QString("? (9)"));
        QCOMPARE(label("lbl_v_out"), QString("---"));
        QCOMPARE(form->can + form->config, 0);
        // A packet starting with 3 goes to the form's CAN handler; one starting with 11 goes to
        // its config handler.
        win->OnSensorsData(packet_bytes({3, 1}));
        QCOMPARE(form->can, 1);
        // A short array (never sent by the adapter) is padded, not over-read.
        win->OnSensorsData(QByteArray(1, char(11)));
        QCOMPARE(form->config, 1);
    }

    // End to end through the worker thread: packets arrive, then the adapter is pulled out.
    void unplug_closes_form_and_resets_labels() {
        connect_adapter();
        QPointer<CountingForm> form = new CountingForm;
        win->open_device(form, "Test");
        // From here packets travel through the exchanger's own thread, so the QTRY_ macros poll
        // the event loop until the queued deliveries arrive.
        win->exchanger()->start();
        sim->push_packet(adapter_info_packet());
        sim->push_packet(packet_bytes({3, 1}));
        QTRY_COMPARE(form->can, 1);
        QCOMPARE(label("lbl_rs485_speed"), QString("9600"));
        sim->set([](SimAdapterState& s) { s.unplugged = true; });
        QTRY_VERIFY(!win->is_connected());
        QVERIFY(win->holder() == nullptr);
        // Deletion of the form may come on a later event loop turn, so the QPointer is polled
        // until it goes null.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(status(), QString("Нет связи с адаптером"));
        for (const char* l : kValueLabels)
            QCOMPARE(label(l), QString("---"));
        // A late packet finds no form.
        win->OnSensorsData(packet_bytes({3, 1}));
    }

    void lls_button_opens_sensors_form() {
        connect_adapter();
        button("btn_dut_device")->click();
        QVERIFY(win->holder());
        QCOMPARE(win->holder()->windowTitle(), QString("Данные ДУТ/LLS"));
        QVERIFY(qobject_cast<ZMLLSDevice*>(win->holder()->device()));
        QVERIFY(win->holder()->device()->link_up());
    }

    void holder_closed_by_user_is_forgotten() {
        connect_adapter();
        QPointer<CountingForm> form = new CountingForm;
        win->open_device(form, "Test");
        // reject() closes the holder as Cancel or Escape would; the window must drop its pointer
        // at once.
        win->holder()->reject();
        QVERIFY(win->holder() == nullptr);
        QTRY_VERIFY(form.isNull());
    }

    // Both compiled translation files are copied from the build directory into the working
    // directory first; clicking English twice must load it only once, and Russian brings back the
    // Russian title.
    void english_loads_once() {
        for (const char* code : {"ru", "en"}) {
            const QString name = QString("zm_config_tool_qt_%1.qm").arg(code);
            QFile::remove(name);
            QVERIFY(QFile::copy(QString(ZM_BINARY_DIR) + "/" + name, name));
        }
        LogCapture cap;
        button("btn_eng")->click();
        button("btn_eng")->click();
        QCOMPARE(cap.count("Loaded language:"), 1);
        QCOMPARE(win->windowTitle(), QString("Configurator"));
        QCOMPARE(status(), QString("No link to the adapter"));
        QCOMPARE(button("btn_dut_device")->text(), QString("Fuel sensor / LLS"));
        button("btn_rus")->click();
        QCOMPARE(win->windowTitle(), QString("Конфигуратор"));
    }

    // 58 bytes is the largest request accepted; 59 is refused with a logged size error and nothing
    // written to the adapter.
    void rs232_test_request_limits_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("58 fits") << 58 << true;
        QTest::newRow("59 refused") << 59 << false;
    }
    void rs232_test_request_limits() {
        QFETCH(int, length);
        QFETCH(bool, sent);
        connect_adapter();
        LogCapture cap;
        QCOMPARE(win->send_test_request(QByteArray(length, 'x')), sent);
        QCOMPARE(sim->written().size(), size_t(sent ? 1 : 0));
        if (!sent)
            QVERIFY(cap.contains("HID packet size exceed. Requested len: 59; Max len: 58"));
    }

    // Before connecting, the button only logs that HID is not connected and writes nothing;
    // afterwards it sends one packet whose first 22 bytes are compared: a 6-byte prefix, the 15
    // characters 123456789012345 and a terminating zero, the 16 payload bytes the log reports.
    void rs232_test_button() {
        LogCapture cap;
        win->on_btn_rs232_test_clicked();
        QVERIFY(cap.contains("HID not connected"));
        QVERIFY(sim->written().empty());
        connect_adapter();
        win->on_btn_rs232_test_clicked();
        QVERIFY(cap.contains("Send test HID request len: 16"));
        const auto w = sim->written();
        QCOMPARE(w.size(), size_t(1));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(w[0].data()), 22),
                 QByteArray::fromHex("0902016400"
                                     "10") +
                     QByteArray("123456789012345") + QByteArray(1, '\0'));
    }
};
ZM_TEST(MainWindowTest)
#include "test_mainwindow.moc"
