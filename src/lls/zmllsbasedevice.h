#pragma once
// A device form that speaks LLS on the RS485 line: sends LLS requests and gets the sensors' replies
// reassembled and checked by the base form's LLS hook.
#include "devices/zmbasedevice.h"
#include "lls/llsframer.h"
#include "lls/llsprotocol.h"

class ZMLLSBaseDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    explicit ZMLLSBaseDevice(QWidget* parent = nullptr);

    // LLS requests (frames built by the LLS codec), sent as RS485 bus requests.
    bool send_lls_read_data(uint8_t address);
    bool send_lls_read_param(uint8_t address, uint8_t idx);
    bool send_lls_write_param(uint8_t address, const t_param_value& pv);

    // Bytes of the reply being reassembled; 0 while waiting for a reply to start.
    int lls_held() const { return framer.held(); }

  private:
    zm::PacketSender lls_sender;

    // Ties the pure framer to this form: the form's (overridable) reply table, its clock, its handler.
    class FramerHook : public t_bus_reply_hook {
      public:
        explicit FramerHook(ZMLLSBaseDevice* owner) : owner(owner) {}
        bool take(const uint8_t* data, int len) override;
        void deliver() override;
        void expire() override;

      private:
        ZMLLSBaseDevice* owner;
        t_lls_data_read_reply reply;
    };

    t_lls_framer framer;
    FramerHook hook{this};
};
