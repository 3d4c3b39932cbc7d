#pragma once
// Base of every device form: knows the exchanger, builds adapter packets, receives packets routed to
// it by type, hands serial-bus bytes to the conversation it shows, and runs a 500 ms idle tick. The
// protocols themselves live in their subsystems' sessions.
#include "devices/packetsender.h"
#include "link/adapterpacket.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

class tcBaseExchanger;
class ZMSession;
struct t_lls_data_read_reply;

class ZMBaseDevice : public QWidget {
    Q_OBJECT
  public:
    static constexpr int REPLY_LIMIT_MS = 500;

    explicit ZMBaseDevice(QWidget* parent = nullptr);
    ~ZMBaseDevice() override;

    void set_exchanger(tcBaseExchanger* exchanger) { m_exchanger = exchanger; }
    tcBaseExchanger* exchanger() const { return m_exchanger; }
    bool link_up() const { return m_link_up; }

    // The conversation this form shows, when it has one: the holder routes received packets to it, the
    // form's tick drives it, and it sends through this form's link (so a closed form's session sends
    // nothing). Not owned.
    void attach_session(ZMSession* session);
    ZMSession* session() const { return m_session; }

    // The holder closed: the form's code may still be on the stack behind a box or a transfer, but from
    // here on it sends nothing and its tick stops. Said once; the form is deleted later by its holder.
    void close_form();
    bool form_closed() const { return m_form_closed; }

    // While one lives, the form runs an operation that must not be cut short or interleaved (a firmware
    // transfer): every control of the form that could start something is disabled, and the holder
    // refuses Esc and the window's X. A pulled adapter still ends it (its sends then fail).
    class LongOperation {
      public:
        explicit LongOperation(ZMBaseDevice* form);
        ~LongOperation();
        LongOperation(const LongOperation&) = delete;
        LongOperation& operator=(const LongOperation&) = delete;

      private:
        QPointer<ZMBaseDevice> form;
        std::vector<QPointer<QWidget>> disabled;
    };
    bool long_operation_running() const { return m_long_operations > 0; }

    // Send operations: true when the packet was handed to the exchanger.
    bool send_raw(uint8_t* packet, uint8_t len);
    bool send_packet(uint8_t packet_type, const uint8_t* data, uint8_t len);
    bool send_rs485(const uint8_t* data, uint8_t len);
    bool send_rs232(const uint8_t* data, uint8_t len);
    bool send_ble_frame(const uint8_t* data, uint8_t len);
    bool send_can_frames(const zm::t_can_frame* frames, uint8_t param, uint8_t count);

    void touch_activity();
    bool activity_elapsed(uint32_t seconds);
    bool activity_period_elapsed() { return activity_elapsed(activity_period); }

  protected:
    virtual void on_idle_hook() {}
    virtual void on_idle_tick() {}
    // Called once when the holder closes; forms stop what they run on their own (timers, links).
    virtual void on_form_closed() {}

  public:
    // Packet hooks the holder calls directly. Not slots: setupUi wires every slot named on_<x>_<y> by
    // name and warns for each one no child matches.
    virtual void on_can_data_received(zm::t_device_can_data* can_data);
    virtual void on_config_param_value(zm::t_device_config_param_value* config_data);
    virtual void on_ble_data_received(zm::t_ble_cfg_data_struct* ble_fuel_data);
    virtual void on_lls_data_received(t_lls_data_read_reply* lls_data, uint8_t data_len);
    virtual void on_hid_connect();
    virtual void on_hid_disconnect();

    void on_raw_data_received() {}
    void on_rs485_data_received(uint8_t* data, uint8_t len);
    void on_rs232_data_received(uint8_t* data, uint8_t len);
    void on_idle_inner();

  protected:
    tcBaseExchanger* m_exchanger = nullptr;
    QTimer idle_timer;
    qint64 last_activity = 0;
    uint32_t activity_period = 10;
    bool m_link_up = false;

  private:
    zm::PacketSender m_sender;
    ZMSession* m_session = nullptr;
    bool m_form_closed = false;
    int m_long_operations = 0;
};
