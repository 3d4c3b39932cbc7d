// The demo as a technician meets it: the main window with the adapter unplugged, the "Демо" button, then
// every form on the virtual adapter. Each form must show values that move with time and take one write
// that the simulated equipment keeps and the form reads back. The clock is the test's; the link is
// pumped here instead of by the worker thread.
#include "adapter/zmcandevice.h"
#include "adapter/zmconfigdevice.h"
#include "app/zmconfigtool.h"
#include "ble/blecommanddialog.h"
#include "ble/zmbledevice.h"
#include "blebase/zmblebasedevice485.h"
#include "calibration/pouringdriver.h"
#include "common/clock.h"
#include "common/settings.h"
#include "devices/zmdeviceholder.h"
#include "flowmeter/zmdfmdevice.h"
#include "journal/journalwait.h"
#include "journal/journalwindow.h"
#include "journal/servicejournal.h"
#include "link/tchidexchanger.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/virtualadapter.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace zmtest;
using namespace zmsim;

namespace {
struct DemoRig {
    ScriptedPrompts prompts;
    SimControl adapter; // the real adapter's place: plugged in at first
    std::shared_ptr<DemoEquipment> eq = std::make_shared<DemoEquipment>();
    std::unique_ptr<ZMConfigTool> win;
    int demo_ports = 0;

    // started: the demo runs and its link is up, the adapter never connected.
    explicit DemoRig(bool started = true) {
        // The BLE form's bridge on any free port, so that this program runs beside the others.
        zm::open_settings("Laser")->setValue("ezcad_port", 0);
        zm::testing::set_delay_hook([](int) {});
        win = std::make_unique<ZMConfigTool>(adapter.port());
        win->set_demo_port_factory([this] {
            ++demo_ports;
            return std::make_unique<VirtualAdapter>(eq, false);
        });
        if (started) {
            adapter.set([](SimAdapterState& s) { s.present = false; });
            win->start_demo();
            win->exchanger()->Connect();
            pump();
        }
    }
    ~DemoRig() {
        win.reset();
        zm::testing::set_delay_hook(nullptr);
    }

    void pump() {
        while (win->exchanger()->loop_pass() == tcBaseExchanger::Pass::Busy) {
        }
    }
    ZMBaseDevice* form() const { return win->holder() ? win->holder()->device() : nullptr; }
    // Half a second of simulated time: the form's tick, then what the equipment sent meanwhile.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            zm::testing::advance_clock(500);
            if (ZMBaseDevice* f = form())
                f->on_idle_inner();
            pump();
        }
    }
    template <class Form> Form* open(const char* button) {
        win->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        pump();
        return qobject_cast<Form*>(form());
    }
    void close_form() {
        if (win->holder())
            win->holder()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class W = QLabel> QString text(QWidget* in, const char* name) const {
        if (auto* le = in->findChild<QLineEdit*>(QString::fromLatin1(name)))
            return le->text();
        return in->findChild<W*>(QString::fromLatin1(name))->text();
    }
    QString main_label(const char* name) const { return text(win.get(), name); }
};

QStringList column(QTableWidget* t, int col) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, col) ? t->item(r, col)->text() : QString());
    return out;
}

QString display_mac(QByteArray raw) {
    std::reverse(raw.begin(), raw.end());
    return QString(raw.toHex(':').toUpper());
}
} // namespace

class DemoTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    void the_demo_starts_only_without_an_adapter_and_says_so() {
        DemoRig rig(false);
        auto* demo = rig.win->findChild<QPushButton*>("btn_demo");
        QVERIFY(demo->isEnabled());
        rig.win->exchanger()->Connect();
        QVERIFY(rig.win->is_connected());
        QVERIFY(!demo->isEnabled());
        QVERIFY(!rig.win->start_demo());
        QCOMPARE(rig.demo_ports, 0);

