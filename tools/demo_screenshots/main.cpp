// Pictures of every form as the demo shows it, for the README: the tool on its virtual adapter, each
// form opened from the main window in turn and left to fill for a few seconds of real time, then saved as
// <form>.png in the folder named on the command line. scripts/screenshots.sh runs it offscreen.
#include "app/zmconfigtool.h"
#include "ble/blecommanddialog.h"
#include "ble/zmbledevice.h"
#include "calibration/pouringwizard.h"
#include "calibration/t_pouring_session.h"
#include "common/applog.h"
#include "common/clock.h"
#include "common/settings.h"
#include "devices/zmdeviceholder.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/modelessprompts.h"
#include "simlib/simtank.h"
#include "simlib/virtualadapter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <functional>
#include <mutex>

namespace {
constexpr int kFillMs = 4000; // enough for every form to read its device and show live values

void run_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget* w, const QString& dir, const QString& name) {
    // A list that takes lines fast holds its repaints for a moment; a grab then would show it blank.
    for (int i = 0; i < 50; ++i) {
        bool held = false;
        for (QWidget* child : w->findChildren<QWidget*>())
            held = held || !child->updatesEnabled();
        if (!held)
            break;
        run_for(10);
    }
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(path);
    QTextStream(stderr) << (ok ? "wrote " : "could not write ") << path << "\n";
    return ok;
}

// Runs the event loop until `done` holds, for at most ms; whether it does.
bool run_until(const std::function<bool()>& done, int ms) {
    for (int waited = 0; !done() && waited < ms; waited += 100)
        run_for(100);
    return done();
}

// Answers "yes" to the next question only: the pouring wizard's offer to carry on a calibration.
struct Prompts : zmsim::ModelessPrompts {
    bool yes_once = false;
    QMessageBox::StandardButton question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons) override {
        const bool yes = yes_once;
        yes_once = false;
        return yes ? QMessageBox::Yes : QMessageBox::No;
    }
};

// The pouring calibration's pages on the first LLS sensor, whose probe stands in `tank` meanwhile: the
// set-up, a step settling after two portions, and (from a calibration left in the sensor's file, as a
// technician who carries one on finds it) the review and the written table.
bool pouring_pictures(ZMLLSDevice* form, zmsim::DemoEquipment& eq, SimTank& tank, Prompts& prompts,
                      const QString& out) {
    LLSTab* tab = form->tabs().value(0);
    auto* start = tab ? tab->findChild<QPushButton*>(QStringLiteral("btn_pouring")) : nullptr;
    if (!start || !run_until([start] { return start->isEnabled(); }, 20000)) {
        QTextStream(stderr) << "pouring: the sensor was not loaded\n";
        return false;
    }
    const auto pour = [&eq, &tank](double litres) {
        std::lock_guard<std::mutex> l(eq.m);
        tank.pour(litres, zm::now_ms());
    };
    {
        std::lock_guard<std::mutex> l(eq.m);
        eq.lls.sensor(tab->sensor_address)->set_tank(&tank);
    }
    start->click();
    auto* wizard = tab->findChild<PouringWizard*>();
    if (!wizard)
        return false;
    const auto child = [&wizard](const char* name) {
        return wizard->findChild<QWidget*>(QString::fromLatin1(name));
    };
    static_cast<QSpinBox*>(child("sb_seconds"))->setValue(3); // a short settle, so the pictures come soon
    run_for(500);
    bool ok = save(wizard, out, QStringLiteral("pouring_setup"));
    static_cast<QPushButton*>(child("btn_start"))->click();
    for (int portion = 1; portion <= 2; ++portion) {
        const int taken = wizard->points().size();
        if (!run_until([&] { return wizard->points().size() > taken; }, 20000))
            return false;
        pour(100);
        static_cast<QPushButton*>(child("btn_poured"))->click();
    }
    run_for(1500);
    ok = save(wizard, out, QStringLiteral("pouring_pour")) && ok;
    wizard->reject();
    run_for(300);

    // A whole calibration in the sensor's file, read off the tank's curve.
    t_pouring_session s;
    s.volume = 1000;
    s.band = 2;
    s.seconds = 10;
    for (int litres = 0; litres <= s.volume; litres += 100) {
        s.plan << litres;
        s.points << t_pouring_point{litres, int(std::lround(tank.curve(litres)))};
    }
    QDir().mkpath(QString::fromLatin1(t_pouring_session::FOLDER));
    QFile file(t_pouring_session::file_for(QStringLiteral("lls_%1").arg(tab->sensor_address)));
    if (!file.open(QIODevice::WriteOnly) || file.write(s.to_json()) < 0)
        return false;
    file.close();
    prompts.yes_once = true;
    start->click();
    wizard = tab->findChild<PouringWizard*>();
    if (!wizard || wizard->points().size() != s.points.size())
        return false;
    run_for(500);
    ok = save(wizard, out, QStringLiteral("pouring_review")) && ok;
    static_cast<QPushButton*>(child("btn_write"))->click();
    ok = run_until([&wizard] { return wizard->finished(); }, 30000) && ok;
    ok = save(wizard, out, QStringLiteral("pouring_write")) && ok;
    wizard->reject();
    run_for(300);
    std::lock_guard<std::mutex> l(eq.m);
    eq.lls.sensor(tab->sensor_address)->set_tank(nullptr);
    return ok;
}

