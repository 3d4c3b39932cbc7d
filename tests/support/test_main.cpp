/*
 * Runs every registered test class inside a QApplication, which the widget tests need.
 */
#include "support/test_registry.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return zmtest::run_all(argc, argv);
}
