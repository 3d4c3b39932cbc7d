#pragma once
// The fuel flow meter form: shows the data and settings its session polls from the meter, asks for a new
// address and pulses per litre, and loads the meter's firmware.
#include "firmware/fwsender.h"
#include "flowmeter/flowmetersession.h"
#include "flowmeter/zmmodbusbasedevice.h"

#include <QString>
#include <memory>

namespace Ui {
class ZMDFMDeviceForm;
}

class ZMDFMDevice : public ZMModbusBaseDevice {
    Q_OBJECT
  public:
    static constexpr int REBOOT_WAIT_MS = 1000;

    explicit ZMDFMDevice(QWidget* parent = nullptr);
    ~ZMDFMDevice() override;

    bool is_busy() const { return session->is_suspended(); }
    FlowMeterSession* flow_session() const { return session; }

    // An unsigned register value in single precision divided by `divisor`, as "%8.3f".
    static QString scaled_text(uint32_t value, float divisor);
    static uint16_t ppl_register_value(double ppl) { return zm::dfm::ppl_register_value(ppl); }

  public slots:
    void on_btn_set_modbus_address_clicked();
    void on_btn_set_ppl_clicked();
    void on_btn_fw_update_clicked();
    void on_btn_fw_load_clicked();

  public:
    // No button of this form is named pushButton; called directly. Neither is a slot, so setupUi does
    // not look for objects named after them.
    void on_pushButton_clicked();
    void on_modbus_data(uint16_t start_reg, uint16_t* reg_data, uint8_t reg_cnt) override;

  protected:
    void on_idle_tick() override;

  private:
    void reset_labels();
    void show_data_block(const zm::dfm::DataBlock& b);
    void show_settings_block(const zm::dfm::SettingsBlock& b);
    void show_adc_block(const zm::dfm::AdcBlock& b);
    void send_reboot();
    void load_firmware(bool reboot_first);
    zm::FwSendResult transfer_firmware(const QByteArray& image, bool reboot_first);

    ZMDFMDevice(FlowMeterSession* session, QWidget* parent);

    FlowMeterSession* session; // owned as a child
    std::unique_ptr<Ui::ZMDFMDeviceForm> ui;
};
