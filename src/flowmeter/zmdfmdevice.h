#pragma once
// The fuel flow meter form: polls the meter's three register blocks in turn over Modbus RTU, shows its
// data and settings, writes its address and pulses per litre, and loads its firmware.
#include "firmware/fwsender.h"
#include "flowmeter/zmmodbusbasedevice.h"

#include <QString>
#include <memory>

namespace Ui {
class ZMDFMDeviceForm;
}

class ZMDFMDevice : public ZMModbusBaseDevice {
    Q_OBJECT
  public:
    // The meter answers unit 255 whatever network address it has.
    static constexpr uint8_t UNIT = 255;
    static constexpr uint16_t BLOCK_DATA = 1000;
    static constexpr uint16_t BLOCK_SETTINGS = 2000;
    static constexpr uint16_t BLOCK_ADC = 3000;
    static constexpr uint16_t BLOCK_REGS = 16;
    static constexpr uint16_t REG_NETADDRESS = 2000;
    static constexpr uint16_t REG_REBOOT = 2002;
    static constexpr uint16_t REG_PPL = 2004;
    static constexpr uint16_t REBOOT_CMD = 5555;
    static constexpr int REBOOT_WAIT_MS = 1000;
    static constexpr double PPL_MAX = 655.35;

    explicit ZMDFMDevice(QWidget* parent = nullptr);
    ~ZMDFMDevice() override;

    bool is_busy() const { return busy; }

    // An unsigned register value in single precision divided by `divisor`, as "%8.3f".
    static QString scaled_text(uint32_t value, float divisor);
    // Pulses per litre as register 2004 holds them: hundredths, in single precision, truncated.
    static uint16_t ppl_register_value(double ppl);

  public slots:
    void on_btn_set_modbus_address_clicked();
    void on_btn_set_ppl_clicked();
    void on_pushButton_clicked();
    void on_btn_fw_update_clicked();
    void on_btn_fw_load_clicked();
    void on_modbus_data(uint16_t start_reg, uint16_t* reg_data, uint8_t reg_cnt) override;

  protected:
    void on_idle_tick() override;

  private:
    void reset_labels();
    void show_data_block(const uint8_t* regs, int count);
    void show_settings_block(const uint8_t* regs, int count);
    void show_adc_block(const uint8_t* regs, int count);
    void send_reboot();
    void load_firmware(bool reboot_first);
    zm::FwSendResult transfer_firmware(const QByteArray& image, bool reboot_first);

    std::unique_ptr<Ui::ZMDFMDeviceForm> ui;
    int poll_step = 0;
    bool busy = false;
};
