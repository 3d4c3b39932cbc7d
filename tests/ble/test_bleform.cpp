// The BLE devices form opened through the main window's "BLE" button, with the simulated adapter hearing
// a fuel sensor, a sensor tag, a "TD_" device, a tracker and a base station, and answering the link and
// AT command frames as the devices would.
#include "ble/blecommanddialog.h"
#include "ble/t_ble_csv_logs.h"
#include "ble/zmbledevice.h"
#include "common/applog.h"
#include "common/clock.h"
#include "common/settings.h"
#include "link/adapterpacket.h"
#include "simlib/sim_ble.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "support/while_box_open.h"
#include "support/window_rig.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

using namespace zmtest;
using namespace zmsim;

namespace {
enum { FUEL, TAG, TD, TRACKER, BASE };

SimBleDevice device(const char* mac_hex, const char* name, int8_t rssi, const QByteArray& adv) {
    SimBleDevice d;
    d.mac = QByteArray::fromHex(mac_hex);
    d.name = name;
    d.rssi = rssi;
    d.adv = adv;
    return d;
}

QString display_mac(QByteArray raw) {
    std::reverse(raw.begin(), raw.end());
    return QString(raw.toHex(':').toUpper());
}

// The depot: five devices, the form open, the clock in the test's hands.
struct Depot {
    WindowRig rig;
    ScriptedPrompts& prompts = rig.prompts;
    SimBle ble{rig.sim};
    std::shared_ptr<SimBleFuelSensor> fuel = std::make_shared<SimBleFuelSensor>();
    std::shared_ptr<SimBaseStation> base = std::make_shared<SimBaseStation>();
    ZMBLEDevice* form = nullptr;
    QTableWidget* table = nullptr;
    QListWidget* lines = nullptr;
    BLECommandDialog* dlg = nullptr;

