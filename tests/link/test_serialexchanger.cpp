#include "link/adapterpacket.h"
#include "link/tcserialexchanger.h"
#include "support/log_capture.h"
#include "support/ptypair.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

using namespace zmtest;

namespace {
// A 63-byte packet on the heap, so that reading past its end is caught by the address sanitizer.
std::vector<uint8_t> packet(uint8_t type, uint8_t len_field, const QByteArray& data) {
    std::vector<uint8_t> p(zm::PACKET_SIZE, 0);
    p[0] = type;
    p[1] = 1;
    p[2] = 200;
    p[4] = len_field;
    for (int i = 0; i < data.size() && 5 + i < zm::PACKET_SIZE; ++i)
        p[5 + i] = static_cast<uint8_t>(data[i]);
    return p;
}

QByteArray bytes_from(uint8_t first, int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(static_cast<char>(first + i));
    return b;
}
} // namespace

class SerialExchangerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<tcSerialExchanger> ex;

    QSerialPort* port() { return ex->findChild<QSerialPort*>(); }

  private slots:
    void init() {
        pty = std::make_unique<PtyPair>();
        QVERIFY(pty->ok());
        ex = std::make_unique<tcSerialExchanger>();
    }
    void cleanup() {
        ex.reset();
        pty.reset();
    }

    // The converter must be driven at the chosen speed in both directions, 8N1, or a sensor hears noise.
    void open_configures_the_line_data() {
        QTest::addColumn<int>("speed");
        QTest::newRow("4800") << 4800;
        QTest::newRow("38400") << 38400;
    }
    void open_configures_the_line() {
        QFETCH(int, speed);
        LogCapture log;
        ex->set_port(pty->slave_path, speed);
        QVERIFY(ex->open_port());
        QVERIFY(ex->is_open());
        QSerialPort* p = port();
        QVERIFY(p && p->isOpen());
        QCOMPARE(p->openMode(), QIODevice::ReadWrite);
        QCOMPARE(p->baudRate(QSerialPort::Input), speed);
        QCOMPARE(p->baudRate(QSerialPort::Output), speed);
        QCOMPARE(p->dataBits(), QSerialPort::Data8);
        QCOMPARE(p->parity(), QSerialPort::NoParity);
        QCOMPARE(p->stopBits(), QSerialPort::OneStop);
        QVERIFY(log.lines().contains(
            QStringLiteral("Connect to serial port %1; speed: %2").arg(pty->slave_path).arg(speed)));
        QVERIFY(log.lines().contains("Modbus connect OK"));
    }

    void open_failure_is_reported_with_the_port_error() {
        LogCapture log;
        ex->set_port("/nonexistent/ttyUSB9", 9600);
        QVERIFY(!ex->open_port());
        QVERIFY(!ex->is_open());
        QVERIFY(!ex->port_error_text().isEmpty());
        QVERIFY(log.lines().contains("Modbus connect ERROR: " + ex->port_error_text()));
        QVERIFY(!log.contains("Modbus connect OK"));
        // Nothing can be sent on a port that is not open.
        auto p = packet(zm::PKT_RS485_TX, 4, "\x31\x01\x06\x6c");
        QCOMPARE(ex->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE), 0);
    }

    // Opening again closes the port first and takes the current settings: a new speed, or another port.
    void reopen_closes_and_uses_current_settings() {
        PtyPair other;
        QVERIFY(other.ok());
        ex->set_port(pty->slave_path, 9600);
        QVERIFY(ex->open_port());
        QSignalSpy closing(port(), &QIODevice::aboutToClose);

        ex->set_port(pty->slave_path, 19200);
        QVERIFY(ex->open_port());
        QCOMPARE(closing.count(), 1);
        QVERIFY(port()->isOpen());
        QCOMPARE(port()->baudRate(QSerialPort::Output), 19200);

        ex->set_port(other.slave_path, 19200);
        QVERIFY(ex->open_port());
        QCOMPARE(closing.count(), 2);
        auto p = packet(zm::PKT_RS485_TX, 3, "abc");
        QCOMPARE(ex->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE), 1);
        QCOMPARE(other.take(), QByteArray("abc"));
        QCOMPARE(pty->take(), QByteArray());
    }

    // Only the data bytes of a bus request reach the line, unchanged (line feeds and flow-control bytes
    // included), and never more than the packet holds.
    void send_writes_only_the_data_bytes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("len_field");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray eight = QByteArray::fromHex("310a0d1113f0ff00");
        QTest::newRow("rs485, len 8") << 1 << 8 << eight + "tail" << eight;
        QTest::newRow("rs232, len 3") << 2 << 3 << QByteArray("xyz123") << QByteArray("xyz");
        QTest::newRow("full packet") << 1 << 58 << bytes_from(1, 58) << bytes_from(1, 58);
        QTest::newRow("len past the packet") << 1 << 200 << bytes_from(1, 58) << bytes_from(1, 58);
        QTest::newRow("len 0") << 1 << 0 << QByteArray("abc") << QByteArray();
    }
    void send_writes_only_the_data_bytes() {
        QFETCH(int, type);
        QFETCH(int, len_field);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        ex->set_port(pty->slave_path, 9600);
        QVERIFY(ex->open_port());
        LogCapture log;
        auto p = packet(static_cast<uint8_t>(type), static_cast<uint8_t>(len_field), data);
        QCOMPARE(ex->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE), 1);
        QCOMPARE(pty->take(), expected);
        QVERIFY(log.lines().contains(
            QStringLiteral("Send serial exchanger data. len: %1 type: %2").arg(len_field).arg(type)));
    }

    void other_packet_types_are_refused_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("CAN") << 7;
        QTest::newRow("config read") << 9;
        QTest::newRow("BLE") << 15;
    }
    void other_packet_types_are_refused() {
        QFETCH(int, type);
        ex->set_port(pty->slave_path, 9600);
        QVERIFY(ex->open_port());
        LogCapture log;
        auto p = packet(static_cast<uint8_t>(type), 8, "12345678");
        QCOMPARE(ex->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE), 0);
        QVERIFY(log.lines().contains(QStringLiteral("Serial exchanger type: %1 not supported").arg(type)));
        QCOMPARE(pty->take(), QByteArray());
    }

    // Each read is handed on as it came, reassembly is the receiver's work.
    void bursts_arrive_as_separate_signals() {
        ex->set_port(pty->slave_path, 9600);
        QVERIFY(ex->open_port());
        QSignalSpy data(ex.get(), &tcBaseExchanger::SensorData);
        LogCapture log;
        pty->write(QByteArray::fromHex("3e0506"));
        QTRY_COMPARE(data.count(), 1);
        pty->write(QByteArray::fromHex("191002341200f1"));
        QTRY_COMPARE(data.count(), 2);
        QCOMPARE(data[0][0].toByteArray(), QByteArray::fromHex("3e0506"));
        QCOMPARE(data[1][0].toByteArray(), QByteArray::fromHex("191002341200f1"));
        QVERIFY(log.lines().contains("Got serial reply 3 bytes 3e:05:06"));
        QVERIFY(log.lines().contains("Got serial reply 7 bytes 19:10:02:34:12:00:f1"));
    }

    // A reply that is already waiting while a request is written must not be delivered from inside the
    // send: the form sending may hold its receive lock, and the delivery takes it again.
    void data_read_during_a_send_is_delivered_afterwards() {
        ex->set_port(pty->slave_path, 9600);
        QVERIFY(ex->open_port());
        bool sending = false;
        QList<QByteArray> got;
        int inside = 0;
        connect(ex.get(), &tcBaseExchanger::SensorData, this, [&](QByteArray b) {
            got << b;
            inside += sending;
        });
        pty->write(QByteArray::fromHex("3e0506"));
        // Wait until the bytes are really there on the port's side, without letting the port read them.
        pollfd pfd{static_cast<int>(port()->handle()), POLLIN, 0};
        QVERIFY(::poll(&pfd, 1, 5000) == 1);
        auto p = packet(zm::PKT_RS485_TX, 4, QByteArray::fromHex("3101066c"));
        sending = true;
        QCOMPARE(ex->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE), 1);
        sending = false;
        QCOMPARE(inside, 0);
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got[0], QByteArray::fromHex("3e0506"));
        QCOMPARE(pty->take(), QByteArray::fromHex("3101066c"));
    }

    // While the receiver still handles a burst (it sends its next request from there, or shows a message
    // box whose event loop runs), the port takes in the next burst without signalling it: it must still
    // come out once the handler is done, not wait for a later burst.
    void burst_taken_in_while_the_receiver_runs_is_delivered_data() {
        QTest::addColumn<bool>("send");
        QTest::newRow("request sent from the handler") << true;
        QTest::newRow("event loop in the handler") << false;
    }
    void burst_taken_in_while_the_receiver_runs_is_delivered() {
        QFETCH(bool, send);
        ex->set_port(pty->slave_path, 9600);
        QVERIFY(ex->open_port());
        QList<QByteArray> got;
        bool handled = false;
        connect(ex.get(), &tcBaseExchanger::SensorData, this, [&](QByteArray b) {
            got << b;
            if (got.size() != 1)
                return;
            pty->write(QByteArray::fromHex("191002341200f1"));
            if (send) {
                pollfd pfd{static_cast<int>(port()->handle()), POLLIN, 0};
                if (::poll(&pfd, 1, 5000) != 1)
                    return;
                auto p = packet(zm::PKT_RS485_TX, 4, QByteArray::fromHex("3101066c"));
                handled = ex->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE) == 1;
            } else {
                QElapsedTimer t;
                t.start();
                while (port()->bytesAvailable() == 0 && t.elapsed() < 5000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                handled = port()->bytesAvailable() > 0;
            }
        });
        pty->write(QByteArray::fromHex("3e0506"));
        QTRY_COMPARE(got.size(), 2);
        QVERIFY(handled);
        QCOMPARE(got[0], QByteArray::fromHex("3e0506"));
        QCOMPARE(got[1], QByteArray::fromHex("191002341200f1"));
    }

    void disconnect_closes_the_port() {
        ex->set_port(pty->slave_path, 9600);
        QVERIFY(ex->open_port());
        ex->Disconnect();
        QVERIFY(!ex->is_open());
        QVERIFY(!port()->isOpen());
        auto p = packet(zm::PKT_RS485_TX, 3, "abc");
        QCOMPARE(ex->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE), 0);
        // Closed means released: another program (or the next run) can take the port.
        QSerialPort again;
        again.setPortName(pty->slave_path);
        QVERIFY(again.open(QIODevice::ReadWrite));
    }
};
ZM_TEST(SerialExchangerTest)

#include "test_serialexchanger.moc"
