#include "lls/zmllsnewsensordialog.h"

#include "common/prompts.h"
#include "ui_zmllsnewsensordialog.h"

#include <algorithm>

ZMLLSNewSensorDialog::ZMLLSNewSensorDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ZMLLSNewSensorDialog>()) {
    ui->setupUi(this);
}

ZMLLSNewSensorDialog::~ZMLLSNewSensorDialog() = default;

bool ZMLLSNewSensorDialog::get_values(int& address, QString& name) {
    name = ui->le_sensor_name->text();
    const QString t = ui->le_sensor_id->text();
    bool ok = false;
    qlonglong n = 0;
    // Only the lower-case prefix marks hex: "0X22" is not taken for 34 by accident.
    if (t.startsWith(QLatin1String("0x"))) {
        const QString digits = t.mid(2);
        // The number parser would take a second "0x" or a sign; the technician typed neither on purpose.
        const bool plain_hex = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
        if (plain_hex)
            n = digits.toLongLong(&ok, 16);
    } else {
        n = t.toLongLong(&ok, 10);
    }
    if (!ok) {
        zm::prompts().warning(this, tr("Ошибка"), tr("Неправильный номер датчика (должен быть 100 или 0x22"));
        return false;
    }
    if (n < 0 || n > 255) {
        zm::prompts().warning(this, tr("Ошибка"),
                              tr("Номер датчика должен находится в промежутке от 0 до 255"));
        return false;
    }
    address = static_cast<int>(n);
    return true;
}