    Depot() {
        // level 1500, freq 15625, 21.50 degrees, battery 87, state 1
        ble.devices << device("111111111101", "ZMD_FUEL", -50, QByteArray::fromHex("dc05 093d 6608 57 01"));
        ble.devices[FUEL].responder = fuel;
        // kind 2: 23 degrees, battery 50; tag temperature -10, humidity 65
        ble.devices << device("222222222202", "ZMD_SENS", -70,
                              QByteArray::fromHex("02 1700 32 00 f6ff 4100"));
        // level 300, battery 9 (90), 19 degrees, freq 40000, state 2
        ble.devices << device("333333333303", "TD_5", -60,
                              QByteArray::fromHex("00 2c01 09 13 00 409c0000 02"));
        ble.devices << device("444444444404", "ZMD_TR77", -80, QByteArray());
        ble.devices << device("555555555505", "ZMD_BASE", -40, QByteArray::fromHex("0000 0000 0000 64 00"));
        ble.devices[BASE].responder = base;
        ble.devices[BASE].address_type = 0;
        SimPeer p;
        p.mac = QByteArray::fromHex("a1a2a3a4a5a6");
        p.lvl = 700;
        base->peers << p;
        p.mac = QByteArray::fromHex("b1b2b3b4b5b6");
        p.bound = true;
        p.address = 9;
        base->peers << p;
        fuel->ct = {{100, 0}, {2000, 50}, {4000, 100}};

        // The bridge on any free port: this program then runs beside others that open the form.
        zm::open_settings("Laser")->setValue("ezcad_port", 0);
        rig.connect_link();
        form = rig.open<ZMBLEDevice>("btn_ble_device");
        if (form) {
            table = form->findChild<QTableWidget*>("tw_device_list");
            lines = form->findChild<QListWidget*>("lv_ble_data");
            dlg = form->command_dialog();
        }
        prompts.calls.clear();
    }
    void pump() { rig.pump(); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            zm::testing::advance_clock(500);
            form->on_idle_inner();
            pump();
        }
    }
    void hear(int i) {
        ble.advertise(i);
        pump();
    }
    void hear_all() {
        for (int i = 0; i < ble.devices.size(); ++i)
            hear(i);
    }
    int row_of(const QString& mac) const {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == mac)
                return r;
        return -1;
    }
    QStringList row(int r) const {
        QStringList out;
        for (int c = 0; c < table->columnCount(); ++c)
            out << table->item(r, c)->text();
        return out;
    }
    // Selects the device and presses "Установить связь"; the adapter connects at once.
    void connect_to(int i) {
        table->selectRow(row_of(display_mac(ble.devices[i].mac)));
        form->findChild<QPushButton*>("btn_ble_connect")->click();
        pump();
    }
    // Ticks until no command has gone out for longer than a command's time-out.
    void run_sequence() {
        int quiet = 0;
        for (int i = 0; i < 300 && quiet < 12; ++i) {
            const int before = ble.commands.size();
            tick();
            quiet = ble.commands.size() == before ? quiet + 1 : 0;
        }
    }
    QStringList dialog_log() const {
        QStringList out;
        auto* l = dlg->findChild<QListWidget*>("lw_log");
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    template <class W> W* w(const char* name) const { return dlg->findChild<W*>(QString::fromLatin1(name)); }
    QString text(const char* name) const {
        if (auto* le = w<QLineEdit>(name))
            return le->text();
        return w<QLabel>(name)->text();
    }
    void click(const char* name) { w<QPushButton>(name)->click(); }
    // The command texts since `from`.
    QStringList sent(int from) const { return ble.commands.mid(from); }

    // Plays a technician's steps, one "verb argument..." each; "mark" starts the commands the caller
    // compares. A step "box: A; B" runs A and B inside the next box the tool opens, as traffic that a
    // nested event loop delivers while the box waits.
    int mark = 0;
    std::unique_ptr<WhileBoxOpen> box;
    static int device_index(const QString& name) {
        return QStringList{"FUEL", "TAG", "TD", "TRACKER", "BASE"}.indexOf(name);
    }
    QTemporaryDir files;
    void play(const QStringList& steps) {
        for (const QString& step : steps) {
            const QString verb = step.section(' ', 0, 0);
            const QString arg = step.section(' ', 1);
            const QStringList a = arg.split(' ');
            if (verb == "box:") {
                if (!box)
                    box = std::make_unique<WhileBoxOpen>(prompts);
                const QStringList inner = arg.split("; ");
                box->action = [this, inner] { play(inner); };
            } else if (verb == "connect") {
                connect_to(device_index(a[0]));
            } else if (verb == "run") {
                run_sequence();
            } else if (verb == "tick") {
                tick(a[0].toInt());
            } else if (verb == "pump") {
                pump();
            } else if (verb == "click") {
                click(qPrintable(a[0]));
            } else if (verb == "type") { // type FIELD TEXT
                w<QLineEdit>(qPrintable(a[0]))->setText(a.value(1));
            } else if (verb == "refuse") {
                fuel->refuse_key = arg;
            } else if (verb == "commands") { // commands on|off
                ble.answer_commands = arg == "on";
            } else if (verb == "connects") {
                ble.answer_connect = arg == "on";
            } else if (verb == "disconnects") {
                ble.answer_disconnect = arg == "on";
            } else if (verb == "late-connect") {
                ble.report_connected(device_index(a[0]));
                pump();
            } else if (verb == "drop") {
                ble.drop_link();
                pump();
            } else if (verb == "close") {
                dlg->reject();
                pump();
            } else if (verb == "yes") {
                prompts.answers << QMessageBox::Yes;
            } else if (verb == "int") {
                prompts.ints << a[0].toInt();
            } else if (verb == "passwords") { // passwords USER MASTER ("-" for an empty field), then OK
                const QString user = a[0] == "-" ? QString("") : a[0];
                const QString master = a[1] == "-" ? QString("") : a[1];
                prompts.on_dialog = [user, master](QDialog* pd) {
                    pd->findChild<QLineEdit*>("le_user_password")->setText(user);
                    pd->findChild<QLineEdit*>("le_master_password")->setText(master);
                    pd->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                    return pd->result();
                };
            } else if (verb == "csv") { // csv READING;VOLUME|...: the file the import opens
                const QString path = files.filePath("table.csv");
                QFile f(path);
                f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                f.write("reading;volume\n" + arg.toLatin1().replace('|', '\n') + "\n");
                prompts.files << path;
                prompts.answers << QMessageBox::Yes;
            } else if (verb == "sensor-point") { // sensor-point AT READING VOLUME: the sensor's table grows
                fuel->ct.insert(a[0].toInt(), {uint16_t(a[1].toInt()), uint16_t(a[2].toInt())});
            } else if (verb == "select-point") {
                w<QTableWidget>("tw_calibration_table")->selectRow(a[0].toInt());
            } else if (verb == "peer-rssi") { // peer-rssi SLOT VALUE
                base->peers[a[0].toInt()].rssi = int8_t(a[1].toInt());
            } else if (verb == "free-slots") { // free-slots AT N: N empty slots in the station's list
                for (int i = 0; i < a[1].toInt(); ++i) {
                    SimPeer empty;
                    empty.mac = QByteArray(6, '\xFF');
                    base->peers.insert(a[0].toInt(), empty);
                }
            } else if (verb == "sort-peers") {
                w<QTableWidget>("tw_ble_base_peer_list")->sortByColumn(a[0].toInt(), Qt::AscendingOrder);
            } else if (verb == "select-peer") {
                auto* peers = w<QTableWidget>("tw_ble_base_peer_list");
                for (int r = 0; r < peers->rowCount(); ++r)
                    if (peers->item(r, 0)->text() == a[0])
                        peers->selectRow(r);
            } else if (verb == "answers-as-fuel") {
                ble.devices[device_index(a[0])].responder = fuel;
            } else if (verb == "mark") {
                mark = ble.commands.size();
            } else {
                QTest::qFail(qPrintable("unknown step: " + step), __FILE__, __LINE__);
            }
        }
    }
    // "what=value" facts after the steps: the dialog's passwords, a control's state, a field, a table.
    QString fact(const QString& what) const {
        const QString name = what.section(':', 1);
        if (what == "user")
            return dlg->get_user_password();
        if (what == "master")
            return dlg->get_master_password();
        if (what == "disconnects") {
            int n = 0;
            for (const QByteArray& p : ble.ble_payloads)
                n += uint8_t(p[0]) == 0x84;
            return QString::number(n);
        }
        if (what == "link")
            return QString::number(ble.connected);
        if (what.startsWith("enabled:"))
            return w<QWidget>(qPrintable(name))->isEnabled() ? "yes" : "no";
        if (what.startsWith("text:"))
            return text(qPrintable(name));
        if (what.startsWith("rows:"))
            return QString::number(w<QTableWidget>(qPrintable(name))->rowCount());
        if (what == "sensor-points")
            return QString::number(fuel->ct.size());
        return "<unknown fact " + what + ">";
    }
};

QString csv(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<none>");
}
} // namespace

class BLEFormTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        zm::testing::use_manual_clock();
        // Every test starts without device logs (the working directory is the program's, not the test's).
        for (const QFileInfo& f :
             QDir(".").entryInfoList({"*.log"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            f.isDir() ? QDir(f.filePath()).removeRecursively() : QFile::remove(f.filePath());
        zm::t_ble_csv_logs::shared().close_all(); // an open file of an earlier test would outlive its folder
        QDir("ble-logs").removeRecursively();
    }
    void cleanup() { zm::testing::use_real_clock(); }

    void opens_from_the_main_window() {
        Depot d;
        QVERIFY(d.form);
        QCOMPARE(d.rig.win->holder()->windowTitle(), QString("Датчики BLE Земарк"));
        QStringList headers;
        for (int c = 0; c < d.table->columnCount(); ++c)
            headers << d.table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"MAC", "Имя", "RSSI", "Уровень топлива", "Частота генератора",
                                       "Температура", "Батарея, %", "Состояние", "Обновление"}));
        QVERIFY(d.table->isSortingEnabled());
        QVERIFY(d.table->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(d.table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(d.table->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(d.form->findChild<QPushButton*>("btn_ble_connect")->text(), QString("Установить связь"));
        QCOMPARE(d.form->findChild<QPushButton*>("ble_disconnect_button")->text(),
                 QString("Разорвать связь"));
        QCOMPARE(d.dlg->windowTitle(), QString("Параметры BLE ДУТа"));
    }

    void every_device_type_gets_its_row_and_log() {
        Depot d;
        LogCapture cap;
        d.hear_all();
        d.ble.devices << device("666666666606", "Phone", -30, QByteArray()); // no device of ours
        d.hear(5);
        QCOMPARE(d.table->rowCount(), 5);
        QCOMPARE(d.row(d.row_of("01:11:11:11:11:11")),
                 (QStringList{"01:11:11:11:11:11", "ZMD_FUEL_011111111111", "-50", "1500", "15625", "21.5",
                              "87", "1", "0"}));
        QCOMPARE(d.row(d.row_of("02:22:22:22:22:22")),
                 (QStringList{"02:22:22:22:22:22", "ZMD_SENS_022222222222", "-70", "0", "0", "23", "50",
                              "temp: -10; hum: 65", "0"}));
        QCOMPARE(d.row(d.row_of("03:33:33:33:33:33")),
                 (QStringList{"03:33:33:33:33:33", "TD_5_033333333333", "-60", "300", "40000", "19", "90",
                              "2", "0"}));
        QCOMPARE(
            d.row(d.row_of("04:44:44:44:44:44")),
            (QStringList{"04:44:44:44:44:44", "ZMD_TR77_044444444444", "-80", "0", "0", "0", "0", "0", "0"}));
        // User data: raw MAC, type, address type, time of the report.
        const int base = d.row_of("05:55:55:55:55:55");
        QCOMPARE(d.table->item(base, 0)->data(Qt::UserRole).toByteArray().toHex(),
                 QByteArray("555555555505"));
        QCOMPARE(d.table->item(base, 1)->data(Qt::UserRole).toInt(), 3);
        QCOMPARE(d.table->item(base, 2)->data(Qt::UserRole).toInt(), 0);
        QVERIFY(qAbs(d.table->item(base, 8)->data(Qt::UserRole).toLongLong() -
                     QDateTime::currentSecsSinceEpoch()) < 5);

        // Report lines, newest on top, above the laser bridge's server line; the stranger is in the debug
        // log only.
        QCOMPARE(d.lines->count(), 6);
        QCOMPARE(d.lines->item(0)->text(), QString("ZMD_BASE 05:55:55:55:55:55 -40 0 ZMD_BASE"));
        QCOMPARE(d.lines->item(4)->text(), QString("ZMD_FUEL 01:11:11:11:11:11 -50 1 ZMD_FUEL"));
        QVERIFY(d.lines->item(5)->text().startsWith("TCP Server "));
        QVERIFY(cap.contains("Phone 06:66:66:66:66:66 -30 1"));

        // CSV lines for all but the tag of a known kind (gathered lines written as the form's timer would).
        zm::t_ble_csv_logs::shared().flush();
        const QRegularExpression line(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d;1500;15625;21\.5;87;-50\n$)");
        QVERIFY2(line.match(csv("ble-logs/ZMD_FUEL_011111111111.log")).hasMatch(),
                 qPrintable(csv("ble-logs/ZMD_FUEL_011111111111.log")));
        QVERIFY(csv("ble-logs/TD_5_033333333333.log").endsWith(";300;40000;19;90;-60\n"));
        QVERIFY(csv("ble-logs/ZMD_TR77_044444444444.log").endsWith(";0;0;0;0;-80\n"));
        QVERIFY(csv("ble-logs/ZMD_BASE_055555555555.log").endsWith(";0;0;0;100;-40\n"));
        QVERIFY(!QFile::exists("ble-logs/ZMD_SENS_022222222222.log"));
        QVERIFY(!QFile::exists("ble-logs/Phone_066666666666.log"));
        QCOMPARE(QDir(".").entryList({"*_0*.log"}, QDir::Files), QStringList()); // none outside the folder

        // A second report: the same row, a second CSV line.
        d.ble.devices[FUEL].rssi = -55;
        d.hear(FUEL);
        QCOMPARE(d.table->rowCount(), 5);
        QCOMPARE(d.table->item(d.row_of("01:11:11:11:11:11"), 2)->text(), QString("-55"));
        zm::t_ble_csv_logs::shared().flush();
        QCOMPARE(csv("ble-logs/ZMD_FUEL_011111111111.log").count('\n'), 2);
    }

    void a_radio_name_never_leaves_the_working_directory() {
        Depot d;
        d.ble.devices << device("777777777707", "TD_/../../x", -60, QByteArray());
        d.hear(5);
        QCOMPARE(d.table->item(0, 1)->text(), QString("TD_/../../x_077777777777"));
        zm::t_ble_csv_logs::shared().flush();
        QVERIFY(csv("ble-logs/TD________x_077777777777.log").endsWith(";-60\n"));
        QCOMPARE(QDir("ble-logs").entryList({"*.log"}, QDir::Files).filter("TD_").size(), 1);
        QVERIFY(QDir("..").entryList({"*077777777777*"}).isEmpty());
        QVERIFY(QDir("../..").entryList({"*077777777777*"}).isEmpty());
    }

    void an_unwritable_log_keeps_the_row() {
        Depot d;
        QDir().mkpath("ble-logs/ZMD_TR77_044444444444.log"); // a directory where the file should be
        LogCapture cap;
        d.hear(TRACKER);
        QVERIFY(cap.contains("Error open log file: ble-logs/ZMD_TR77_044444444444.log"));
        QCOMPARE(d.table->rowCount(), 1);
    }

    void age_counts_up_and_a_report_resets_it() {
        Depot d;
        d.hear(FUEL);
        d.hear(TD);
        d.tick(6); // 3 s
        QCOMPARE(d.table->item(d.row_of("01:11:11:11:11:11"), 8)->text(), QString("3"));
        d.hear(FUEL);
        QCOMPARE(d.table->item(d.row_of("01:11:11:11:11:11"), 8)->text(), QString("0"));
        d.tick(2);
        QCOMPARE(d.table->item(d.row_of("01:11:11:11:11:11"), 8)->text(), QString("1"));
        QCOMPARE(d.table->item(d.row_of("03:33:33:33:33:33"), 8)->text(), QString("4"));
    }

    // A transmitter advertising a known name from random addresses: the table keeps the 2,000 devices
    // heard most recently (a device heard again counts as new, whenever it was first heard), the report
    // list its newest 1,000 lines, and each says once that it drops. The list is sorted by RSSI all along.
    void a_crowd_of_random_addresses_keeps_the_devices_heard_last() {
        Depot d;
        LogCapture cap;
        d.table->sortByColumn(2, Qt::AscendingOrder);
        QRandomGenerator rnd(24);
        QStringList heard; // display MACs of the random devices, in the order heard
        auto hear_random = [&](int n) {
            for (int i = 0; i < n; ++i) {
                // Four random bytes and the running number, so that no two addresses are equal. A sensor
                // tag of a known kind writes no CSV line, so the run's new-file budget is left alone.
                QByteArray mac(6, '\0');
                const quint32 r = rnd.generate();
                std::memcpy(mac.data(), &r, 4);
                mac[4] = static_cast<char>(heard.size() & 0xFF);
                mac[5] = static_cast<char>(heard.size() >> 8);
                SimBleDevice dev = d.ble.devices[TAG];
                dev.mac = mac;
                dev.rssi = static_cast<int8_t>(-30 - int(r % 60));
                const QByteArray packet = SimBle::device_report(dev);
                zm::t_ble_cfg_data_struct rec =
                    zm::decode_ble_cfg(reinterpret_cast<const uint8_t*>(packet.constData()));
                d.form->on_ble_data_received(&rec);
                heard << display_mac(mac);
            }
        };
        d.hear(FUEL); // heard first, and again late enough to stay
        hear_random(3500);
        d.hear(FUEL);
        hear_random(1500);
        d.tick(); // the ages of the kept rows are refreshed; no dropped row is touched

        QCOMPARE(d.table->rowCount(), ZMBLEDevice::DEVICES_MAX);
        QSet<QString> expected(heard.end() - (ZMBLEDevice::DEVICES_MAX - 1), heard.end());
        expected << "01:11:11:11:11:11";
        QSet<QString> shown;
        for (int r = 0; r < d.table->rowCount(); ++r)
            shown << d.table->item(r, 0)->text();
        QCOMPARE(shown.size(), ZMBLEDevice::DEVICES_MAX);
        QVERIFY(shown == expected);
        QCOMPARE(cap.count("BLE device list holds 2000 devices"), 1);
        // A dropped device heard again gets a row of its own again, in place of the least recent one.
        d.hear(TD);
        QCOMPARE(d.table->rowCount(), ZMBLEDevice::DEVICES_MAX);
        QVERIFY(d.row_of("03:33:33:33:33:33") >= 0);
        QCOMPARE(d.row_of(heard[heard.size() - ZMBLEDevice::DEVICES_MAX + 1]), -1);

        QCOMPARE(d.lines->count(), ZMBLEDevice::DATA_LINES_MAX);
        QVERIFY(d.lines->item(0)->text().startsWith("TD_5 03:33:33:33:33:33 "));
        QVERIFY(d.lines->item(1)->text().startsWith("ZMD_SENS " + heard.last() + " "));
        QCOMPARE(cap.count("BLE report list holds its 1000 newest lines"), 1);
    }

    // A name made to look like a line of its own stays one line, escaped, in the list and in debug.log.
    void a_forged_line_in_a_radio_name_stays_one_line() {
        Depot d;
        SimBleDevice dev = device("888888888808", "TD_", -60, QByteArray());
        QByteArray packet = SimBle::device_report(dev);
        packet.replace(2 + 7, 23, "TD_\n12:00:00.000 Debug:"); // the whole 23-byte name field
        QFile::remove("debug.log");
        const QtMessageHandler previous = qInstallMessageHandler(zm::debug_log_handler);
        d.rig.sim.push_packet(packet);
        d.pump();
        qInstallMessageHandler(previous);

        const QString shown = R"(TD_\x0a12:00:00.000 Debug: 08:88:88:88:88:88 -60 1)";
        QCOMPARE(d.lines->item(0)->text(), shown + R"( TD_\x0a12:00:00.000 Debug:)");
        QFile f("debug.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList log = QString::fromUtf8(f.readAll()).split('\n');
        QCOMPARE(log.filter("12:00:00.000 Debug:").size(), 1);
        QVERIFY2(log.filter("12:00:00.000 Debug:").first().endsWith("Debug: " + shown),
                 qPrintable(log.filter("12:00:00.000 Debug:").first()));
        zm::t_ble_csv_logs::shared().flush();
        QVERIFY(QFile::exists("ble-logs/TD__12_00_00_000_Debug__088888888888.log"));
    }

    // A device that echoes the command it got, password and all: the echo is logged masked.
    void an_echoed_password_is_masked() {
        struct Echo : SimBleResponder {
            QByteArray respond(const QString& cmd) override { return text_block(cmd); }
        };
        Depot d;
        d.ble.devices << device("999999999909", "ZMD_TR9", -60, QByteArray());
        d.ble.devices[5].responder = std::make_shared<Echo>();
        d.hear(5);
        d.connect_to(5);
        d.run_sequence();
        LogCapture cap;
        d.form->ble_cmd_request("AT+PRMS=9172,700,1000,20000,0,4095,1");
        d.run_sequence();
        QCOMPARE(d.ble.commands.last(), QString("AT+PRMS=9172,700,1000,20000,0,4095,1"));
        QVERIFY2(cap.contains("REPLY:AT+PRMS=****,700,1000,20000,0,4095,1"),
                 qPrintable(cap.lines().join('\n')));
        QVERIFY(cap.lines().filter("9172").isEmpty());
        QStringList dialog_log;
        for (int i = 0; i < d.dlg->findChild<QListWidget*>("lw_log")->count(); ++i)
            dialog_log << d.dlg->findChild<QListWidget*>("lw_log")->item(i)->text();
        QVERIFY(!dialog_log.filter("REPLY:AT+PRMS=****,700").isEmpty());
        QVERIFY(dialog_log.filter("9172").isEmpty());
    }

    // Whatever column the list is sorted by, the cells of one device stay in one row, also when the
    // update changes the sorted column and when a new device arrives.
    void sorted_rows_stay_whole_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("MAC") << 0 << int(Qt::AscendingOrder);
        QTest::newRow("RSSI") << 2 << int(Qt::AscendingOrder);
        QTest::newRow("level, descending") << 3 << int(Qt::DescendingOrder);
        QTest::newRow("state") << 7 << int(Qt::AscendingOrder);
        QTest::newRow("age") << 8 << int(Qt::DescendingOrder);
    }
    void sorted_rows_stay_whole() {
        QFETCH(int, column);
        QFETCH(int, order);
        Depot d;
        d.hear(FUEL);
        d.hear(TD);
        d.hear(TRACKER);
        d.tick(4);
        d.table->sortByColumn(column, Qt::SortOrder(order));
        // The fuel sensor and the tracker swap places on RSSI and level; the tracker ages.
        d.ble.devices[FUEL].rssi = -90;
        d.ble.devices[FUEL].adv = QByteArray::fromHex("0100 093d 6608 57 01");
        d.ble.devices[TRACKER].rssi = -10;
        d.hear(FUEL);
        d.hear(TRACKER);
        d.hear(BASE);
        d.tick(2);
        d.hear(TAG);
        QCOMPARE(d.table->rowCount(), 5);
        const QMap<QString, QString> expected{
            {"01:11:11:11:11:11", "ZMD_FUEL_011111111111|-90|1|1"},
            {"02:22:22:22:22:22", "ZMD_SENS_022222222222|-70|0|temp: -10; hum: 65"},
            {"03:33:33:33:33:33", "TD_5_033333333333|-60|300|2"},
            {"04:44:44:44:44:44", "ZMD_TR77_044444444444|-10|0|0"},
            {"05:55:55:55:55:55", "ZMD_BASE_055555555555|-40|0|0"}};
        QStringList sorted;
        for (int r = 0; r < d.table->rowCount(); ++r) {
            const QStringList c = d.row(r);
            QCOMPARE(QString("%1|%2|%3|%4").arg(c[1], c[2], c[3], c[7]), expected.value(c[0]));
            QCOMPARE(display_mac(d.table->item(r, 0)->data(Qt::UserRole).toByteArray()), c[0]);
            sorted << c[column];
        }
        // Numbers sort by value, text as text.
        QStringList expected_order = sorted;
        const bool numeric = column != 0 && column != 7;
        std::sort(expected_order.begin(), expected_order.end(),
                  [numeric](const QString& a, const QString& b) {
                      return numeric ? a.toDouble() < b.toDouble() : a < b;
                  });
        if (order == Qt::DescendingOrder)
            std::reverse(expected_order.begin(), expected_order.end());
        QCOMPARE(sorted, expected_order);
    }

    // Connecting to the fuel sensor: the dialog shows its page, the connection sequence goes out one
    // command at a time, each on the fourth tick after the previous answer, and fills the dialog.
    void connect_runs_the_connection_sequence() {
        Depot d;
        d.hear_all();
        d.connect_to(FUEL);
        QVERIFY(d.dlg->isVisible());
        QVERIFY(d.dlg->isModal());
        QCOMPARE(d.w<QTabWidget>("tw_pages")->currentIndex(), 0);
        QCOMPARE(d.ble.ble_payloads.first().left(8).toHex(), QByteArray("8111111111110101"));
        QCOMPARE(d.ble.connected, FUEL);
        QStringList log = d.dialog_log();
        QVERIFY(log.contains("Установка связи... MAC: 01:11:11:11:11:11; device_type: 0; address_type: 1"));
        QCOMPARE(log.first(), QString("Отправка команды: AT+TVER=?"));
        QVERIFY(log.contains("Соединение установлено"));
        QVERIFY(!d.w<QPushButton>("btn_save_settings")->isEnabled());

        const QStringList sequence{"AT+TVER=?", "AT+PRMS=?", "AT+PRM1=?",
                                   "AT+CDAT=?", "AT+CAL1=?", "AT+CAL2=?"};
        for (const QString& cmd : sequence) {
            const int before = d.ble.commands.size();
            d.tick(3);
            QCOMPARE(d.ble.commands.size(), before); // three ticks: nothing yet
            d.tick();
            QCOMPARE(d.sent(before), QStringList{cmd}); // the fourth: the command, answered at once
        }
        d.tick(10);
        QCOMPARE(d.ble.commands, sequence);

        QCOMPARE(d.text("le_dut_len"), QString("700"));
        QCOMPARE(d.text("le_freq_max"), QString("20000"));
        QCOMPARE(d.text("le_temp_c"), QString("735"));
        QCOMPARE(d.text("le_escort_id"), QString("1"));
        QCOMPARE(d.text("lbl_fw_version"), QString("2.15"));
        QCOMPARE(d.text("lbl_hw_version"), QString("HW1"));
        QCOMPARE(d.text("lbl_cur_temp"), QString("21.5"));
        QCOMPARE(d.text("lbl_cur_battery"), QString("87"));
        QCOMPARE(d.text("lbl_empty_state"), QString("ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень"));
        auto* ct = d.w<QTableWidget>("tw_calibration_table");
        QCOMPARE(ct->rowCount(), 3);
        QCOMPARE(ct->item(1, 0)->text(), QString("2000"));
        QCOMPARE(ct->item(1, 1)->text(), QString("50"));
        QVERIFY(d.w<QPushButton>("btn_save_settings")->isEnabled());
        log = d.dialog_log();
        QVERIFY(log.contains("Калибровочная таблица, часть 2"));
        QVERIFY(log.contains("freq: 4000; level: 100"));
        QVERIFY(log.contains("SM completed. res: 0; data_len: 59"));
    }

    void save_sends_the_three_writes_in_order() {
        Depot d;
        d.hear_all();
        d.connect_to(FUEL);
        d.run_sequence();
        d.w<QLineEdit>("le_dut_len")->setText("800");
        d.w<QLineEdit>("le_escort_id")->setText("42");
        const int from = d.ble.commands.size();
        d.click("btn_save_settings");
        QVERIFY(!d.w<QPushButton>("btn_save_settings")->isEnabled());
        QCOMPARE(d.text("lbl_cur_level"), QString("-")); // reset until read again
        d.run_sequence();
        QCOMPARE(d.sent(from), (QStringList{"AT+PRMS=9172,800,1000,20000,0,4095,0", "AT+TVER=9172,42",
                                            "AT+PRM1=9172,10,0,735,1,"}));
        QCOMPARE(d.fuel->dut_len, 800);
        QCOMPARE(d.fuel->escort_id, 42);
        QVERIFY(d.w<QPushButton>("btn_save_settings")->isEnabled());

        // A field that does not parse: nothing is sent, nothing is said.
        d.w<QLineEdit>("le_freq_min")->setText("12a");
        d.click("btn_save_settings");
        d.run_sequence();
        QCOMPARE(d.ble.commands.size(), from + 3);
        QVERIFY(d.prompts.calls.isEmpty());
    }

    void a_password_error_stops_the_sequence() {
        Depot d;
        d.hear_all();
        d.fuel->refuse_key = "PRMS"; // the second command of six
        d.connect_to(FUEL);
        d.run_sequence();
        QCOMPARE(d.ble.commands, (QStringList{"AT+TVER=?", "AT+PRMS=?"}));
        QCOMPARE(d.prompts.calls.size(), 1);
        QCOMPARE(d.prompts.calls[0].kind, QString("information"));
        QCOMPARE(d.prompts.calls[0].title, QString("Ошибка пароля"));
        QCOMPARE(d.prompts.calls[0].text,
                 QString("Неправильный пароль. Проверьте пароли и попробуйте еще раз"));
        QVERIFY(d.w<QPushButton>("btn_save_settings")->isEnabled());

        // A single command after it is answered on its own: the stopped sequence does not go on.
        d.click("btn_update_data");
        d.pump();
        QCOMPARE(d.ble.commands.last(), QString("AT+CDAT=?")); // at once, not on the fourth tick
        d.run_sequence();
        QCOMPARE(d.ble.commands, (QStringList{"AT+TVER=?", "AT+PRMS=?", "AT+CDAT=?"}));
        QCOMPARE(d.text("lbl_cur_level"), QString("1500"));
    }

    void a_single_command_while_a_sequence_runs_is_refused() {
        Depot d;
        d.hear_all();
        d.connect_to(FUEL);
        d.tick(4); // TVER answered; PRMS scheduled
        d.click("btn_update_data");
        QCOMPARE(d.dialog_log().first(), QString("Предидущая команда не выполнена"));
        d.run_sequence();
        // The sequence went on whole; the refused command never went out.
        QCOMPARE(d.ble.commands,
                 (QStringList{"AT+TVER=?", "AT+PRMS=?", "AT+PRM1=?", "AT+CDAT=?", "AT+CAL1=?", "AT+CAL2=?"}));
    }

    void closing_the_dialog_disconnects() {
        Depot d;
        d.hear_all();
        d.connect_to(FUEL);
        d.run_sequence();
        d.dlg->reject();
        d.pump();
        QCOMPARE(d.ble.ble_payloads.last().left(1).toHex(), QByteArray("84"));
        QCOMPARE(d.ble.connected, -1);
        QCOMPARE(d.dialog_log().first(), QString("Соединение прервано"));
    }

    void closing_mid_sequence_drops_the_rest() {
        Depot d;
        d.hear_all();
        d.connect_to(FUEL);
        d.tick(5); // TVER answered, PRMS waiting to go out
        d.dlg->reject();
        d.pump();
        QCOMPARE(d.ble.ble_payloads.last().left(1).toHex(), QByteArray("84"));
        d.tick(20);
        QCOMPARE(d.ble.commands, QStringList{"AT+TVER=?"});
        QCOMPARE(d.ble.connected, -1);
    }

    void failures_are_logged_in_the_dialog() {
        Depot d;
        d.hear_all();
        d.ble.answer_connect = false;
        d.connect_to(FUEL);
        d.tick(41);
        QCOMPARE(d.dialog_log().first(), QString("Таймаут ожидания выполнения команды"));
        d.dlg->reject();
        d.pump();

        d.ble.answer_connect = true;
        d.connect_to(FUEL);
        d.ble.answer_commands = false;
        d.tick(4 + 11);
        QCOMPARE(d.dialog_log().first(), QString("Таймаут ожидания выполнения команды"));
        d.ble.drop_link();
        d.pump();
        d.click("btn_update_data");
        QCOMPARE(d.dialog_log().first(), QString("Соединение не установлено"));
    }

    void changing_both_passwords_sends_one_sequence() {
        Depot d;
        d.hear_all();
        d.connect_to(FUEL);
        d.run_sequence();
        LogCapture cap;
        d.prompts.answers << QMessageBox::Yes;
        d.prompts.on_dialog = [](QDialog* pd) {
            pd->findChild<QLineEdit*>("le_user_password")->setText("7777");
            pd->findChild<QLineEdit*>("le_master_password")->setText("88888888");
            return int(QDialog::Accepted);
        };
        const int from = d.ble.commands.size();
        d.click("btn_change_passwords");
        d.run_sequence();
        QCOMPARE(d.sent(from), (QStringList{"AT+SUPW=9172,7777,", "AT+SMPW=50318462,88888888,"}));
        QCOMPARE(d.fuel->user_password, QString("7777"));
        QCOMPARE(d.fuel->master_password, QString("88888888"));
        QCOMPARE(d.dlg->get_user_password(), QString("7777"));
        // No password in any log line or log list.
        QStringList all = cap.lines() + d.dialog_log();
        for (int i = 0; i < d.lines->count(); ++i)
            all << d.lines->item(i)->text();
        for (const QString& l : all)
            for (const char* pw : {"9172", "7777", "50318462", "88888888"})
                QVERIFY2(!l.contains(pw), qPrintable(l));
        QVERIFY(d.dialog_log().contains("Выполняем команду AT+SMPW=****,****,"));

        // Then a setting goes out with the new password.
        d.w<QLineEdit>("le_escort_id")->setText("5");
        d.click("btn_save_settings");
        d.run_sequence();
        QCOMPARE(d.fuel->escort_id, 5);
    }

    void base_station_peers_and_binding() {
        Depot d;
        d.hear_all();
        d.connect_to(BASE);
        QCOMPARE(d.w<QTabWidget>("tw_pages")->currentIndex(), 1);
        d.run_sequence();
        QCOMPARE(d.ble.commands.size(), 10); // TVER, SPED, eight LBND
        QCOMPARE(d.ble.commands[2], QString("AT+LBND=9172,0,"));
        QCOMPARE(d.text("le_ble_base_rs485_port_speed"), QString("19200"));
        auto* peers = d.w<QTableWidget>("tw_ble_base_peer_list");
        QCOMPARE(peers->rowCount(), 2);
        QCOMPARE(peers->item(1, 0)->text(), QString("B6:B5:B4:B3:B2:B1"));
        QCOMPARE(peers->item(1, 9)->text(), QString("9"));

        d.prompts.ints << 7;
        peers->selectRow(0);
        const int from = d.ble.commands.size();
        d.click("btn_ble_base_bind");
        d.run_sequence();
        QCOMPARE(d.sent(from), (QStringList{"AT+BIND=9172,A6:A5:A4:A3:A2:A1,7", "AT+LBND=9172,0"}));
        QVERIFY(d.base->peers[0].bound);
        QCOMPARE(peers->item(0, 9)->text(), QString("7"));
    }

    void pages_by_device_type_data() {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("sequence");
        QTest::newRow("sensor tag") << int(TAG) << 2 << QStringList{"AT+TVER=?"};
        QTest::newRow("tracker") << int(TRACKER) << 2 << QStringList{"AT+TVER=?"};
        QTest::newRow("TD_") << int(TD) << 0 << QStringList{"AT+TVER=?", "AT+PRMS=?", "AT+PRM1=?",
                                                            "AT+CDAT=?", "AT+CAL1=?", "AT+CAL2=?"};
    }
    void pages_by_device_type() {
        QFETCH(int, device);
        QFETCH(int, page);
        QFETCH(QStringList, sequence);
        Depot d;
        d.hear_all();
        d.ble.devices[device].responder = d.fuel;
        d.connect_to(device);
        QCOMPARE(d.w<QTabWidget>("tw_pages")->currentIndex(), page);
        QVERIFY(d.w<QTabWidget>("tw_pages")->tabBar()->isHidden());
        d.run_sequence();
        QCOMPARE(d.ble.commands, sequence);
    }

    // Every answer goes to the request that asked it, and every action to the device and the record the
    // technician chose. Each row is a technician's steps; the commands after "mark" and the facts listed
    // are what the device and the dialog must end up with.
    void answers_and_actions_reach_their_own_device_data() {
        QTest::addColumn<QString>("steps"); // separated by " / "
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("facts");
        // The save stopped on its first write; two quick updates, the second refused as busy, must not
        // wake it: the update's answer is the update's.
        QTest::newRow("a refused single command does not resume a stopped save")
            << "connect FUEL / run / refuse PRMS / click btn_save_settings / run / refuse / mark / "
               "click btn_update_data / click btn_update_data / run"
            << QStringList{"AT+CDAT=?"} << QStringList{"text:lbl_cur_level=1500"};
        QTest::newRow("a refused single command does not resume a stopped table import")
            << "connect FUEL / run / refuse CALD / csv 100;0|250;15 / click btn_ct_import_csv / run / refuse "
               "/ "
               "mark / click btn_update_data / click btn_update_data / run"
            << QStringList{"AT+CDAT=?"} << QStringList{"sensor-points=3"};
        // The dialog was closed while the connect waited; the adapter says "connected" after all.
        QTest::newRow("a late connection after the dialog closed is dropped at once")
            << "connects off / connect FUEL / tick 2 / disconnects off / close / mark / late-connect FUEL / "
               "tick 12"
            << QStringList{} << QStringList{"disconnects=2"};
        QTest::newRow("a late connection after the disconnect is dropped too")
            << "connects off / connect FUEL / tick 2 / close / mark / late-connect FUEL / tick 12"
            << QStringList{} << QStringList{"disconnects=2", "link=-1"};
        // Sensor X was read; sensor Y stays silent until "Обновить данные" is answered.
        QTest::newRow("a new device shows nothing of the previous one and writes nothing unread")
            << "connect FUEL / run / close / tick 12 / answers-as-fuel TD / commands off / connect TD / "
               "tick 16 / commands on / click btn_update_data / run / mark / click btn_save_settings / run / "
               "click btn_calibrate_empty / run"
            << QStringList{}
            << QStringList{"text:le_dut_len=", "text:le_escort_id=", "rows:tw_calibration_table=0",
                           "enabled:btn_save_settings=no", "enabled:btn_ct_remove_record=no"};
        QTest::newRow("a new device shows none of the previous station's peers")
            << "connect BASE / run / close / tick 12 / commands off / mark / connect FUEL / tick 16"
            << QStringList{"AT+TVER=?"}
            << QStringList{"rows:tw_ble_base_peer_list=0", "enabled:btn_ble_base_unbind=no"};
        // Password changes hold only once the device acknowledged them.
        QTest::newRow("a refused password change keeps the old password")
            << "connect FUEL / run / refuse SUPW / yes / passwords 7777 88888888 / mark / "
               "click btn_change_passwords / run / refuse / type le_escort_id 5 / click btn_save_settings / "
               "run"
            << QStringList{"AT+SUPW=9172,7777,", "AT+PRMS=9172,700,1000,20000,0,4095,0", "AT+TVER=9172,5",
                           "AT+PRM1=9172,10,0,735,1,"}
            << QStringList{"user=9172", "master=50318462"};
        QTest::newRow("an unanswered password change keeps the old password")
            << "connect FUEL / run / commands off / yes / passwords 7777 - / mark / click "
               "btn_change_passwords / "
               "tick 16"
            << QStringList{"AT+SUPW=9172,7777,"} << QStringList{"user=9172", "master=50318462"};
        QTest::newRow("a lost link keeps the old password")
            << "connect FUEL / run / commands off / yes / passwords - 88888888 / mark / "
               "click btn_change_passwords / tick 5 / drop"
            << QStringList{"AT+SMPW=50318462,88888888,"} << QStringList{"master=50318462"};
        QTest::newRow("the user change held, the master change refused")
            << "connect FUEL / run / refuse SMPW / yes / passwords 7777 88888888 / mark / "
               "click btn_change_passwords / run"
            << QStringList{"AT+SUPW=9172,7777,", "AT+SMPW=50318462,88888888,"}
            << QStringList{"user=7777", "master=50318462"};
        // "AT+CAL1=?" goes out; its answer, a fresh table, lands while the question about point 3 is open.
        const QString delete_point_during_reread = " / type le_ble_cmd AT+CAL1=? / click btn_exec_cmd / "
                                                   "select-point 2 / yes / box: pump / mark / "
                                                   "click btn_ct_remove_record / run";
        QTest::newRow("a point whose number changed under the question is not deleted")
            << "connect FUEL / run / sensor-point 0 50 0" + delete_point_during_reread << QStringList{}
            << QStringList{"sensor-points=4", "rows:tw_calibration_table=4"};
        QTest::newRow("a point whose table did not change is deleted")
            << "connect FUEL / run" + delete_point_during_reread
            << QStringList{"AT+CALD=9172,2,", "AT+CDAT=?", "AT+PRMS=?"} << QStringList{"sensor-points=2"};
        // Sorted by RSSI, the chosen peer moves to another row while the address is asked for.
        QTest::newRow("bind goes to the peer chosen, wherever its row moved")
            << "connect BASE / run / sort-peers 3 / peer-rssi 0 -10 / type le_ble_base_cmd AT+LBND=9172,0, / "
               "click btn_exec_ble_base_cmd / select-peer A6:A5:A4:A3:A2:A1 / int 7 / box: pump / mark / "
               "click btn_ble_base_bind / run"
            << QStringList{"AT+BIND=9172,A6:A5:A4:A3:A2:A1,7", "AT+LBND=9172,0"} << QStringList{};
        // The station lists the second peer in slot 3: the pair to read again is 2 and 3.
        QTest::newRow("bind re-reads the pair of the peer's slot, not of its row")
            << "free-slots 1 2 / connect BASE / run / select-peer B6:B5:B4:B3:B2:B1 / int 7 / mark / "
               "click btn_ble_base_bind / run"
            << QStringList{"AT+BIND=9172,B6:B5:B4:B3:B2:B1,7", "AT+LBND=9172,2"} << QStringList{};
        QTest::newRow("unbind re-reads the pair of the peer's slot")
            << "free-slots 1 2 / connect BASE / run / select-peer B6:B5:B4:B3:B2:B1 / yes / mark / "
               "click btn_ble_base_unbind / run"
            << QStringList{"AT+BIND=9172,B6:B5:B4:B3:B2:B1,255", "AT+LBND=9172,2"} << QStringList{};
    }
    void answers_and_actions_reach_their_own_device() {
        QFETCH(QString, steps);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, facts);
        Depot d;
        d.hear_all();
        d.play(steps.split(" / "));
        QCOMPARE(d.sent(d.mark), sent);
        for (const QString& f : facts)
            QCOMPARE(f.section('=', 0, 0) + "=" + d.fact(f.section('=', 0, 0)), f);
    }

    void connect_without_a_selection_does_nothing() {
        Depot d;
        d.hear_all();
        d.form->findChild<QPushButton*>("btn_ble_connect")->click();
        d.pump();
        QVERIFY(!d.dlg->isVisible());
        QVERIFY(d.ble.ble_payloads.isEmpty());
    }
};
ZM_TEST(BLEFormTest)
#include "test_bleform.moc"
