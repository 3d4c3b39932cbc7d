#include "app/zmconfigtool.h"
#include "common/applog.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    // First of all: what Qt and the window say while they start belongs in debug.log too.
    zm::install_debug_log();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    ZMConfigTool window;
    window.show();
    // The first attempt to reach the adapter at start; the idle timer tries again every 2 s.
    QTimer::singleShot(0, &window, &ZMConfigTool::on_idle);
    QApplication::setStyle(QStringLiteral("plastique"));
    return app.exec();
}
