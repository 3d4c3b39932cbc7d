// The pouring wizard on the BLE parameter dialog of a fuel sensor, the sensor standing in a horizontal
// cylindrical tank, through the simulated adapter and the form's link.
#include "ble/blecommanddialog.h"
#include "ble/zmbledevice.h"
#include "calibration/pouringwizard.h"
#include "common/settings.h"
#include "journal/journalwait.h"
#include "pouringdriver.h"
#include "simlib/sim_ble.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <cmath>

using namespace zmtest;
using namespace zmsim;

namespace {
// One fuel sensor in a 2000-litre tank whose probe reads 150 empty and 3950 full; the form open.
struct Station {
    WindowRig rig;
    InstalledJournal journal; // in place of the main window's, which keeps its file in the working folder
    SimBle ble{rig.sim};
    std::shared_ptr<SimBleFuelSensor> fuel = std::make_shared<SimBleFuelSensor>();
    SimTank tank{2000, 150, 3950, 7};
    ZMBLEDevice* form = nullptr;
    pourtest::Driver d;

    Station() {
        SimBleDevice dev;
        dev.mac = QByteArray::fromHex("111111111101");
        dev.adv = QByteArray::fromHex("dc05093d66085701");
        dev.responder = fuel;
        ble.devices << dev;
        fuel->ct = {{100, 0}, {2000, 50}, {4000, 100}};
        fuel->tank = &tank;
        zm::open_settings("Laser")->setValue("ezcad_port", 0);
        rig.connect_link();
        form = rig.open<ZMBLEDevice>("btn_ble_device");
        d.tank = &tank;
        d.tick = [this] {
            zm::testing::advance_clock(500);
            form->on_idle_inner();
            rig.pump();
        };
    }
    BLECommandDialog* dialog() const { return form->command_dialog(); }
    void connect_sensor() {
        ble.advertise(0);
        rig.pump();
        form->device_list()->selectRow(0);
        form->findChild<QPushButton*>("btn_ble_connect")->click();
        rig.pump();
        for (int i = 0; i < 40; ++i)
            d.tick();
    }
    bool open() {
        dialog()->findChild<QPushButton*>("btn_pouring")->click();
        d.wizard = dialog()->findChild<PouringWizard*>();
        return d.wizard != nullptr;
    }
    QStringList table_commands() const { return ble.commands.filter(QRegularExpression("^AT\\+CAL[AD]=")); }
    QVector<t_ct_row> sensor_table() const {
        QVector<t_ct_row> out;
        for (const auto& p : fuel->ct)
            out << t_ct_row{p.first, p.second};
        return out;
    }
};
} // namespace

