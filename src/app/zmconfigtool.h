#pragma once
// The main window: keeps the adapter link up, shows the adapter's state and opens one device form at a
// time in a modal holder.
#include "link/adapterpacket.h"
#include "link/hidport.h"

#include <QMainWindow>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>

class JournalHost;
class QPushButton;
class tcHIDExchanger;
class ZMBaseDevice;
class ZMDeviceHolder;

namespace Ui {
class ZMConfigTool;
}

class ZMConfigTool : public QMainWindow {
    Q_OBJECT
  public:
    explicit ZMConfigTool(std::unique_ptr<zm::HidPort> port = zm::make_hidapi_port(),
                          QWidget* parent = nullptr);
    ~ZMConfigTool() override;

    tcHIDExchanger* exchanger() const { return m_exchanger.get(); }
    ZMDeviceHolder* holder() const { return m_holder; }
    bool is_connected() const { return m_connected; }
    QString language() const { return m_language; }

    // Loads "zm_config_tool_qt_<code>.qm" from the working directory; the same code twice loads once.
    void load_language(const QString& code);
    // Sends data as the RS232 test request; refuses more than fits in one packet.
    bool send_test_request(const QByteArray& data);
    // Gives the form the link and runs it in the holder; the form is deleted when it cannot be opened.
    void open_device(ZMBaseDevice* form, const QString& title);

    // The demo: the "Демо" button (enabled while no adapter is connected) puts the port this factory
    // makes in place of the adapter's for the rest of the run. Without a factory there is no demo.
    using PortFactory = std::function<std::unique_ptr<zm::HidPort>()>;
    void set_demo_port_factory(PortFactory factory);
    // False when an adapter is connected or there is no factory.
    bool start_demo();
    bool is_demo() const { return m_demo; }

  signals:
    void HIDConnect();
    void command_reply_data(QString reply_str);

  public slots:
    void ErrorToLog(QString strError);
    void MessageToLog(QString strMessage);
    void OnConnectResult(bool bResult);
    void OnDisconnectResult();
    void on_idle();
    void OnSensorsData(QByteArray baData);
    void display_dfm_widget();
    void on_btn_dfm_device_clicked();
    void on_btn_can_device_clicked();
    void on_btn_ble_device_clicked();
    void on_btn_dut_device_clicked();
    void on_btn_config_clicked();
    void on_btn_ble_base_device_clicked();
    void on_btn_lls_on_usb_rs485_adapter_clicked();
    void on_btn_rus_clicked();
    void on_btn_eng_clicked();
    void on_btn_rs232_test_clicked();
    void on_btn_rs485_test_clicked();
    void not_implemented();

  public:
    // The exchanger's text replies: connected by pointer, so not slots (setupUi would look for objects
    // named after them and warn).
    void on_command_complete() {}
    void on_command_receive_str(QString) {}

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class LinkState { NoLink, Connected, NoPermission };
    // Shows the link state in the status bar and "---" in every adapter value.
    void show_state(LinkState state);
    QString state_text() const;
    void show_adapter_info(const uint8_t* packet);
    bool check_connected();
    // For buttons whose form is not available yet: the connected-check, then the notice.
    void open_unavailable_form();
    // The demo's button, and "Демо" in the title while the demo runs: nobody may take its values for a
    // vehicle's.
    void update_demo_marks();

    std::unique_ptr<tcHIDExchanger> m_exchanger;
    QTimer m_idle_timer;
    ZMDeviceHolder* m_holder = nullptr;
    std::unique_ptr<Ui::ZMConfigTool> ui;
    bool m_connected = false;
    QTranslator m_translator;
    QTranslator m_qt_translator;
    QString m_language;
    bool m_permission_reported = false;
    LinkState m_state = LinkState::NoLink;
    PortFactory m_demo_factory;
    QPushButton* m_demo_button = nullptr;
    bool m_demo = false;
    JournalHost* m_journal_host = nullptr;
};
