#pragma once
// The conversation with the fuel flow meter: on every tick it reads the next of its three register blocks
// (unless suspended), decodes each answered block into values, and writes its address, its pulses per
// litre and the reboot command.
#include "flowmeter/flowmeterregisters.h"
#include "flowmeter/modbussession.h"

class FlowMeterSession : public ModbusSession {
    Q_OBJECT
  public:
    explicit FlowMeterSession(QObject* parent = nullptr) : ModbusSession(parent) {}

    // While suspended (a write or a firmware transfer under way) no block is polled.
    void set_suspended(bool on) { suspended = on; }
    bool is_suspended() const { return suspended; }

    // Each: true when the write was handed to the adapter.
    bool write_address(uint16_t address);
    bool write_ppl(uint16_t register_value);
    bool send_reboot();

    // Polls the next block, then forgets a read past its reply limit: a poll renews the transaction
    // before the expiry sees it.
    void tick() override;

  signals:
    void data_block(const zm::dfm::DataBlock& block);
    void settings_block(const zm::dfm::SettingsBlock& block);
    void adc_block(const zm::dfm::AdcBlock& block);
    // A write of `value` to register `reg` was handed to the adapter (the journal waits for it to be
    // read back).
    void write_sent(quint16 reg, quint16 value);

  protected:
    void take_reply(quint16 start_reg, const QByteArray& registers) override;

  private:
    int poll_step = 0;
    bool suspended = false;
};
