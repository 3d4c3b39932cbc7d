#pragma once
// The LLS sensors form: one tab per sensor on the RS485 line plus a "+" tab for adding one. It alone
// talks to the sensors: polls them, carries the tabs' parameter reads and writes with retries, routes
// replies to the tabs and runs the sensor firmware update.
#include "lls/llsprotocol.h"
#include "lls/zmllsbasedevice.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <memory>

class LLSTab;

namespace Ui {
class ZMLLSDeviceForm;
}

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

class ZMLLSDevice : public ZMLLSBaseDevice {
    Q_OBJECT
  public:
    static constexpr int MAX_SENDS = 10;
    static constexpr int FW_SETTLE_MS = 1000;

    explicit ZMLLSDevice(QWidget* parent = nullptr);
    ~ZMLLSDevice() override;

    LLSTab* add_sensor_tab(const QString& name, uint8_t address);
    QString make_tab_title(const QString& name, uint8_t address) const;
    void clear_cmd_queue();

    const QList<LLSTab*>& tabs() const { return sensor_tabs; }
    const QList<t_lls_cmd>& queue() const { return cmd_queue; }
    bool is_busy() const { return busy; }

  public slots:
    void set_sensor_param_value(uint8_t sensor_id, t_param_value* value);
    void get_sensor_param_value(uint8_t sensor_id, uint8_t idx);
    void host_command(void* tab, uint8_t cmd, uint32_t data);
    void update_fw_request(QString f_name, uint8_t sensor_id, QString pin, bool send_fw_update_cmd);
    void tab_close(int index);
    void on_tabWidget_tabBarClicked(int index);
    void on_tabWidget_currentChanged(int index);
    void on_lls_data_received(t_lls_data_read_reply* lls_data, uint8_t data_len) override;
    // Loading starts as soon as the link is there, not at the first tick.
    void on_hid_connect() override;

  protected:
    void on_idle_tick() override;

  private:
    void send_queued_command();
    void lls_poll(bool after_param_reply);
    void ack_queued_commands(uint8_t address, uint8_t idx);
    // Queued work for a sensor that has just taken a new address follows it there.
    void retarget_queue(uint8_t from, uint8_t to);
    // A calibration-table command at the head whose reply did not come: starts the read-back, or
    // settles it. True when the head is ready to be sent (again); false when the queue changed instead.
    bool table_command_may_send();
    void note_table_reply(uint8_t address, const t_lls_data_read_reply& reply, int len);
    // Sends the image as header and data messages; false (with the reason) when it did not go out whole.
    bool run_fw_transfer(const QByteArray& image, QString* error);

    std::unique_ptr<Ui::ZMLLSDeviceForm> ui;
    QList<LLSTab*> sensor_tabs;
    int poll_cursor = 0;
    // Sent from the head, one send per tick, so commands reach a sensor in the order they were caused;
    // an entry leaves when the sensor acknowledges it or after MAX_SENDS sends.
    QList<t_lls_cmd> cmd_queue;
    int saved_tab_index = -1;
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
    bool busy = false;
};
