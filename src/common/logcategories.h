#pragma once
// One logging category per subsystem, so that a run can be narrowed to what is being looked at
// (QT_LOGGING_RULES="zm.*.debug=false;zm.lls.debug=true"). Every line still goes to debug.log with the
// same text; the category only decides whether it is written at all.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)     // zm.app: main window, holder, settings, logs
Q_DECLARE_LOGGING_CATEGORY(lcLink)    // zm.link: HID and serial transport, adapter packets, firmware
Q_DECLARE_LOGGING_CATEGORY(lcAdapter) // zm.adapter: adapter configuration and CAN test
Q_DECLARE_LOGGING_CATEGORY(lcLls)     // zm.lls: LLS sensors
Q_DECLARE_LOGGING_CATEGORY(lcBle)     // zm.ble: BLE sensors and base station
Q_DECLARE_LOGGING_CATEGORY(lcModbus)  // zm.modbus: flow meter
Q_DECLARE_LOGGING_CATEGORY(lcLaser)   // zm.laser: EzCad bridge and tracker lookups

namespace zm {
// One debug line, as qCDebug(cat).noquote() << text writes it, without building a QDebug stream: for the
// lines written for every packet, where the stream costs more than the rest of the packet's handling.
inline void debug_line(const QLoggingCategory& cat, const QString& text) {
    if (cat.isDebugEnabled())
        qt_message_output(QtDebugMsg, QMessageLogContext(nullptr, 0, nullptr, cat.categoryName()), text);
}
} // namespace zm
