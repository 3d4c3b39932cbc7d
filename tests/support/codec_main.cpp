#include "support/test_registry.h"

#include <QCoreApplication>

// The codec tests run without a GUI: Qt Core is all a codec may need.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return zmtest::run_all(argc, argv);
}
