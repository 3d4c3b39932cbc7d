#pragma once
// Modal dialog that hosts one device form and routes received packets to it.
#include <QDialog>
#include <cstdint>

class QHBoxLayout;
class ZMBaseDevice;

class ZMDeviceHolder : public QDialog {
    Q_OBJECT
  public:
    explicit ZMDeviceHolder(QWidget* parent = nullptr);
    ~ZMDeviceHolder() override;

    // Takes ownership of the form.
    void set_device(ZMBaseDevice* form);
    ZMBaseDevice* device() const { return m_device; }

    // `packet` must hold 63 bytes.
    void dispatch_packet(uint8_t* packet);

  public slots:
    void on_hid_connect();
    void on_hid_disconnect();

  private:
    QHBoxLayout* horizontalLayout;
    QHBoxLayout* zm_device_layout;
    ZMBaseDevice* m_device = nullptr;
};
