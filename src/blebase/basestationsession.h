#pragma once
// The conversation with a BLE base station on RS485: one peer record asked for every tick, cycling
// through the station's peer list, and the bind and unbind writes. The station speaks the LLS framing
// with reply lengths of its own; replies are reassembled here and handed on as decoded values.
#include "blebase/blebaseprotocol.h"
#include "devices/zmsession.h"
#include "lls/llsframer.h"

class BaseStationSession : public ZMSession {
    Q_OBJECT
  public:
    explicit BaseStationSession(QObject* parent = nullptr);

    // Peers the station reported in its last record.
    int peers() const { return peer_count; }
    // Bytes of the reply being reassembled; 0 while waiting for a reply to start.
    int held() const { return framer.held(); }

    // Each: false when no frame went out (no MAC, or the link refused it).
    bool bind(const QByteArray& mac, uint8_t address);
    bool unbind(const QByteArray& mac, uint8_t address);

    void on_rs485_data(const uint8_t* data, int len) override;
    // Asks for the next peer, and drops a partial reply that stopped coming.
    void tick() override;

  signals:
    void peer_received(const zm::t_base_peer_frame& frame);
    void bind_replied(const zm::t_base_bind_reply& reply);

  private:
    void take_reply(const t_lls_data_read_reply& reply);
    bool send_bind(uint8_t param_idx, const QByteArray& mac, uint8_t address);

    t_lls_framer framer;
    int peer_count = 0;
    int peer_index = 0;
    uint8_t cmd_id = 0; // the command last sent, for the log
};
