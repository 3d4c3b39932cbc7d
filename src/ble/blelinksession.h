#pragma once
// The conversation with the BLE device the user connected to: the adapter's link state machine and the
// command sequences run through it one command at a time, each sent only after the previous one was
// answered. A single command (a free command, "Обновить данные", a password change) is answered apart
// from the sequence and never moves it on. The session is fed the adapter's link records and the form's
// tick and tells the parameter dialog's form what happened through signals that carry values; what only
// the dialog knows (the connection sequence of the device type, whether a text reply was accepted) it
// asks through a small client interface at the moment it needs it.
#include "ble/blereply.h"
#include "ble/t_ble_sm.h"
#include "devices/zmsession.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class BleLinkSession : public ZMSession {
    Q_OBJECT
  public:
    class Client {
      public:
        virtual ~Client() = default;
        // The commands that read the connected device's values; empty when there are none.
        virtual QVector<QString> connect_sequence() const = 0;
        // A text reply to the command in progress; false when the device refused it.
        virtual bool accept_text_reply(const QString& text, int len, int type) = 0;
    };

    explicit BleLinkSession(Client* client, QObject* parent = nullptr);

    // A dialog takes the link to this device: nothing of the device connected before goes on.
    void connect_device(const QByteArray& mac, uint8_t address_type);
    void disconnect_device();
    // The dialog was closed: whatever was running or waiting to go out is dropped with the link, so that
    // no command reaches the device after its dialog was closed.
    void release();
    // One command at once, outside any sequence.
    void send_command(const QString& cmd);
    // `reads_device`: the sequence reads the device's values (on connection, "Отменить изменения").
    void run_sequence(const QVector<QString>& list, bool reads_device = false);

    void on_ble_data(const zm::t_ble_cfg_data_struct& rec) override;
    void tick() override;

    const t_ble_sm& state_machine() const { return sm; }
    // The values of the connected device were read by a finished sequence.
    bool device_read() const { return m_device_read; }
    // The device a dialog asked to connect to, its MAC as the device report gave it.
    const QByteArray& device_mac() const { return m_mac; }
    // A dialog uses the link, it is up, and nothing is running on it or waiting for an answer.
    bool idle() const {
        return in_use && !sm.is_link_down() && sm.state() == t_ble_sm::STATE_IDLE && cmd_list.isEmpty() &&
               !single_pending;
    }

  public slots:
    void on_sm_complete(t_sm_res res, uint8_t* data, uint8_t len);

  signals:
    // Every outcome the state machine reported, before it is acted on.
    void outcome(t_sm_res res, int len);
    void controls_enabled(bool on);
    // A sequence command is about to go out (on the state machine's fourth tick).
    void sending(const QString& cmd);
    // The link came up for the dialog that asked for it; its connection sequence starts next.
    void connected();
    // A request that went wrong: `cmd` is the command it was for (empty for the link's own requests).
    void failed(t_sm_res res, const QString& cmd);
    // The device accepted `cmd`.
    void acknowledged(const QString& cmd);
    // The device answered `cmd` with a refusal.
    void refused(const QString& cmd);
    void ct_part_received(const zm::t_ble_ct_part& part);
    void peer_part_received(const zm::t_ble_peer_part& part);
    // The form's tick reached the link (after the state machine's own time-outs).
    void ticked();

  private:
    void start_sequence();
    void send_next();
    // A sequence that stopped early is forgotten, so that no later answer can make it go on.
    void drop_sequence();
    // A link that came up (or stayed up) with no dialog open to use it.
    void drop_orphan_link();
    bool process_reply(const uint8_t* data, int len);

    Client* client;
    t_ble_sm sm;
    QVector<QString> cmd_list;
    int cmd_idx = 0;
    // The next outcome answers a single command, which never moves the sequence on. Set only once the
    // state machine took the command.
    bool single_pending = false;
    // A single command is being handed to the state machine: an outcome reported now is its refusal and
    // belongs to it, not to whatever is in flight.
    bool requesting = false;
    bool request_refused = false;
    QString requested_cmd;
    QString current_cmd; // the command whose answer the state machine waits for
    bool in_use = false; // a dialog uses the link
    // The running sequence reads the device's values; once one has finished, the values in the dialog
    // are this device's and a single command's answer may enable the dialog's controls again.
    bool read_sequence = false;
    bool m_device_read = false;
    QByteArray m_mac;
};
