/*
 * Tests the adapter that opens the LLS configuration form over a USB RS485 serial converter. The
 * first run shows the serial setup dialog and saves the port, speed and sensor id to an INI file;
 * later runs reuse them; a saved port that cannot be opened brings the dialog back once. A
 * Technician answers every dialog, and while the form is open it runs a test body through
 * with_form, so the checks happen inside run(). A pseudo-terminal pair gives a test a serial port
 * whose other end it drives.
 */
#include "common/clock.h"
#include "devices/zmdeviceholder.h"
#include "link/tcbaseexchanger.h"
#include "lls/dutllsonusbrs485adapter.h"
#include "lls/llstab.h"
#include "lls/serialsetupdialog.h"
#include "lls/zmllsdevice.h"
#include "simlib/llssimsensor.h"
#include "support/log_capture.h"
#include "support/ptypair.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

using namespace zmtest;

namespace {
// Plays the technician: fills the serial settings dialog with `port` (when given) and accepts it, and
// records which dialogs came up.
struct Technician {
    ScriptedPrompts prompts;
    QStringList seen;
    QString port;
    std::function<void(ZMLLSDevice*)> with_form;

    Technician() {
        // Every dialog opened by the code under test lands here, and the returned int becomes that
        // dialog's result. A Technician with no port rejects the setup dialog, which acts as the
        // technician cancelling.
        prompts.on_dialog = [this](QDialog* d) {
            if (auto* s = qobject_cast<SerialSetupDialog*>(d)) {
                seen << "setup";
                if (port.isEmpty())
                    return int(QDialog::Rejected);
                s->findChild<QComboBox*>("param_serial_port_name")->setEditText(port);
                auto* speed = s->findChild<QComboBox*>("param_serial_port_speed");
                speed->setCurrentIndex(speed->findData(19200));
                // The id is typed in hex; first_start_asks_then_remembers expects it saved as 31.
                s->findChild<QLineEdit*>("dut_id")->setText("0x1f");
                return int(QDialog::Accepted);
            }
            // The form's holder dialog: its title is recorded, the test body runs while it is
            // open, and then it is rejected so that run() can return.
            if (auto* h = qobject_cast<ZMDeviceHolder*>(d)) {
                seen << "form:" + h->windowTitle();
                if (with_form)
                    with_form(qobject_cast<ZMLLSDevice*>(h->device()));
            }
            return int(QDialog::Rejected);
        };
    }
};

// Reads the DUTLLSUSBRS485 group of the INI file in the working directory, the same file init()
// deletes.
QVariant ini(const char* key) {
    QSettings s("zm_config_tool_qt.ini", QSettings::IniFormat);
    return s.value(QString("DUTLLSUSBRS485/") + key);
}
} // namespace

class DutLLSOnUSBTest : public QObject {
    Q_OBJECT
  private slots:
    // With no INI file, each test starts as a first start unless it writes its own settings.
    void init() { QFile::remove("zm_config_tool_qt.ini"); }

    void first_start_asks_then_remembers() {
        PtyPair pty;
        QVERIFY(pty.ok());
        Technician t;
        t.port = pty.slave_path;
        DUTLLSOnUSBRS485Adapter c;
        QVERIFY(c.run(nullptr));
        QCOMPARE(t.seen, (QStringList{"setup", "form:Конфигурирование ДУТ/LLS"}));
        QCOMPARE(ini("serial_port_name").toString(), pty.slave_path);
        QCOMPARE(ini("serial_port_speed").toInt(), 19200);
        QCOMPARE(ini("dut_id").toInt(), 31);
        // A fresh adapter now finds the saved settings and goes straight to the form.
        t.seen.clear();
        DUTLLSOnUSBRS485Adapter again;
        QVERIFY(again.run(nullptr));
        QCOMPARE(t.seen, QStringList{"form:Конфигурирование ДУТ/LLS"});
    }

    void cancelled_setup_opens_nothing() {
        Technician t;
        DUTLLSOnUSBRS485Adapter c;
        QVERIFY(!c.run(nullptr));
        QCOMPARE(t.seen, QStringList{"setup"});
        // A cancel may leave no file at all or a file without a port; both count as nothing saved.
        QVERIFY(!QFile::exists("zm_config_tool_qt.ini") || ini("serial_port_name").toString().isEmpty());
    }

