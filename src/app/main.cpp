#include "app/zmconfigtool.h"
#include "common/applog.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    ZMConfigTool window;
    zm::install_debug_log();
    window.show();
    QApplication::setStyle(QStringLiteral("plastique"));
    return app.exec();
}