        // Unplugged: the button comes back, and the demo takes the adapter's place.
        rig.adapter.set([](SimAdapterState& s) {
            s.present = false;
            s.unplugged = true;
        });
        rig.win->exchanger()->Disconnect();
        QVERIFY(demo->isEnabled());
        const int opens = rig.adapter.s->open_calls;
        demo->click();
        QVERIFY(rig.win->is_demo());
        QCOMPARE(rig.demo_ports, 1);
        QVERIFY(!demo->isEnabled());
        rig.win->exchanger()->Connect();
        QVERIFY(rig.win->is_connected());
        QCOMPARE(rig.adapter.s->open_calls, opens); // the adapter's port is not tried again

        QVERIFY2(rig.win->windowTitle().endsWith(" — Демо"), qPrintable(rig.win->windowTitle()));
        QCOMPARE(rig.win->statusBar()->currentMessage(), QString("Демо: все значения смоделированы"));

        // The form's texts are set again on a language switch: the mark must survive it.
        rig.win->findChild<QPushButton*>("btn_eng")->click();
        rig.win->findChild<QPushButton*>("btn_rus")->click();
        QCOMPARE(rig.win->windowTitle().count("Демо"), 1);
        QVERIFY(rig.win->statusBar()->currentMessage().startsWith("Демо"));

