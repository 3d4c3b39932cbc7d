#pragma once
// Modal dialog that hosts one device form and routes received packets to it.
//
// A form's boxes, file dialogs and transfers run nested event loops inside the holder's own modal run.
// Whatever closes the holder there (a pulled adapter, Esc, the window's X) must not delete the form
// under its own code: a closed holder closes the boxes still open, tells its form that it is closed
// (it then sends nothing), and is deleted only when its modal run has returned.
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

    // Runs the holder modally through the prompts. True when the run ended with the holder closed: none
    // of its form's code is on the stack any more and the caller may delete it. False where the runner
    // only showed it (tests); the holder then deletes itself once it closes.
    bool run();
    bool is_closed() const { return m_closed; }

    // `packet` must hold 63 bytes.
    void dispatch_packet(uint8_t* packet);

  public slots:
    void on_hid_connect();
    // The link is gone: the form hears it first, then the holder closes whatever the form is doing.
    void on_hid_disconnect();
    // Esc and the window's X: refused while the form runs an operation that must not be cut short.
    void reject() override;

  private:
    void on_finished();
    // Where the holder's size is kept: per form, whatever the language of its title.
    QString size_key() const;

    QHBoxLayout* horizontalLayout;
    QHBoxLayout* zm_device_layout;
    ZMBaseDevice* m_device = nullptr;
    bool m_in_run = false;
    bool m_closed = false;
};
