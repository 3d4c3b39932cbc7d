/*
 * Runs the USB-RS485 LLS adapter end to end, either on a pseudo-terminal or on a spawned
 * simulator. It checks when the serial setup dialog is asked, what settings go to the ini file and
 * how a port that cannot be opened is reported. It also checks how received data is split before
 * it reaches the form, and that a parameter saved through the form reaches the sensor. Technician
 * answers every dialog the adapter opens through the scripted prompts and records each in seen.
 * Returning Rejected from the device holder ends run() once with_form has acted on the form.
 */
#include "devices/zmdeviceholder.h"
#include "lls/dutllsonusbrs485adapter.h"
#include "lls/llstab.h"
#include "lls/serialsetupdialog.h"
#include "lls/zmllsdevice.h"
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
        prompts.on_dialog = [this](QDialog* d) {
            if (auto* s = qobject_cast<SerialSetupDialog*>(d)) {
                seen << "setup";
                // With no port set the setup dialog is cancelled, which is how
                // cancelled_setup_opens_nothing plays a technician who backs out.
                if (port.isEmpty())
                    return int(QDialog::Rejected);
                s->findChild<QComboBox*>("param_serial_port_name")->setEditText(port);
                auto* speed = s->findChild<QComboBox*>("param_serial_port_speed");
                // The speed is chosen by item data rather than by text, and the id is typed in
                // hex: 0x1f is saved as 31.
                speed->setCurrentIndex(speed->findData(19200));
                s->findChild<QLineEdit*>("dut_id")->setText("0x1f");
                return int(QDialog::Accepted);
            }
            if (auto* h = qobject_cast<ZMDeviceHolder*>(d)) {
                seen << "form:" + h->windowTitle();
                if (with_form)
                    with_form(qobject_cast<ZMLLSDevice*>(h->device()));
            }
            return int(QDialog::Rejected);
        };
    }
};

QVariant ini(const char* key) {
    // Reads back the ini file in the working directory under the DUTLLSUSBRS485 group, where the
    // adapter keeps its settings.
    QSettings s("zm_config_tool_qt.ini", QSettings::IniFormat);
    return s.value(QString("DUTLLSUSBRS485/") + key);
}
} // namespace

class DutLLSOnUSBTest : public QObject {
    Q_OBJECT
  private slots:
    // Removing the ini before each test makes every test start as a first run with nothing
    // remembered.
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
        t.seen.clear();
        DUTLLSOnUSBRS485Adapter again;
        QVERIFY(again.run(nullptr));
        // With the saved port still present, the second run skips the setup dialog and opens the
        // form directly.
        QCOMPARE(t.seen, QStringList{"form:Конфигурирование ДУТ/LLS"});
    }

    void cancelled_setup_opens_nothing() {
        Technician t;
        DUTLLSOnUSBRS485Adapter c;
        QVERIFY(!c.run(nullptr));
        QCOMPARE(t.seen, QStringList{"setup"});
        QVERIFY(!QFile::exists("zm_config_tool_qt.ini") || ini("serial_port_name").toString().isEmpty());
    }

    void vanished_port_asks_once() {
        PtyPair pty;
        {
            QSettings s("zm_config_tool_qt.ini", QSettings::IniFormat);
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
        t.port = "/dev/ttyStillMissing";
        {
            QSettings s("zm_config_tool_qt.ini", QSettings::IniFormat);
            s.setValue("DUTLLSUSBRS485/serial_port_name", "/dev/ttyNoSuchPort");
        }
        DUTLLSOnUSBRS485Adapter c;
        // The chosen port is missing too: run() fails after a single setup dialog and one warning
        // naming that port, rather than asking again.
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
            // Offsets 0 and 2 are marked within each 255-byte piece (0/2, 255/257, 510/512), so
            // each piece logs its own overrun with its own length.
            data[0] = data[255] = data[510] = 0x3E; // each piece starts a reply that overruns
            data[2] = data[257] = data[512] = 0x06;
            c.on_serial_data(data);
        };
        QVERIFY(c.run(nullptr));
        QStringList gets;
        for (const QString& l : cap.lines())
            if (l.startsWith("LLS packet len excced"))
                gets << l.section("get: ", 1);
        // 600 bytes arrive as 255 + 255 + 90, in that order.
        QCOMPARE(gets, (QStringList{"255", "255", "90"}));
    }

    // The simulator program on a pseudo-terminal, the serial transport and the LLS form on a real port.
    void simulator_end_to_end() {
        QProcess sim;
        // The simulator gets -a 4 and prints its port path as its first line; the address check
        // below expects that 4.
        sim.start(QString(ZM_BINARY_DIR) + "/lls_sensor_sim", {"-a", "4"});
        QVERIFY2(sim.waitForReadyRead(10000), "the simulator did not print its port");
        const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY(port.startsWith("/dev/"));

        Technician t;
        t.port = port;
        bool checked = false;
        t.with_form = [&](ZMLLSDevice* form) {
            LLSTab* tab = form->tabs().value(0);
            // The QTRY macros keep processing events while they wait, so identification and the
            // parameter reads go on inside the holder's dialog.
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
            // Dropping the stored value and clearing the field means the 17 that shows up again
            // can only come from a fresh read of the sensor.
            tab->params.erase(zm::LLS_P_AVG_STAGES);
            tab->findChild<QLineEdit*>("le_avg_interval")->clear();
            QTRY_COMPARE_WITH_TIMEOUT(tab->findChild<QLineEdit*>("le_avg_interval")->text(), QString("17"),
                                      10000);
            checked = true;
        };
        DUTLLSOnUSBRS485Adapter c;
        QVERIFY(c.run(nullptr));
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QVERIFY(checked);
    }
};
ZM_TEST(DutLLSOnUSBTest)
#include "test_dutllsusb.moc"