    void vanished_port_asks_once() {
        PtyPair pty;
        {
            QSettings s("zm_config_tool_qt.ini", QSettings::IniFormat);
            // The saved port does not exist, so run() must ask once and then replace it with the
            // answered port.
            s.setValue("DUTLLSUSBRS485/serial_port_name", "/dev/ttyNoSuchPort");
            s.setValue("DUTLLSUSBRS485/serial_port_speed", 9600);
        }
        Technician t;
        t.port = pty.slave_path;
        DUTLLSOnUSBRS485Adapter c;
        QVERIFY(c.run(nullptr));
        QCOMPARE(t.seen, (QStringList{"setup", "form:Конфигурирование ДУТ/LLS"}));
        QCOMPARE(ini("serial_port_name").toString(), pty.slave_path);
    }

    void port_that_never_opens_is_explained() {
        Technician t;
        // The answered port is missing too, so after one setup dialog run() gives up and shows a
        // single warning that names the answered port.
        t.port = "/dev/ttyStillMissing";
        {
            QSettings s("zm_config_tool_qt.ini", QSettings::IniFormat);
            s.setValue("DUTLLSUSBRS485/serial_port_name", "/dev/ttyNoSuchPort");
        }
        DUTLLSOnUSBRS485Adapter c;
        QVERIFY(!c.run(nullptr));
        QCOMPARE(t.seen, QStringList{"setup"});
        QCOMPARE(t.prompts.count("warning"), 1);
        QVERIFY(t.prompts.calls.last().text.contains("/dev/ttyStillMissing"));
    }

    // The form's receive slot takes at most 255 bytes: a long read arrives in order, in pieces, whole.
    void long_read_is_handed_over_in_pieces() {
        PtyPair pty;
        Technician t;
        t.port = pty.slave_path;
        LogCapture cap;
        DUTLLSOnUSBRS485Adapter c;
        t.with_form = [&](ZMLLSDevice*) {
            QByteArray data(600, '\0');
            // 600 bytes go out as 255, 255 and 90 in order. Each piece begins with 0x3E and has
            // 0x06 two bytes in, so each is logged as an overrun reply with its own length.
            data[0] = data[255] = data[510] = 0x3E; // each piece starts a reply that overruns
            data[2] = data[257] = data[512] = 0x06;
            c.on_serial_data(data);
        };
        QVERIFY(c.run(nullptr));
        QStringList gets;
        for (const QString& l : cap.lines())
            if (l.startsWith("LLS packet len excced"))
                gets << l.section("get: ", 1);
        QCOMPARE(gets, (QStringList{"255", "255", "90"}));
    }

