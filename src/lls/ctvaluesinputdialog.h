#pragma once
// Asks for one calibration point: a sensor reading and the volume of fuel at it.
#include <QDialog>
#include <memory>

namespace Ui {
class CTValuesInputDialog;
}

class CTValuesInputDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CTValuesInputDialog(QWidget* parent = nullptr);
    ~CTValuesInputDialog() override;

    // False unless both fields hold a decimal number in 0..65534.
    bool get_values(int& value, int& volume) const;

  private:
    std::unique_ptr<Ui::CTValuesInputDialog> ui;
};
