// Pictures of every form as the demo shows it, for the README: the tool on its virtual adapter, each
// form opened from the main window in turn and left to fill for a few seconds of real time, then saved as
// <form>.png in the folder named on the command line. scripts/screenshots.sh runs it offscreen.
#include "app/zmconfigtool.h"
#include "ble/blecommanddialog.h"
#include "ble/zmbledevice.h"
#include "common/applog.h"
#include "common/settings.h"
#include "devices/zmdeviceholder.h"
#include "simlib/modelessprompts.h"
#include "simlib/virtualadapter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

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
    zmsim::ModelessPrompts prompts;

    const ZMConfigTool::PortFactory virtual_adapter = [] {
        return std::make_unique<zmsim::VirtualAdapter>();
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
