#pragma once
// Edits a sensor's network address and RS485 port speed; the caller decides what to send.
#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class LLSNetworkDialog;
}

class LLSNetworkDialog : public QDialog {
    Q_OBJECT
  public:
    explicit LLSNetworkDialog(QWidget* parent = nullptr);
    ~LLSNetworkDialog() override;

    // A speed the list does not offer shows 19200.
    void init_values(uint32_t speed, uint8_t address);
    // speed is always set. False when the address text is not a decimal number in 0..255; address is
    // then left untouched.
    bool get_values(int& speed, uint8_t& address) const;

  private:
    std::unique_ptr<Ui::LLSNetworkDialog> ui;
};
