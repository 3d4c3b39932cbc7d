#include "lls/serialsetupdialog.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
QList<SerialSetupDialog::PortEntry> g_ports;
QList<SerialSetupDialog::PortEntry> fake_ports() {
    return g_ports;
}

template <typename T> T* child(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(name);
    if (!w)
        qFatal("no widget %s", name);
    return w;
}
} // namespace

class SerialSetupDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        g_ports = {{"ttyUSB0", "USB-Serial Controller", "Prolific"}, {"ttyUSB1", "FT232R USB UART", "FTDI"}};
        SerialSetupDialog::set_port_lister(&fake_ports);
    }
    void cleanup() { SerialSetupDialog::set_port_lister(nullptr); }

    // The caller reads the values only after OK; the translators rely on the texts.
    void form_and_buttons() {
        SerialSetupDialog d;
        QCOMPARE(d.windowTitle(), QString("Dialog"));
        QCOMPARE(d.size(), QSize(426, 189));
        QCOMPARE(child<QGroupBox>(d, "groupBox")->title(), QString("Параметры последовательного порта"));
        QCOMPARE(child<QLabel>(d, "label")->text(), QString("Наименование порта:"));
        QCOMPARE(child<QLabel>(d, "label_2")->text(), QString("Скорость порта:"));
        QCOMPARE(child<QLabel>(d, "label_3")->text(), QString("Идентификатор датчика:"));
        QComboBox* speed = child<QComboBox>(d, "param_serial_port_speed");
        QStringList texts;
        for (int i = 0; i < speed->count(); ++i) {
            texts << speed->itemText(i);
            QCOMPARE(speed->itemData(i).type(), QVariant::Int);
            QCOMPARE(speed->itemData(i).toInt(), speed->itemText(i).toInt());
        }
        QCOMPARE(texts, QStringList({"4800", "9600", "19200", "38400"}));

        auto* box = child<QDialogButtonBox>(d, "buttonBox");
        QCOMPARE(box->orientation(), Qt::Horizontal);
        d.show();
        box->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        d.show();
        box->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // One item per port, "name description manufacturer", carrying the bare name; the stored settings
    // are selected and come back unchanged through the getters.
    void stored_values_are_selected() {
        SerialSetupDialog d;
        d.init_values("ttyUSB1", 38400, 31);
        QComboBox* ports = child<QComboBox>(d, "param_serial_port_name");
        QCOMPARE(ports->count(), 2);
        QCOMPARE(ports->itemText(0), QString("ttyUSB0 USB-Serial Controller Prolific"));
        QCOMPARE(ports->itemData(1).toString(), QString("ttyUSB1"));
        QCOMPARE(ports->currentIndex(), 1);
        QCOMPARE(d.get_port_name(), QString("ttyUSB1"));
        QCOMPARE(d.get_port_speed(), 38400);
        QCOMPARE(child<QLineEdit>(d, "dut_id")->text(), QString("31"));
        QCOMPARE(d.get_dut_id(), 31);

        ports->setCurrentIndex(0);
        QCOMPARE(d.get_port_name(), QString("ttyUSB0"));
    }

    // First start: nothing stored (speed 0 from an empty INI) still offers a usable choice.
    void empty_settings_offer_the_first_port() {
        SerialSetupDialog d;
        d.init_values(QString(), 0, 0);
        QCOMPARE(d.get_port_name(), QString("ttyUSB0"));
        QCOMPARE(d.get_port_speed(), 4800);
        QCOMPARE(d.get_dut_id(), 0);
    }

    // A port that is not listed (unplugged, or a pseudo-terminal) is shown as text and can be typed.
    void unlisted_port_is_kept_and_can_be_typed() {
        SerialSetupDialog d;
        d.init_values("/dev/ttyUSB7", 9600, 0);
        QComboBox* ports = child<QComboBox>(d, "param_serial_port_name");
        QCOMPARE(ports->count(), 2);
        QCOMPARE(d.get_port_name(), QString("/dev/ttyUSB7"));
        ports->setCurrentIndex(1);
        QCOMPARE(d.get_port_name(), QString("ttyUSB1"));

        ports->lineEdit()->clear();
        QTest::keyClicks(ports->lineEdit(), "/dev/pts/4");
        QCOMPARE(d.get_port_name(), QString("/dev/pts/4"));
        QCOMPARE(ports->count(), 2); // typing adds no item
    }

    // The list is rebuilt only when the number of ports changed.
    void port_list_refresh() {
        SerialSetupDialog d;
        d.init_values("ttyUSB1", 9600, 0);
        QComboBox* ports = child<QComboBox>(d, "param_serial_port_name");
        g_ports[0].name = "ttyACM0";
        d.fill_port_list();
        QCOMPARE(ports->itemData(0).toString(), QString("ttyUSB0"));
        QCOMPARE(ports->currentIndex(), 1);

        g_ports.append({"ttyUSB2", "CP2102", "Silicon Labs"});
        d.fill_port_list();
        QCOMPARE(ports->count(), 3);
        QCOMPARE(ports->itemData(0).toString(), QString("ttyACM0"));
        QCOMPARE(ports->itemText(2), QString("ttyUSB2 CP2102 Silicon Labs"));
    }

    // Only a lower-case "0x" and at most three digits can be typed; the id reads "0x" as hexadecimal.
    void dut_id_typing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("id");
        QTest::newRow("hex") << "0x1F"
                             << "0x1F" << 31;
        QTest::newRow("decimal") << "31"
                                 << "31" << 31;
        QTest::newRow("hex lower") << "0xfff"
                                   << "0xfff" << 4095;
        QTest::newRow("upper X refused") << "0X1F"
                                         << "01F" << 0;
        QTest::newRow("four digits refused") << "1234"
                                             << "123" << 123;
        QTest::newRow("prefix only") << "0x"
                                     << "0x" << 0;
        QTest::newRow("comma does not parse") << "1,2"
                                              << "1,2" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
    }
    void dut_id_typing() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, id);
        SerialSetupDialog d;
        QLineEdit* le = child<QLineEdit>(d, "dut_id");
        le->clear();
        QTest::keyClicks(le, typed);
        QCOMPARE(le->text(), shown);
        QCOMPARE(d.get_dut_id(), id);
    }

    // The getter takes either case of x (text set by code is not filtered by the validator).
    void dut_id_upper_case_prefix_reads_as_hex() {
        SerialSetupDialog d;
        child<QLineEdit>(d, "dut_id")->setText("0X1F");
        QCOMPARE(d.get_dut_id(), 31);
    }
};
ZM_TEST(SerialSetupDialogTest)

#include "test_serialsetupdialog.moc"
