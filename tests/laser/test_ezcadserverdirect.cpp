// The EzCad server without the BLE form: a real TCP client on a port the system picks, a selected row
// the test names, and what goes back to EzCad and into the log list for each request.
#include "ble/zmbledevice.h"
#include "common/settings.h"
#include "laser/ezcadserver.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTest>
#include <functional>

using namespace zmtest;

namespace {
struct FixedRow : EzCadRowProvider {
    std::optional<Row> row;
    std::optional<Row> selected_row() const override { return row; }
};

struct Bench {
    ScriptedPrompts prompts;
    FixedRow rows;
    EzCadServer server{&rows, nullptr, QHostAddress(QHostAddress::LocalHost), 0};
    QStringList lines;
    QTcpSocket ezcad;
    QByteArray received;

    Bench() {
        QObject::connect(&server, &EzCadServer::line, [this](const QString& l) { lines << l; });
        QObject::connect(&ezcad, &QTcpSocket::readyRead, [this] { received += ezcad.readAll(); });
        server.start();
    }
    bool connect_ezcad(QTcpSocket& s) {
        s.connectToHost(QHostAddress::LocalHost, server.server_port());
        const int before = lines.filter("EzCad connected from").size();
        return s.waitForConnected(5000) &&
               QTest::qWaitFor([&] { return lines.filter("EzCad connected from").size() > before; }, 5000);
    }
    // Sends one chunk and waits until the server has logged `requests` requests from it.
    bool ask(const QByteArray& chunk, int requests) {
        const int before = lines.filter("EzCad request: ").size();
        ezcad.write(chunk);
        return QTest::qWaitFor([&] { return lines.filter("EzCad request: ").size() >= before + requests; },
                               5000);
    }
};
} // namespace

class EzCadServerDirectTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void requests_data() {
        QTest::addColumn<QString>("row"); // "<mac hex>/<name>", empty: no row selected
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QByteArray>("sent");      // everything EzCad receives; "#" stands for the SN
        QTest::addColumn<QStringList>("expected"); // lines after the requests, in order (a subset)
        QTest::newRow("sensor MAC, reversed")
            << "112233445566/ZMD_FUEL" << QByteArray("TCP:MAC\r\n") << 1 << QByteArray("66:55:44:33:22:11")
            << QStringList{"EzCad request: 'TCP:MAC'", "Processing ZMD_FUEL sensor data",
                           "Sent to EzCad: '66:55:44:33:22:11'", "TCP Server sent: 17 bytes"};
        QTest::newRow("two requests in one chunk, serial numbers in turn")
            << "112233445566/ZMD_FUEL" << QByteArray("TCP:SN\nTCP:SN\n") << 2 << QByteArray("##")
            << QStringList{"EzCad request: 'TCP:SN'", "EzCad request: 'TCP:SN'"};
        QTest::newRow("no row selected") << "" << QByteArray("TCP:MAC") << 1 << QByteArray()
                                         << QStringList{"Не выбран датчик для печати данных"};
        QTest::newRow("unknown command") << "112233445566/ZMD_FUEL" << QByteArray("TCP:WHAT") << 1
                                         << QByteArray() << QStringList{"Unknown EzCad command: 'TCP:WHAT'"};
        // A tracker command gets no answer from a sensor row.
        QTest::newRow("tracker command on a sensor")
            << "112233445566/ZMD_FUEL" << QByteArray("TCP:IMEI") << 1 << QByteArray()
            << QStringList{"Unknown EzCad command: 'TCP:IMEI'"};
        QTest::newRow("tracker in production")
            << "a1a2a3a4a5a6/ZMD_MFR_1" << QByteArray("TCP:IMEI") << 1 << QByteArray()
            << QStringList{"Маркировка трекеров в состоянии ПРОИЗВОДСТО не поддерживается "};
        QTest::newRow("tracker name without a number")
            << "a1a2a3a4a5a6/ZMD_TR_X1" << QByteArray("TCP:IMEI") << 1 << QByteArray()
            << QStringList{"Ошибка при обработке номера трекера: X1"};
    }
    void requests() {
        QFETCH(QString, row);
        QFETCH(QByteArray, chunk);
        QFETCH(int, requests);
        QFETCH(QByteArray, sent);
        QFETCH(QStringList, expected);
        Bench b;
        QVERIFY(b.server.server_port() != 0);
        QCOMPARE(b.lines,
                 QStringList{QString("TCP Server started on 127.0.0.1:%1").arg(b.server.server_port())});
        if (!row.isEmpty())
            b.rows.row = EzCadRowProvider::Row{QByteArray::fromHex(row.section('/', 0, 0).toLatin1()),
                                               row.section('/', 1)};
        QVERIFY(b.connect_ezcad(b.ezcad));
        const int from = b.lines.size();
        QVERIFY(b.ask(chunk, requests));
        if (!sent.isEmpty())
            QVERIFY(QTest::qWaitFor([&] { return b.received.size() > 0; }, 5000));
        QTest::qWait(20); // lets a wrong extra answer arrive
        QByteArray got = b.received;
        if (sent.startsWith('#')) {
            // Serial numbers: consecutive, whatever an earlier test took.
            const int first = QString(got).left(got.size() / 2).toInt();
            got = sent;
            QCOMPARE(b.received, QByteArray::number(first) + QByteArray::number(first + 1));
        }
        QCOMPARE(got, sent);
        const QStringList after = b.lines.mid(from);
        int at = 0;
        for (const QString& e : expected) {
            at = after.indexOf(e, at);
            QVERIFY2(at >= 0, qPrintable(e + " not in order in: " + after.join(" | ")));
        }
    }

    // One EzCad at a time: a second client is turned away and the first is still served.
    void second_client_rejected() {
        Bench b;
        b.rows.row = EzCadRowProvider::Row{QByteArray::fromHex("112233445566"), "ZMD_FUEL"};
        QVERIFY(b.connect_ezcad(b.ezcad));
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, b.server.server_port());
        QVERIFY(QTest::qWaitFor(
            [&] { return b.lines.contains("EzCad connection rejected - already connected"); }, 5000));
        QVERIFY(b.ask("TCP:MAC", 1));
        QVERIFY(QTest::qWaitFor([&] { return b.received == "66:55:44:33:22:11"; }, 5000));
    }

    // Two servers on port 0 get ports of their own; one that lost its port to another listener restarts
    // on check() once the port is free again.
    void check_restarts_a_server_without_port() {
        Bench first;
        const quint16 port = first.server.server_port();
        FixedRow rows;
        EzCadServer taken(&rows, nullptr, QHostAddress(QHostAddress::LocalHost), port);
        QStringList lines;
        QObject::connect(&taken, &EzCadServer::line, [&](const QString& l) { lines << l; });
        taken.start();
        QVERIFY(!taken.listening());
        QVERIFY(lines.value(0).startsWith("TCP Server ERROR: "));
        first.server.stop();
        taken.check();
        QVERIFY(taken.listening());
        QCOMPARE(lines.mid(1), (QStringList{"TCP Server not listening - restarting...",
                                            QString("TCP Server started on 127.0.0.1:%1").arg(port)}));
        taken.check(); // listening: nothing to do
        QCOMPARE(lines.size(), 3);
    }
};
// EzCad is set up for port 20003; the INI may name another, and a value that is no port is not taken.
class EzCadPortSettingTest : public QObject {
    Q_OBJECT
  private slots:
    void port_from_the_ini_data() {
        QTest::addColumn<QVariant>("value"); // invalid: not set
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("logged");
        QTest::newRow("not set") << QVariant() << 20003 << false;
        QTest::newRow("another port") << QVariant("20004") << 20004 << false;
        QTest::newRow("any free port") << QVariant("0") << 0 << false;
        QTest::newRow("not a number") << QVariant("twenty") << 20003 << true;
        QTest::newRow("too large") << QVariant("70000") << 20003 << true;
        QTest::newRow("negative") << QVariant("-1") << 20003 << true;
    }
    void port_from_the_ini() {
        QFETCH(QVariant, value);
        QFETCH(int, port);
        QFETCH(bool, logged);
        {
            auto ini = zm::open_settings("Laser");
            ini->remove("ezcad_port");
            if (value.isValid())
                ini->setValue("ezcad_port", value);
        }
        zmtest::LogCapture log;
        QCOMPARE(int(ZMBLEDevice::ezcad_port()), port);
        QCOMPARE(log.contains("Bad [Laser] ezcad_port in the INI file"), logged);
    }
};

ZM_TEST(EzCadPortSettingTest)
ZM_TEST(EzCadServerDirectTest)
#include "test_ezcadserverdirect.moc"
