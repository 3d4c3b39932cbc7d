#pragma once
// A conversation with one kind of equipment behind the adapter, apart from any widget: it owns what was
// asked, what is still owed, its retries and time-outs. It is fed the adapter's packets (routed here by
// the holder) and the form's tick, sends through the link its form gives it, and tells the form what
// happened through signals that carry values. It never shows a box and never includes a form.
#include "devices/packetsender.h"
#include "link/adapterpacket.h"

#include <QObject>
#include <cstdint>

class ZMSession : public QObject {
    Q_OBJECT
  public:
    explicit ZMSession(QObject* parent = nullptr) : QObject(parent) {}

    void set_sender(zm::PacketSender::SendRaw send) { m_sender.set(std::move(send)); }
    const zm::PacketSender& sender() const { return m_sender; }

    // Received adapter packets, by type; each default ignores what this conversation does not speak.
    virtual void on_rs485_data(const uint8_t* data, int len) { (void)data, (void)len; }
    virtual void on_rs232_data(const uint8_t* data, int len) { (void)data, (void)len; }
    virtual void on_can_data(const zm::t_device_can_data& can) { (void)can; }
    virtual void on_config_value(const zm::t_device_config_param_value& value) { (void)value; }
    virtual void on_ble_data(const zm::t_ble_cfg_data_struct& ble) { (void)ble; }
    // The form's 500 ms tick: polls, resends and time-outs happen here.
    virtual void tick() {}

  private:
    zm::PacketSender m_sender;
};
