#pragma once
// The LLS sensors form: one tab per sensor on the RS485 line plus a "+" tab for adding one. Its bus
// session talks to the sensors (polls, queued reads and writes, retries); the form hands the session
// the tabs' requests and the tabs the session's replies, and runs the sensor firmware update.
#include "devices/zmbasedevice.h"
#include "lls/llsbussession.h"
#include "lls/llsprotocol.h"

#include <QList>
#include <QString>
#include <memory>

class LLSTab;

namespace Ui {
class ZMLLSDeviceForm;
}

class ZMLLSDevice : public ZMBaseDevice {
    Q_OBJECT
  public:
    static constexpr int MAX_SENDS = LLSBusSession::MAX_SENDS;
    static constexpr int FW_SETTLE_MS = 1000;

    explicit ZMLLSDevice(QWidget* parent = nullptr);
    ~ZMLLSDevice() override;

    LLSTab* add_sensor_tab(const QString& name, uint8_t address);
    QString make_tab_title(const QString& name, uint8_t address) const;
    void clear_cmd_queue() { bus.clear_queue(); }

    const QList<LLSTab*>& tabs() const { return sensor_tabs; }
    LLSBusSession& bus_session() { return bus; }
    const QList<t_lls_cmd>& queue() const { return bus.queue(); }
    bool is_busy() const { return bus.busy(); }

  public slots:
    void set_sensor_param_value(uint8_t sensor_id, t_param_value* value);
    void get_sensor_param_value(uint8_t sensor_id, uint8_t idx);
    void host_command(void* tab, uint8_t cmd, uint32_t data);
    void update_fw_request(QString f_name, uint8_t sensor_id, QString pin, bool send_fw_update_cmd);
    void tab_close(int index);
    void on_tabWidget_tabBarClicked(int index);
    void on_tabWidget_currentChanged(int index);

  public:
    void on_lls_data_received(t_lls_data_read_reply* lls_data, uint8_t data_len) override;
    // Loading starts as soon as the link is there, not at the first tick.
    void on_hid_connect() override;

  private:
    // The tabs as the session sees them: addresses in tab order, and what each still has to read.
    class TabSensors : public LLSBusSession::Sensors {
      public:
        explicit TabSensors(const QList<LLSTab*>& tabs) : tabs(tabs) {}
        int sensor_count() const override { return tabs.size(); }
        uint8_t sensor_address(int i) const override;
        bool sensor_next_param(int i, uint8_t& idx) override;

      private:
        const QList<LLSTab*>& tabs;
    };

    void show_reply(const t_lls_data_read_reply& reply);
    void report_send_failure(uint8_t address);
    // Sends the image as header and data messages; false (with the reason) when it did not go out whole.
    bool run_fw_transfer(const QByteArray& image, QString* error);

    std::unique_ptr<Ui::ZMLLSDeviceForm> ui;
    QList<LLSTab*> sensor_tabs;
    TabSensors tab_sensors{sensor_tabs};
    LLSBusSession bus;
    int saved_tab_index = -1;
};
