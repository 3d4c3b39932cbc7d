#include "app/zmconfigtool.h"
#include "common/applog.h"
#include "simlib/virtualadapter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char* argv[]) {
    // First of all: what Qt and the window say while they start belongs in debug.log too.
    zm::install_debug_log();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption demo_opt(
        QStringLiteral("demo"),
        QStringLiteral("Start in the demo: every form on a virtual adapter with simulated "
                       "equipment; no real adapter or port is opened."));
    parser.addOption(demo_opt);
    parser.process(app);

    const ZMConfigTool::PortFactory virtual_adapter = [] {
        return std::make_unique<zmsim::VirtualAdapter>();
    };
    const bool demo = parser.isSet(demo_opt);
    // In the demo hidapi is not even started.
    ZMConfigTool window(demo ? virtual_adapter() : zm::make_hidapi_port());
    window.set_demo_port_factory(virtual_adapter);
    if (demo)
        window.start_demo(); // before the first attempt to reach the adapter below
    window.show();
    // The first attempt to reach the adapter at start; the idle timer tries again every 2 s.
    QTimer::singleShot(0, &window, &ZMConfigTool::on_idle);
    QApplication::setStyle(QStringLiteral("plastique"));
    return app.exec();
}
