#pragma once
// The conversation with the LLS sensors on one RS485 line: reassembles their replies, polls them, and
// carries the parameter reads and writes the sensor tabs ask for, from the head of a queue, one send per
// tick, with retries. Knows nothing of widgets: the form tells it which sensors there are and shows what
// it hands back.
#include "devices/zmsession.h"
#include "lls/llsframer.h"
#include "lls/llsprotocol.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

// One pending parameter command.
struct t_lls_cmd {
    uint8_t address = 0;
    bool is_read = false;
    uint16_t idx = 0;
    uint8_t len = 0;
    uint8_t value[t_param_value::VALUE_MAX] = {};
    QString pin;
    uint8_t changed = 0;
    int retries = 0;
    // Adding or removing a calibration record changes what the next one means, so one whose reply was
    // lost is sent again only after the table read back shows it did not take effect. The table as it
    // was at the first send, and whether the read-back is under way (with the reads counted at its start).
    bool table_known = false;
    QVector<zm::t_ct_record> table_before;
    bool checking = false;
    quint32 reads_at_check[3] = {};
};

namespace zm {
// LLS requests as RS485 bus requests through `sender`; each logs what it asks. True when sent.
bool send_lls_read_data(const PacketSender& sender, uint8_t address);
bool send_lls_read_param(const PacketSender& sender, uint8_t address, uint8_t idx);
bool send_lls_write_param(const PacketSender& sender, uint8_t address, const t_param_value& pv);
} // namespace zm

class LLSBusSession : public ZMSession {
    Q_OBJECT
  public:
    static constexpr int MAX_SENDS = 10;

    // The sensors the form shows, in poll order; asked afresh at every poll, since a sensor's address
    // changes when it is identified or renumbered.
    class Sensors {
      public:
        virtual ~Sensors() = default;
        virtual int sensor_count() const = 0;
        virtual uint8_t sensor_address(int i) const = 0;
        // The parameter sensor i still lacks; false when it has them all.
        virtual bool sensor_next_param(int i, uint8_t& idx) = 0;
    };

    explicit LLSBusSession(QObject* parent = nullptr);

    // Not owned; none means nothing is polled.
    void set_sensors(Sensors* sensors) { m_sensors = sensors; }

    bool send_lls_read_data(uint8_t address) { return zm::send_lls_read_data(sender(), address); }
    bool send_lls_read_param(uint8_t address, uint8_t idx) {
        return zm::send_lls_read_param(sender(), address, idx);
    }
    bool send_lls_write_param(uint8_t address, const t_param_value& pv) {
        return zm::send_lls_write_param(sender(), address, pv);
    }

    // Queues a write; the newest value of a plain parameter replaces its pending write.
    void queue_write(uint8_t address, const t_param_value& pv);
    // Queues a read unless one still waiting would bring the newest value anyway.
    void queue_read(uint8_t address, uint8_t idx);
    void clear_queue() { cmd_queue.clear(); }
    const QList<t_lls_cmd>& queue() const { return cmd_queue; }

    // While busy (a firmware transfer has the line) nothing is polled or sent from the queue, and
    // replies are not handed on as sensor data.
    void set_busy(bool on) { m_busy = on; }
    bool busy() const { return m_busy; }

    // Asks the first sensor that lacks a parameter for it; otherwise (unless a parameter reply has just
    // come) reads the data of the next sensor in turn.
    void poll(bool after_param_reply);
    // A complete reply with a valid CRC: handed on, then it answers the read in flight and the queue.
    void take_reply(const t_lls_data_read_reply& reply);
    // Bytes of the reply being reassembled; 0 while waiting for a reply to start.
    int lls_held() const { return framer.held(); }

    void on_rs485_data(const uint8_t* data, int len) override { reassemble(data, len); }
    void on_rs232_data(const uint8_t* data, int len) override { reassemble(data, len); }
    // A queued command, or else a poll, unless a parameter read can still be answered; then the partial
    // reply past its limit is dropped.
    void tick() override;

  signals:
    // Every reply, whatever sensor sent it; not while busy.
    void reply_received(const t_lls_data_read_reply& reply);
    // A command was sent MAX_SENDS times without an answer and has left the queue.
    void command_failed(uint8_t address);
    // For the service journal, which records only what a sensor answered: a queued write and the reply
    // that acknowledged it (from the new address after an address change), or one given up unanswered.
    // `sent` carries the PIN: never log it.
    void write_answered(uint8_t address, const t_lls_cmd& sent, const t_lls_data_read_reply& reply);
    void write_abandoned(const t_lls_cmd& sent);
    // A calibration table write whose reply was lost, settled by reading the table back instead of being
    // sent again: `done` when the table shows it took effect, false when that cannot be told.
    void table_write_settled(const t_lls_cmd& sent, bool done);

  private:
    void reassemble(const uint8_t* data, int len);
    void send_queued_command();
    void ack_queued_commands(const t_lls_data_read_reply& reply);
    // Queued work for a sensor that has just taken a new address follows it there.
    void retarget_queue(uint8_t from, uint8_t to);
    // A calibration-table command at the head whose reply did not come: starts the read-back, or
    // settles it. True when the head is ready to be sent (again); false when the queue changed instead.
    bool table_command_may_send();
    void note_table_reply(uint8_t address, const t_lls_data_read_reply& reply);

    Sensors* m_sensors = nullptr;
    t_lls_framer framer;
    int poll_cursor = 0;
    // Sent from the head, one send per tick, so commands reach a sensor in the order they were caused;
    // an entry leaves when the sensor acknowledges it or after MAX_SENDS sends.
    QList<t_lls_cmd> cmd_queue;
    // Each sensor's calibration table as last read: record count, both parts, and how many replies of
    // each came so far (a read-back is complete when all three came after it started).
    struct t_table_seen {
        int rec_num = -1;
        bool part_known[2] = {};
        zm::t_ct_record part[2][zm::LLS_CT_RECORDS_PER_PART];
        quint32 reads[3] = {};
        QVector<zm::t_ct_record> records() const;
    };
    QHash<uint8_t, t_table_seen> table_seen;
    // The parameter read on its way: the tick must not ask again while its reply can still come, or two
    // replies would share the line.
    int inflight_idx = -1;
    qint64 inflight_since = 0;
    bool m_busy = false;
};

Q_DECLARE_METATYPE(t_lls_data_read_reply)
