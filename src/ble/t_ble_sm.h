#pragma once
// Drives the one BLE link of the adapter: connect, send an AT command and fetch its answer, disconnect.
// It never sees the transport: frames leave through send_ble_request, the adapter's link records come
// in through on_ble_packet, and time-outs count the device form's 500 ms ticks. One request at a time;
// a second one is refused, never queued, and every accepted request is reported once through
// on_complete (a delayed send that the link refuses is the exception: refusal and time-out, one tick).
#include "link/adapterpacket.h"

#include <QObject>
#include <QString>
#include <cstdint>

enum t_sm_res : int {
    sm_res_ok = 0,
    sm_res_timeout = 1,
    sm_res_link_lost = 2,
    sm_res_connected = 3,
    sm_res_not_connected = 4,
    sm_res_busy = 5,
    // The command does not fit a write frame; nothing was sent.
    sm_res_too_long = 6,
};

class t_ble_sm : public QObject {
    Q_OBJECT
  public:
    enum : uint8_t {
        BLE_OP_CONNECT = 0x81,
        BLE_OP_READ = 0x82,
        BLE_OP_WRITE = 0x83,
        BLE_OP_DISCONNECT = 0x84,
    };
    enum : int { STATE_IDLE = 0, STATE_WAITING = 1, STATE_DELAYED = 3 };
    enum : int { REQ_CONNECT = 0, REQ_DISCONNECT = 1, REQ_COMMAND = 2, REQ_DELAYED = 3 };
    static constexpr int CONNECT_TIMEOUT_TICKS = 40;
    static constexpr int COMMAND_TIMEOUT_TICKS = 10;
    static constexpr int DELAY_TICKS = 3;
    static constexpr uint8_t READ_LEN = 0x3C;
    // Data bytes a kind-3 record can carry after its kind and length bytes.
    static constexpr int DATA_MAX = zm::PACKET_SIZE - 3;

    explicit t_ble_sm(QObject* parent = nullptr);

    // mac: the six bytes as the device report gave them.
    void do_connect(const QByteArray& mac, uint8_t address_type);
    void do_disconnect();
    void send_cmd(const QString& text);
    void send_delayed(const QString& text);
    void on_tick();
    // Forgets the request in progress or waiting to go out, without reporting it: for a user who leaves
    // (closes the dialog) and must get the link dropped whatever was running. The link flag stays.
    void abandon();
    void on_ble_packet(const zm::t_ble_cfg_data_struct* record);

    int state() const { return sm_state; }
    bool is_link_down() const { return link_down != 0; }

  signals:
    // A frame payload for the adapter; valid only during the call.
    void send_ble_request(uint8_t* data, uint8_t len);
    // The outcome of a request; data (sm_res_ok only) is valid only during the call.
    void on_complete(t_sm_res res, uint8_t* data, uint8_t len);

  private:
    bool check_ready(bool is_command);
    void process_ble_state(const uint8_t* body);
    void complete(t_sm_res res, uint8_t* data = nullptr, uint8_t len = 0);

    int sm_state = STATE_IDLE;
    int link_down = 1;
    int req_kind = REQ_CONNECT;
    int tick_count = 0;
    QString pending_cmd;
    int timeout_ticks = 0;
};
