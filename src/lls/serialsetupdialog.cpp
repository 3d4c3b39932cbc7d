/*
 * Lets the user choose the serial port, speed and sensor identifier, and reads the choices back as
 * a port name, a baud rate and an integer. The port list comes from the system's serial ports or
 * from a function set through set_port_lister, held in one file-level pointer shared by every
 * dialog. The constructor puts the baud rates into the speed list's item data, which init_values
 * and get_port_speed then look up. Calling init_values fills the port list before selecting.
 */
#include "lls/serialsetupdialog.h"

#include "ui_serialsetupdialog.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>
#include <iterator>

namespace {
// Paired by position with the speed list's items; only as many as both have get a rate.
const int kSpeeds[] = {4800, 9600, 19200, 38400};

QList<SerialSetupDialog::PortEntry> system_ports() {
    QList<SerialSetupDialog::PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.description(), info.manufacturer()});
    return ports;
}

SerialSetupDialog::PortLister g_lister = nullptr;
} // namespace

void SerialSetupDialog::set_port_lister(PortLister lister) {
    g_lister = lister;
}

SerialSetupDialog::SerialSetupDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::SerialSetupDialog>()) {
    ui->setupUi(this);
    // A speed item beyond kSpeeds has no data, so choosing it makes get_port_speed return 0.
    for (int i = 0; i < ui->param_serial_port_speed->count() && i < int(std::size(kSpeeds)); ++i)
        ui->param_serial_port_speed->setItemData(i, kSpeeds[i]);
    // Case-sensitive on purpose: only a lower-case "0x" prefix and at most three digits can be typed.
    ui->dut_id->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(0x)?([0-9,A-F,a-f]{1,3})")), ui->dut_id));
}

SerialSetupDialog::~SerialSetupDialog() = default;

void SerialSetupDialog::fill_port_list() {
    const QList<PortEntry> ports = g_lister ? g_lister() : system_ports();
    QComboBox* cb = ui->param_serial_port_name;
    // Compared by count only: a new port list of the same length keeps the old entries and the
    // current selection.
    if (cb->count() == ports.size())
        return;
    cb->clear();
    for (const PortEntry& p : ports)
        cb->addItem(p.name + " " + p.description + " " + p.manufacturer, p.name);
}

void SerialSetupDialog::init_values(const QString& port_name, int speed, int id) {
    fill_port_list();
    QComboBox* cb = ui->param_serial_port_name;
    if (!port_name.isEmpty()) {
        const int i = cb->findData(port_name);
        if (i >= 0)
            cb->setCurrentIndex(i);
        else
            cb->setEditText(port_name);
    }
    const int s = ui->param_serial_port_speed->findData(speed);
    // A speed not in the list leaves the current choice unchanged.
    if (s >= 0)
        ui->param_serial_port_speed->setCurrentIndex(s);
    ui->dut_id->setText(QString::number(id));
}

QString SerialSetupDialog::get_port_name() const {
    const QComboBox* cb = ui->param_serial_port_name;
    const int i = cb->currentIndex();
    // Text equal to the selected item's text means the user picked it; otherwise the text was
    // typed, e.g. a stored "/dev/pts/3" set by init_values.
    if (i >= 0 && cb->currentText() == cb->itemText(i))
        return cb->itemData(i).toString();
    return cb->currentText().trimmed();
}

int SerialSetupDialog::get_port_speed() const {
    return ui->param_serial_port_speed->currentData().toInt();
}

int SerialSetupDialog::get_dut_id() const {
    QString text = ui->dut_id->text();
    int base = 10;
    // Either case of the prefix is accepted here: "0x1F" gives 31, "255" gives 255, empty text
    // gives 0.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    }
    bool ok = false;
    const int id = text.toInt(&ok, base);
    return ok ? id : 0;
}
