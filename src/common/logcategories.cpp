/*
 * Defines the categories declared in the header, each as a function returning its category object.
 */
#include "common/logcategories.h"

Q_LOGGING_CATEGORY(lcApp, "zm.app")
Q_LOGGING_CATEGORY(lcLink, "zm.link")
Q_LOGGING_CATEGORY(lcAdapter, "zm.adapter")
Q_LOGGING_CATEGORY(lcLls, "zm.lls")
Q_LOGGING_CATEGORY(lcBle, "zm.ble")
Q_LOGGING_CATEGORY(lcModbus, "zm.modbus")
Q_LOGGING_CATEGORY(lcLaser, "zm.laser")
