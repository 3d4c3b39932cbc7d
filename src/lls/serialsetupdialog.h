#pragma once
// Asks which serial port the USB-RS485 converter is on, its speed and the sensor identifier.
#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

namespace Ui {
class SerialSetupDialog;
}

class SerialSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SerialSetupDialog(QWidget* parent = nullptr);
    ~SerialSetupDialog() override;

    // A stored name the port list does not offer (a pseudo-terminal, a port that was unplugged) is
    // shown as typed text, so the technician sees what was tried and can correct it.
    void init_values(const QString& port_name, int speed, int id);
    void fill_port_list();

    // The chosen port's name; text typed into the list is taken as it stands.
    QString get_port_name() const;
    int get_port_speed() const;
    // "0x" (either case of x) then hexadecimal, or decimal; text that does not parse gives 0.
    int get_dut_id() const;

    struct PortEntry {
        QString name;
        QString description;
        QString manufacturer;
    };
    // Where the port list comes from (the system's serial ports); tests replace it so the list does not
    // depend on the machine. nullptr restores the system's list.
    using PortLister = QList<PortEntry> (*)();
    static void set_port_lister(PortLister lister);

  private:
    std::unique_ptr<Ui::SerialSetupDialog> ui;
};
