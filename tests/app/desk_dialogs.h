#pragma once
// Every dialog of the tool, built as its form builds it: for the tests that look at each one.
#include "ble/blecommanddialog.h"
#include "ble/passworddialog.h"
#include "lls/ctvaluesinputdialog.h"
#include "lls/llsnetworkdialog.h"
#include "lls/llspindialog.h"
#include "lls/serialsetupdialog.h"
#include "lls/zmllsnewsensordialog.h"

#include <QMetaType>
#include <QTest>
#include <functional>

using MakeWidget = std::function<QWidget*()>;
Q_DECLARE_METATYPE(MakeWidget)

namespace zmtest {
inline void add_dialog_rows() {
    QTest::addColumn<MakeWidget>("make");
    QTest::newRow("values") << MakeWidget([] { return new CTValuesInputDialog; });
    QTest::newRow("network") << MakeWidget([] { return new LLSNetworkDialog; });
    QTest::newRow("pin") << MakeWidget([] { return new LLSPINDialog; });
    QTest::newRow("serial") << MakeWidget([] { return new SerialSetupDialog; });
    QTest::newRow("new sensor") << MakeWidget([] { return new ZMLLSNewSensorDialog; });
    QTest::newRow("password") << MakeWidget([] { return new PasswordDialog; });
    QTest::newRow("ble parameters") << MakeWidget([] { return new BLECommandDialog; });
}
} // namespace zmtest