    // On the serial converter too, a calibration record whose remove lost its reply on the line is not
    // removed again: the table read back shows it gone. The test plays the sensor on the terminal.
    void lost_table_reply_over_serial() {
        // A manual clock lets each tick move time by exactly 500 ms. The real clock is put back
        // right after run() returns, before the checks that could end the test.
        zm::testing::use_manual_clock();
        PtyPair pty;
        QVERIFY(pty.ok());
        // One sensor at address 4; the line drops the reply to the calibration record remove
        // command.
        LLSSimSensor::Line line{{4}};
        line.add_noise(LLSSimSensor::Line::Loss::Reply, zm::LLS_P_REMOVE_CT_REC_CMD);
        int removes = 0;
        Technician t;
        t.port = pty.slave_path;
        bool checked = false;
        t.with_form = [&](ZMLLSDevice* form) {
            int delivered = 0; // reply bytes the form's port has read
            connect(form->exchanger(), &tcBaseExchanger::SensorData, this,
                    [&](const QByteArray& d) { delivered += d.size(); });
            // Answers what the form wrote until it writes nothing more; each reply is read by the form
            // (which may write the next request at once) before the terminal is looked at again.
            auto serve = [&] {
                // The loop runs until the form writes nothing for 20 ms. Written remove frames are
                // counted from the requests, even when their reply is lost.
                while (pty.wait_readable(20)) {
                    QList<LLSSimSensor::Line::Exchange> seen;
                    const QByteArray replies = line.feed(pty.take(), zm::now_ms(), &seen);
                    for (const auto& x : seen)
                        if (x.request.size() == zm::LLS_PARAM_FRAME_LEN &&
                            x.request[zm::LLS_PARAM_OP_OFS] == zm::LLS_OP_WRITE &&
                            uint8_t(x.request[zm::LLS_PARAM_IDX_OFS]) == zm::LLS_P_REMOVE_CT_REC_CMD)
                            ++removes;
                    if (replies.isEmpty())
                        continue;
                    // Waits until the form has read this batch too. For example, with 48 bytes
                    // already delivered and a 48-byte reply, it waits for 96.
                    const int want = delivered + replies.size();
                    pty.write(replies);
                    QTRY_VERIFY_WITH_TIMEOUT(delivered >= want, 5000);
                }
            };
            auto ticks = [&](int n) {
                for (int i = 0; i < n; ++i) {
                    zm::testing::advance_clock(500);
                    form->on_idle_inner();
                    serve();
                }
            };
            serve();
            // Ten ticks of 500 ms give the form time to read all 26 parameters and the table.
            ticks(10);
            LLSTab* tab = form->tabs().value(0);
            QCOMPARE(int(tab->params.size()), 26);
            auto* tw = tab->findChild<QTableWidget*>("tw_calibration_table");
            // Row 1 is removed after a Yes to the confirmation. The lost reply must not cause a
            // second remove; the table read back settles it.
            tw->selectRow(1);
            t.prompts.answers << QMessageBox::Yes;
            tab->on_btn_ct_remove_record_clicked();
            ticks(20);
            QVERIFY(form->queue().isEmpty());
            QCOMPARE(removes, 1);
            QStringList table;
            for (const zm::t_ct_record& r : line.sensors().front().ct_records())
                table << QString("%1/%2").arg(r.value).arg(r.volume);
            // Four records remain, and the form's table shows the same four rows.
            QCOMPARE(table.join(' '), QString("0/0 2048/125 3072/190 4095/250"));
            QCOMPARE(tw->rowCount(), 4);
            checked = true;
        };
        DUTLLSOnUSBRS485Adapter c;
        const bool ran = c.run(nullptr);
        zm::testing::use_real_clock();
        QVERIFY(ran);
        QVERIFY(checked);
    }

    // The simulator program on a pseudo-terminal, the serial transport and the LLS form on a real port.
    void simulator_end_to_end() {
        QProcess sim;
        // The simulator answers at address 4 and prints its pseudo-terminal path as its first
        // line.
        sim.start(QString(ZM_BINARY_DIR) + "/lls_sensor_sim", {"-a", "4"});
        QVERIFY2(sim.waitForReadyRead(10000), "the simulator did not print its port");
        const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY(port.startsWith("/dev/"));

        Technician t;
        t.port = port;
        bool checked = false;
        t.with_form = [&](ZMLLSDevice* form) {
            LLSTab* tab = form->tabs().value(0);
            QTRY_VERIFY_WITH_TIMEOUT(tab->identified, 10000);
            QCOMPARE(int(tab->sensor_address), 4);
            QTRY_VERIFY_WITH_TIMEOUT(tab->params.size() == 26, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(tab->findChild<QLabel*>("lbl_t")->text() != "--", 5000);
            QVERIFY(tab->findChild<QPushButton*>("btn_save_changes")->isEnabled());
            QVERIFY(tab->findChild<QLabel*>("lbl_fw_version")->text().contains("LLS-SIM"));
            // Save a new averaging interval; reading it back from the sensor proves it changed there.
            tab->findChild<QLineEdit*>("le_avg_interval")->setText("17");
            tab->findChild<QPushButton*>("btn_save_changes")->click();
            QTRY_VERIFY_WITH_TIMEOUT(form->queue().isEmpty(), 10000);
            // Dropping the cached parameter and clearing the field make the form read it again.
            // The field shows 17 only if the sensor stored it.
            tab->params.erase(zm::LLS_P_AVG_STAGES);
            tab->findChild<QLineEdit*>("le_avg_interval")->clear();
            QTRY_COMPARE_WITH_TIMEOUT(tab->findChild<QLineEdit*>("le_avg_interval")->text(), QString("17"),
                                      10000);
            checked = true;
        };
        DUTLLSOnUSBRS485Adapter c;
        QVERIFY(c.run(nullptr));
        // Stopped only after run() has returned, so the form never loses its port while open.
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QVERIFY(checked);
    }
};
ZM_TEST(DutLLSOnUSBTest)
#include "test_dutllsusb.moc"
