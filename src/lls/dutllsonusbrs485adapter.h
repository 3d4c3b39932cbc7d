#pragma once
// LLS sensors through a plain USB-RS485 converter instead of the adapter: asks for the port, opens it
// with the serial transport and shows the LLS sensors form over it.
#include <QByteArray>
#include <QObject>
#include <QString>

class QWidget;
class ZMLLSDevice;

class DUTLLSOnUSBRS485Adapter : public QObject {
    Q_OBJECT
  public:
    // The form's receive slot takes an 8-bit length: longer serial reads are handed over in pieces.
    static constexpr int MAX_PIECE = 255;

    explicit DUTLLSOnUSBRS485Adapter(QObject* parent = nullptr);

    // Opens the port and shows the form until it is closed; false when nothing could be opened.
    bool run(QWidget* parent);
    void load_settings();
    void save_settings();
    // True when the technician confirmed new settings.
    bool display_serial_setup_dialog();

    QString serial_port_name;
    int serial_port_speed = 0;
    int dut_id = 0;

  public slots:
    void on_serial_data(QByteArray data);

  private:
    ZMLLSDevice* form = nullptr; // the open form, owned by its holder
};