// Selects the first row of the BLE list whose name starts so, and connects to it.
bool connect_to_first(ZMBLEDevice* form, const QString& name) {
    auto* table = form->findChild<QTableWidget*>(QStringLiteral("tw_device_list"));
    for (int r = 0; table && r < table->rowCount(); ++r) {
        if (table->item(r, 1) && table->item(r, 1)->text().startsWith(name)) {
            table->selectRow(r);
            form->findChild<QPushButton*>(QStringLiteral("btn_ble_connect"))->click();
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: demo_screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(out))
        return 1;
    // A fresh working directory: no INI, window sizes or logs of anyone's come into the pictures.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    zm::install_debug_log();
    zm::open_settings(QStringLiteral("Laser"))->setValue(QStringLiteral("ezcad_port"), 0);
    QApplication::setStyle(QStringLiteral("plastique"));
    Prompts prompts;

    // One set of equipment behind whichever virtual adapter the window makes.
    const auto equipment = std::make_shared<zmsim::DemoEquipment>();
    SimTank tank(1000, 120, 3980);
    tank.settle_ms = 500;
    const ZMConfigTool::PortFactory virtual_adapter = [equipment] {
        return std::make_unique<zmsim::VirtualAdapter>(equipment);
    };
    ZMConfigTool window(virtual_adapter());
    window.set_demo_port_factory(virtual_adapter);
    window.start_demo();
    window.show();
    run_for(kFillMs / 2);
    bool ok = save(&window, out, QStringLiteral("main"));

    const struct {
        const char* button;
        const char* name;
    } forms[] = {{"btn_dut_device", "lls"}, {"btn_dfm_device", "flowmeter"},
                 {"btn_ble_device", "ble"}, {"btn_ble_base_device", "blebase"},
                 {"btn_config", "config"},  {"btn_can_device", "can"}};
    for (const auto& f : forms) {
        window.findChild<QPushButton*>(QString::fromLatin1(f.button))->click();
        ZMDeviceHolder* holder = window.holder();
        if (!holder) {
            QTextStream(stderr) << f.name << ": the form did not open\n";
            ok = false;
            continue;
        }
        run_for(kFillMs);
        ok = save(holder, out, QString::fromLatin1(f.name)) && ok;
        if (auto* lls = qobject_cast<ZMLLSDevice*>(holder->device()))
            ok = pouring_pictures(lls, *equipment, tank, prompts, out) && ok;
        // The BLE form's command dialog, on a fuel sensor that has answered its reads.
        if (auto* ble = qobject_cast<ZMBLEDevice*>(holder->device())) {
            if (connect_to_first(ble, QStringLiteral("ZMD_FUEL"))) {
                run_for(4 * kFillMs); // its six reads go out a couple of seconds apart
                ok = save(ble->command_dialog(), out, QStringLiteral("ble_sensor")) && ok;
                ble->command_dialog()->reject();
                run_for(500);
            }
        }
        holder->reject();
        run_for(500);
    }
    return ok ? 0 : 1;
}
