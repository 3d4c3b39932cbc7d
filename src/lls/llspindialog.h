#pragma once
// Enters the sensor's current PIN and a new one. The PINs are hidden unless the technician asks to see
// them: the tool is used on shared bench PCs.
#include <QDialog>
#include <memory>

namespace Ui {
class LLSPINDialog;
}

class LLSPINDialog : public QDialog {
    Q_OBJECT
  public:
    explicit LLSPINDialog(QWidget* parent = nullptr);
    ~LLSPINDialog() override;

    void init_values(const QString& current_pin, const QString& new_pin);
    // The texts as typed; an empty new PIN means no change.
    void get_values(QString& current_pin, QString& new_pin) const;
    bool use_as_default() const;

  private slots:
    void on_cb_show_pin_toggled(bool checked);

  private:
    std::unique_ptr<Ui::LLSPINDialog> ui;
};