        // The mark is read whole at the window's usual size: nothing else in the status bar crowds it out.
        rig.win->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStatusBar* bar = rig.win->statusBar();
        int room = bar->width();
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->x() > 0)
                room = std::min(room, w->x());
        QVERIFY2(bar->fontMetrics().horizontalAdvance(bar->currentMessage()) + 8 <= room,
                 qPrintable(QString("%1 px of room").arg(room)));

        // A passing message (the journal's) takes the status bar for a while; when it times out, the mark
        // comes back.
        auto* journal = rig.win->findChild<ServiceJournal*>();
        QVERIFY(journal);
        emit journal->error("Журнал: база недоступна");
        QCOMPARE(rig.win->statusBar()->currentMessage(), QString("Журнал: база недоступна"));
        rig.win->statusBar()->clearMessage(); // what the message's time-out does
        QCOMPARE(rig.win->statusBar()->currentMessage(), QString("Демо: все значения смоделированы"));
    }

    // What the demo does stays in the demo: no real serial port is opened, and nothing done to the
    // simulated equipment enters the service journal, where it would pass for work on a real unit.
    void the_demo_reaches_no_real_port_and_no_journal() {
        DemoRig rig;
        zm::open_settings("DUTLLSUSBRS485")->setValue("serial_port_name", "/dev/zm-no-such-port");
        QVERIFY(!rig.win->findChild<QPushButton*>("btn_lls_on_usb_rs485_adapter")->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(rig.win.get(), "on_btn_lls_on_usb_rs485_adapter_clicked"));
        QVERIFY2(rig.prompts.calls.isEmpty(), qPrintable(rig.prompts.calls.value(0).kind));

        auto* journal = rig.win->findChild<ServiceJournal*>();
        QVERIFY(journal);
        auto* form = rig.open<ZMLLSDevice>("btn_dut_device");
        QVERIFY(form);
        LLSTab* tab = form->tabs().value(0);
        rig.tick(4);
        tab->findChild<QLineEdit*>("le_avg_interval")->setText("25");
        tab->findChild<QPushButton*>("btn_save_changes")->click();
        rig.tick(2);
        QCOMPARE(rig.eq->lls.sensor(1)->param(zm::LLS_P_AVG_STAGES).number(), 25);
        QCOMPARE(journal_entries(*journal).size(), 0);
    }

    // Demo sensor 1 has the address of many a real sensor: a real sensor's unfinished pouring calibration
    // is neither offered for it nor overwritten by what is taken in the demo.
    void a_real_sensors_calibration_stays_out_of_the_demo() {
        const QVector<t_pouring_point> taken = {{0, 300}};
        QVERIFY(pourtest::leave_session("pouring/lls_1.json", {0, 250, 500}, taken));
        QFile file("pouring/lls_1.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray real = file.readAll();
        file.close();

        DemoRig rig;
        auto* form = rig.open<ZMLLSDevice>("btn_dut_device");
        QVERIFY(form);
        LLSTab* tab = form->tabs().value(0);
        rig.tick(8);
        QCOMPARE(int(tab->sensor_address), 1);
        tab->findChild<QPushButton*>("btn_pouring")->click();
        auto* wizard = tab->findChild<PouringWizard*>();
        QVERIFY(wizard);
        QCOMPARE(rig.prompts.count("question"), 0);
        wizard->findChild<QPushButton*>("btn_start")->click();
        rig.tick(2);
        wizard->findChild<QPushButton*>("btn_take")->click();
        QCOMPARE(wizard->points().size(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), real);
        QVERIFY(QFile::exists("pouring/demo_lls_1.json"));
    }

    void lls_sensors_move_and_keep_a_saved_parameter() {
        DemoRig rig;
        auto* form = rig.open<ZMLLSDevice>("btn_dut_device");
        QVERIFY(form);
        QVERIFY2(rig.win->holder()->windowTitle().endsWith("Демо"),
                 qPrintable(rig.win->holder()->windowTitle()));
        LLSTab* tab = form->tabs().value(0);
        rig.tick(4);
        QCOMPARE(int(tab->sensor_address), 1);
        const QString freq = rig.text(tab, "lbl_f_cur");
        QVERIFY(!freq.isEmpty());
        rig.tick(6);
        QVERIFY2(rig.text(tab, "lbl_f_cur") != freq, qPrintable(freq));

        tab->findChild<QLineEdit*>("le_avg_interval")->setText("25");
        tab->findChild<QPushButton*>("btn_save_changes")->click();
        rig.tick(2);
        QCOMPARE(rig.eq->lls.sensor(1)->param(zm::LLS_P_AVG_STAGES).number(), 25);

        // Read back: a fresh form loads the sensor again.
        rig.close_form();
        form = rig.open<ZMLLSDevice>("btn_dut_device");
        QVERIFY(form);
        rig.tick(4);
        QCOMPARE(rig.text(form->tabs().value(0), "le_avg_interval"), QString("25"));
    }

    // What is done to simulated equipment goes to a journal of the demo's own, a file beside the
    // workshop's and never its server; the workshop's journal gets nothing of it.
    void the_demo_writes_its_own_journal() {
        zm::open_settings("Journal")->setValue("url", "postgresql://tech@127.0.0.1:1/workshop");
        const QString real_file = QDir::current().absoluteFilePath("zm_config_tool_qt_journal.sqlite");
        {
            DemoRig rig;
            ServiceJournal* journal = zm::service_journal();
            QVERIFY(journal);
            QVERIFY(!journal->config().has_server());
            QCOMPARE(journal->config().sqlite_path,
                     QDir::current().absoluteFilePath("zm_config_tool_qt_journal_demo.sqlite"));
            const int before = journal_entries(*journal).size();
            auto* form = rig.open<ZMLLSDevice>("btn_dut_device");
            QVERIFY(form);
            rig.tick(4);
            LLSTab* tab = form->tabs().value(0);
            tab->findChild<QLineEdit*>("le_avg_interval")->setText("25");
            tab->findChild<QPushButton*>("btn_save_changes")->click();
            rig.tick(2);
            const QVector<t_journal_entry> got = journal_entries(*journal);
            // The demo's file holds what earlier demos did too; this save adds its one entry.
            QCOMPARE(got.size(), before + 1);
            QCOMPARE(QStringList({got[0].action, got[0].new_value, got[0].outcome}),
                     QStringList({"param_write", "25", "ok"}));
            rig.close_form();
            rig.win->findChild<QPushButton*>("btn_journal")->click();
            auto* window = rig.win->findChild<JournalWindow*>();
            QVERIFY(window);
            QVERIFY2(window->windowTitle().contains("Демо"), qPrintable(window->windowTitle()));
        }
        zm::open_settings("Journal")->remove("url");
        t_journal_config workshop;
        workshop.sqlite_path = real_file;
        ServiceJournal real(workshop);
        QCOMPARE(journal_entries(real).size(), 0);
    }

    void flow_meter_counts_and_keeps_its_new_address() {
        DemoRig rig;
        auto* form = rig.open<ZMDFMDevice>("btn_dfm_device");
        QVERIFY(form);
        rig.tick(6);
        const QString counter = rig.text(form, "lbl_counter_1");
        QCOMPARE(rig.text(form, "lbl_netaddress"), QString("1"));
        rig.tick(6);
        QVERIFY2(rig.text(form, "lbl_counter_1") != counter, qPrintable(counter));

        rig.prompts.on_dialog = [](QDialog* d) {
            qobject_cast<QInputDialog*>(d)->setIntValue(17);
            return int(QDialog::Accepted);
        };
        form->findChild<QPushButton*>("btn_set_modbus_address")->click();
        rig.tick(6);
        QCOMPARE(int(rig.eq->meter.netaddress), 17);
        QCOMPARE(rig.text(form, "lbl_netaddress"), QString("17"));
    }

    void base_station_shows_its_peers_and_binds_one() {
        DemoRig rig;
        auto* form = rig.open<ZMBLEBaseDevice485>("btn_ble_base_device");
        QVERIFY(form);
        auto* table = form->findChild<QTableWidget*>("tw_device_list");
        rig.tick(8);
        QCOMPARE(table->rowCount(), rig.eq->station->peers.size());
        const QStringList levels = column(table, 3);
        rig.tick(12);
        QVERIFY2(column(table, 3) != levels, qPrintable(levels.join(',')));

        const QByteArray mac = rig.eq->station->peers[3].mac;
        QVERIFY(!rig.eq->station->peers[3].bound);
        const int row = column(table, 0).indexOf(display_mac(mac));
        QVERIFY(row >= 0);
        table->selectRow(row);
        rig.prompts.ints << 9;
        form->findChild<QPushButton*>("btn_bind")->click();
        rig.tick(8);
        QVERIFY(rig.eq->station->peers[3].bound);
        QCOMPARE(int(rig.eq->station->peers[3].address), 9);
        QCOMPARE(table->item(column(table, 0).indexOf(display_mac(mac)), 8)->text(), QString("9"));
    }

    void ble_devices_are_heard_and_a_sensor_keeps_a_saved_setting() {
        DemoRig rig;
        auto* form = rig.open<ZMBLEDevice>("btn_ble_device");
        QVERIFY(form);
        auto* table = form->findChild<QTableWidget*>("tw_device_list");
        rig.tick(4);
        QCOMPARE(table->rowCount(), rig.eq->ble.devices.size());
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r)
            rows << QStringList({table->item(r, 0)->text(), table->item(r, 1)->text()}).join(' ');
        for (const SimBleDevice& d : rig.eq->ble.devices)
            QVERIFY2(!rows.filter(display_mac(d.mac) + " " + d.name).isEmpty(), qPrintable(d.name));
        QStringList first = rows;
        // Something a device reports (its RSSI, its level) changes from one report to the next.
        auto snapshot = [&] {
            QStringList all;
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (c != 0 && table->item(r, c))
                        all << table->item(r, c)->text();
            return all;
        };
        first = snapshot();
        rig.tick(6);
        QVERIFY(snapshot() != first);

        // The first fuel sensor: connect, read, save an ESCORT id; then connect again and read it back.
        const QString mac = display_mac(rig.eq->ble.devices[0].mac);
        auto connect_and_read = [&] {
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->item(r, 0)->text() == mac)
                    table->selectRow(r);
            form->findChild<QPushButton*>("btn_ble_connect")->click();
            rig.tick(40);
        };
        BLECommandDialog* dlg = form->command_dialog();
        connect_and_read();
        QCOMPARE(dlg->findChild<QLineEdit*>("le_escort_id")->text(), QString("1"));
        dlg->findChild<QLineEdit*>("le_escort_id")->setText("42");
        dlg->findChild<QPushButton*>("btn_save_settings")->click();
        rig.tick(20);
        QCOMPARE(rig.eq->fuel_sensors[0]->escort_id, 42);
        dlg->reject();
        rig.tick(4);
        dlg->findChild<QLineEdit*>("le_escort_id")->clear();
        connect_and_read();
        QCOMPARE(dlg->findChild<QLineEdit*>("le_escort_id")->text(), QString("42"));
    }

    void adapter_settings_are_saved_and_read_back() {
        DemoRig rig;
        // The adapter's own values in the main window come from the virtual adapter and move on.
        QCOMPARE(rig.main_label("lbl_fw_version"), QString("3.7"));
        QCOMPARE(rig.main_label("lbl_rs485_speed"), QString("19200"));
        const QString counter = rig.main_label("lbl_counter");
        rig.tick(4);
        QVERIFY(rig.main_label("lbl_counter") != counter);

        auto* form = rig.open<ZMConfigDevice>("btn_config");
        QVERIFY(form);
        rig.tick(4);
        auto* rs485 = form->findChild<QComboBox*>("cb_rs485_speed");
        QCOMPARE(rs485->currentText(), QString("19200"));

        rs485->setCurrentIndex(rs485->findText("4800"));
        rig.prompts.answers << QMessageBox::Yes;
        form->findChild<QPushButton*>("btn_save")->click();
        rig.tick(8);
        QCOMPARE(rig.eq->config[5], 4800u);
        QCOMPARE(rig.main_label("lbl_rs485_speed"), QString("4800")); // the adapter reports it too

        rig.close_form();
        form = rig.open<ZMConfigDevice>("btn_config");
        QVERIFY(form);
        rig.tick(4);
        QCOMPARE(form->findChild<QComboBox*>("cb_rs485_speed")->currentText(), QString("4800"));

        // The adapter's firmware: every segment taken, the end confirmed, the bar full.
        QByteArray image(1000, '\x5a');
        image.replace(0, 4, QByteArray::fromHex("5678cefa"));
        QFile file("adapter.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        rig.prompts.files << file.fileName();
        rig.prompts.calls.clear();
        form->findChild<QPushButton*>("btn_fw_update")->click();
        QCOMPARE(rig.eq->fw_segments, 6); // five of 240 bytes and the end
        QCOMPARE(rig.prompts.calls.last().text, QString("Обновление прошивки завершено"));
        QCOMPARE(form->findChild<QProgressBar*>("pb_update_fw")->value(), 1000);
    }

    void can_frames_arrive_and_the_test_frame_comes_back() {
        DemoRig rig;
        auto* form = rig.open<ZMCANDevice>("btn_can_device");
        QVERIFY(form);
        auto* list = form->findChild<QListWidget*>("lv_can_data");
        rig.tick(2);
        QVERIFY(list->count() >= 3);
        const int before = list->count();
        rig.tick(2);
        QVERIFY(list->count() > before);

        rig.eq->can_heard.clear();
        form->findChild<QPushButton*>("pushButton")->click();
        rig.pump();
        QVERIFY(!rig.eq->can_heard.empty());
        QCOMPARE(rig.eq->can_heard.back().id, quint32(ZMCANDevice::TEST_FRAME_ID));
        QCOMPARE(list->item(0)->text(), QString("17654321: 8: 11:22:33:44:55:66:77:88"));
    }
};
ZM_TEST(DemoTest)
#include "test_demo.moc"
