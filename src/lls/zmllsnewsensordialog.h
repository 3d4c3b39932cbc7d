#pragma once
// Asks for the address and name of a sensor to add to the LLS sensors form.
#include <QDialog>
#include <memory>

namespace Ui {
class ZMLLSNewSensorDialog;
}

class ZMLLSNewSensorDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ZMLLSNewSensorDialog(QWidget* parent = nullptr);
    ~ZMLLSNewSensorDialog() override;

    // Called after the dialog was accepted. The address is "0x" + hex or decimal, 0..255; a bad one is
    // explained in a warning box and gives false with address untouched. The name may be empty.
    bool get_values(int& address, QString& name);

  private:
    std::unique_ptr<Ui::ZMLLSNewSensorDialog> ui;
};