class PouringBLETest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        zm::testing::use_manual_clock();
        pourtest::forget_sessions();
    }
    void cleanup() { zm::testing::use_real_clock(); }

    // Twenty-seven portions fill the sensor's twenty-eight points. Each lies within a unit of the tank's
    // curve; the write is one sequence (removals, additions, both table parts) and the table read back
    // holds exactly the points.
    void full_table_follows_the_tank() {
        Station s;
        QVERIFY(s.form);
        s.connect_sensor();
        QVERIFY(s.open());
        s.d.set_up(2000, 27);
        s.d.click("btn_start");
        QVERIFY(s.d.run_to_review());
        const QVector<t_pouring_point> pts = s.d.wizard->points();
        QCOMPARE(pts.size(), 28);
        for (const t_pouring_point& p : pts)
            QVERIFY2(
                std::abs(p.reading - s.tank.curve(p.litres)) <= 1.0,
                qPrintable(
                    QString("%1 l: %2 against %3").arg(p.litres).arg(p.reading).arg(s.tank.curve(p.litres))));
        QVERIFY(s.table_commands().isEmpty());
        QVERIFY(QFile::exists("pouring/ble_011111111111.json"));

        const int from = s.ble.commands.size();
        s.d.click("btn_write");
        QVERIFY(s.d.wait_finished(600));
        QStringList keys;
        for (const QString& c : s.ble.commands.mid(from))
            if (!c.startsWith("AT+CDAT"))
                keys << c.mid(3, 4);
        QStringList expected = {"CALD", "CALD", "CALD"};
        for (int i = 0; i < 28; ++i)
            expected << "CALA";
        expected << "PRMS"
                 << "CAL1"
                 << "CAL2";
        QCOMPARE(keys, expected);
        QCOMPARE(s.ble.commands.filter("AT+CALD=").mid(0, 3),
                 (QStringList{"AT+CALD=9172,2,", "AT+CALD=9172,1,", "AT+CALD=9172,0,"}));
        QVERIFY(t_pouring_plan::same_records(s.sensor_table(), t_pouring_plan::rows(pts)));
        QVERIFY2(s.d.text("lbl_write_state").contains("ровно эти точки (28)"),
                 qPrintable(s.d.text("lbl_write_state")));
        QVERIFY(!QFile::exists("pouring/ble_011111111111.json"));
        // The dialog's own table shows what was read back.
        QCOMPARE(s.dialog()->calibration_rows().size(), 28);
        // The journal: the table the sensor now holds, once, after its records' own entries.
        QString table;
        for (const t_ct_row& r : s.sensor_table())
            table += QString("%1;%2\n").arg(r.reading).arg(r.volume);
        const QStringList rows = s.journal.rows();
        QCOMPARE(rows.filter(QRegularExpression("^ct_table\\|")), QStringList{"ct_table|ok||||" + table});
        QVERIFY2(rows.last().startsWith("ct_table|"), qPrintable(rows.last()));
    }

    // The sensor refuses an addition: the sequence stops there and the wizard says the write did not
    // complete, keeping the points for another try.
    void a_refused_write_is_reported() {
        Station s;
        QVERIFY(s.form);
        s.connect_sensor();
        QVERIFY(s.open());
        s.d.set_up(2000, 3);
        s.d.click("btn_start");
        QVERIFY(s.d.run_to_review());
        s.fuel->refuse_key = "CALA";
        s.d.click("btn_write");
        QVERIFY(s.d.wait_finished(200));
        QVERIFY2(s.d.text("lbl_write_state").contains("датчик отказал в команде"),
                 qPrintable(s.d.text("lbl_write_state")));
        QCOMPARE(s.table_commands().filter("AT+CALA=").size(), 1);
        QVERIFY(s.ble.commands.filter("AT+CAL1=?").size() == 1); // only the connection's read
        QVERIFY(QFile::exists("pouring/ble_011111111111.json"));
    }

    // The radio link drops before Write: nothing reaches the sensor, and once it is connected again the
    // wizard offers the points taken.
    void a_lost_link_keeps_the_points_for_later() {
        Station s;
        QVERIFY(s.form);
        s.connect_sensor();
        QVERIFY(s.open());
        s.d.set_up(2000, 10);
        s.d.click("btn_start");
        QVERIFY(s.d.wait_point());
        s.d.pour();
        QVERIFY(s.d.wait_point());
        s.ble.drop_link();
        for (int i = 0; i < 10 && !s.d.wizard->sensor_lost(); ++i)
            s.d.tick();
        QVERIFY(s.d.wizard->sensor_lost());
        QVERIFY(s.d.text("lbl_status").contains("ничего не записано"));
        QVERIFY(s.table_commands().isEmpty());
        s.d.wizard->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFile::exists("pouring/ble_011111111111.json"));

        s.connect_sensor();
        s.rig.prompts.answers << QMessageBox::Yes;
        QVERIFY(s.open());
        QVERIFY2(s.rig.prompts.calls.last().text.contains("взято точек 2 из 11"),
                 qPrintable(s.rig.prompts.calls.last().text));
        QCOMPARE(s.d.wizard->points().size(), 2);
        QVERIFY(s.table_commands().isEmpty());
    }
};

ZM_TEST(PouringBLETest)
#include "test_pouring_ble.moc"
