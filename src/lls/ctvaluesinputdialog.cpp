#include "lls/ctvaluesinputdialog.h"

#include "ui_ctvaluesinputdialog.h"

#include <QIntValidator>

namespace {
constexpr int kMaxValue = 65534;

// A validator still lets "99999" stand in the field (it is an intermediate state while typing), and the
// value goes to the sensor as 16 bits: so the range is checked again here.
bool parse_field(const QString& text, int& out) {
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n < 0 || n > kMaxValue)
        return false;
    out = n;
    return true;
}
} // namespace

CTValuesInputDialog::CTValuesInputDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CTValuesInputDialog>()) {
    ui->setupUi(this);
    // Digits only, whatever the system locale: a group separator would pass the validator but not the parse.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    for (QLineEdit* le : {ui->le_dut_value, ui->le_dut_volume}) {
        auto* v = new QIntValidator(0, kMaxValue, le);
        v->setLocale(c);
        le->setValidator(v);
    }
}

CTValuesInputDialog::~CTValuesInputDialog() = default;

bool CTValuesInputDialog::get_values(int& value, int& volume) const {
    int a = 0;
    int b = 0;
    if (!parse_field(ui->le_dut_value->text(), a) || !parse_field(ui->le_dut_volume->text(), b))
        return false;
    value = a;
    volume = b;
    return true;
}
