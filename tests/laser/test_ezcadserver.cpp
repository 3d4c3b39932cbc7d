// The bridge end to end: the BLE devices form opened through the main window, a real TCP client in
// EzCad's place on 127.0.0.1:20003, and a small HTTP server on a free local port in the tracker
// server's place.
#include "ble/zmbledevice.h"
#include "common/applog.h"
#include "common/clock.h"
#include "common/settings.h"
#include "simlib/sim_ble.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>
#include <tuple>

using namespace zmtest;
using namespace zmsim;

namespace {
constexpr quint16 kEzCadPort = 20003;
const char* kLookupPath = "/cgi-bin/ve.vedev.edor.evur/laser.pl?tracker_id=";
// Raw MAC bytes as the sensor's report carries them; engraved in reverse.
const char* kSensorMac = "112233445566";
const char* kSensorMacText = "66:55:44:33:22:11";

bool wait_for(const std::function<bool()>& cond) {
    return QTest::qWaitFor(cond, 10000);
}

// Qt's own text for a failure of the lookup, in whichever language its installed catalogue gives: what
// the tool shows is compared with it, and Qt's error code says which failure it is.
QString qt_error_text(const QString& which) {
    if (which == "<json error>") {
        QJsonParseError parse;
        QJsonDocument::fromJson("<html>", &parse);
        return parse.errorString();
    }
    if (which != "<connection refused>")
        return which;
    QNetworkAccessManager net;
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl("http://127.0.0.1:1/")));
    if (!wait_for([&] { return reply->isFinished(); }) ||
        reply->error() != QNetworkReply::ConnectionRefusedError)
        return QStringLiteral("(no refused connection: %1)").arg(int(reply->error()));
    const QString text = reply->errorString();
    delete reply;
    return text;
}

// Plays the tracker server: answers every GET with `response`, or stays silent.
class HttpStub : public QObject {
  public:
    QTcpServer server;
    QByteArray response;
    std::function<QByteArray(const QString& target)> respond; // when set, answers instead of `response`
    bool silent = false;
    bool hold = false;   // replies wait until release()
    QStringList targets; // request target of every GET, in order

    HttpStub() {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { on_data(s); });
        });
        server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QString("http://127.0.0.1:%1").arg(server.serverPort()); }
    // Sends the held reply to the lookup of `tracker`; false while there is none.
    bool release(const QString& tracker) {
        for (int i = 0; i < held.size(); ++i) {
            if (!targets[std::get<0>(held[i])].endsWith("=" + tracker))
                continue;
            const auto [index, socket, reply] = held.takeAt(i);
            if (socket)
                write_reply(socket, reply);
            return true;
        }
        return false;
    }

    static QByteArray reply(int status, const char* reason, const QByteArray& body) {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
               "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

  private:
    void on_data(QTcpSocket* s) {
        QByteArray& buf = pending[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        targets << QString::fromLatin1(first.value(0) == "GET" ? first.value(1)
                                                               : "not a GET: " + first.value(0));
        buf.clear();
        if (silent)
            return;
        const QByteArray reply = respond ? respond(targets.last()) : response;
        if (hold)
            held.append({targets.size() - 1, QPointer<QTcpSocket>(s), reply});
        else
            write_reply(s, reply);
    }
    static void write_reply(QTcpSocket* s, const QByteArray& reply) {
        s->write(reply);
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> pending;
    QList<std::tuple<int, QPointer<QTcpSocket>, QByteArray>> held; // target index, socket, reply
};

SimBleDevice device(const char* mac_hex, const char* name) {
    SimBleDevice d;
    d.mac = QByteArray::fromHex(mac_hex);
    d.name = name;
    d.adv = QByteArray::fromHex("dc05 093d 6608 57 01");
    return d;
}

// The marking station: a sensor and three trackers heard, the form open, EzCad connected.
struct Station {
    WindowRig rig;
    SimBle ble{rig.sim};
    ZMBLEDevice* form = nullptr;
    QTableWidget* table = nullptr;
    QListWidget* lines = nullptr;
    QTcpSocket ezcad;
    QByteArray received; // everything EzCad was sent, in order

    Station() {
        ble.devices << device(kSensorMac, "ZMD_FUEL") << device("a1a2a3a4a5a6", "ZMD_TR_5120")
                    << device("b1b2b3b4b5b6", "ZMD_TR_X1") << device("c1c2c3c4c5c6", "ZMD_TR_77");
        rig.connect_link();
        open();
        QObject::connect(&ezcad, &QTcpSocket::readyRead, [this] { received += ezcad.readAll(); });
    }
    void open() {
        form = rig.open<ZMBLEDevice>("btn_ble_device");
        table = form ? form->device_list() : nullptr;
        lines = form ? form->findChild<QListWidget*>("lv_ble_data") : nullptr;
        for (int i = 0; i < ble.devices.size(); ++i) {
            ble.advertise(i);
            rig.pump();
        }
        rig.prompts.calls.clear();
    }
    void close() {
        QPointer<ZMBLEDevice> f = form;
        rig.win->holder()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.isNull());
        form = nullptr;
    }
    // Lines of lv_ble_data, oldest first.
    QStringList log() const {
        QStringList out;
        for (int i = lines->count() - 1; i >= 0; --i)
            out << lines->item(i)->text();
        return out;
    }
    // The first line of the form: whether the server got its port.
    QString server_line() const {
        return lines->count() ? lines->item(lines->count() - 1)->text() : "<none>";
    }
    bool listening() const {
        return server_line() == QString("TCP Server started on 127.0.0.1:%1").arg(kEzCadPort);
    }
    bool connect_ezcad(QTcpSocket& s) {
        const int before = log().filter("EzCad connected from").size();
        s.connectToHost(QHostAddress::LocalHost, kEzCadPort);
        return s.waitForConnected(5000) &&
               wait_for([&] { return log().filter("EzCad connected from").size() > before; });
    }
    void select(const QString& name_prefix) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 1)->text().startsWith(name_prefix)) {
                table->selectRow(r);
                return;
            }
        QFAIL(qPrintable("no row " + name_prefix));
    }
    // Sends one chunk and waits until the form has taken `requests` requests from it.
    bool ask(const QByteArray& chunk, int requests = 1) {
        const int before = log().filter("EzCad request: ").size();
        ezcad.write(chunk);
        return wait_for([&] { return log().filter("EzCad request: ").size() >= before + requests; });
    }
    // Waits until EzCad has received `n` bytes in all.
    bool got(int n) {
        return wait_for([&] { return received.size() >= n; });
    }
    // Lines added since `from` lines were there.
    QStringList since(int from) const { return log().mid(from); }
    void tick(int n) {
        for (int i = 0; i < n; ++i) {
            zm::testing::advance_clock(500);
            form->on_idle_inner();
        }
    }
};

// The form must own port 20003; on a machine where something else holds it the tests stop here.
#define OPEN_STATION(s)                                                                                      \
    Station s;                                                                                               \
    QVERIFY(s.form);                                                                                         \
    QVERIFY2(s.listening(), qPrintable("port 20003 is not free on this machine: " + s.server_line()));       \
    QVERIFY2(s.connect_ezcad(s.ezcad), "EzCad could not connect to 127.0.0.1:20003")

// Boxes that stay open the way a technician leaves them: `while_open` runs inside the first box (and
// may spin the event loop); a box opened while another is open is counted and closed at once.
struct BoxesLeftOpen : ScriptedPrompts {
    std::function<void()> while_open;
    int depth = 0;
    int deepest = 0;
    void shown() {
        deepest = std::max(deepest, ++depth);
        if (depth == 1 && while_open)
            while_open();
        --depth;
    }
    void warning(QWidget* p, const QString& title, const QString& text) override {
        ScriptedPrompts::warning(p, title, text);
        shown();
    }
    void critical(QWidget* p, const QString& title, const QString& text) override {
        ScriptedPrompts::critical(p, title, text);
        shown();
    }
};

void set_tracker_url(const QString& url) {
    auto s = zm::open_settings("Laser");
    if (url.isNull())
        s->remove("tracker_url");
    else
        s->setValue("tracker_url", url);
}
} // namespace

class EzCadServerTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // The stub is on this machine; no proxy from the environment may stand between.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
    void init() {
        zm::testing::use_manual_clock();
        set_tracker_url(QString());
    }
    void cleanup() { zm::testing::use_real_clock(); }

    // The only test that asks for serial numbers: the counter starts at 0 with the program.
    void sensor_commands() {
        OPEN_STATION(s);
        const QString date = QDate::currentDate().toString("MM.yy");
        QVERIFY(s.log().last().startsWith("EzCad connected from 127.0.0.1:" +
                                          QString::number(s.ezcad.localPort())));

        // Nothing selected: one line, nothing sent.
        int from = s.log().size();
        QVERIFY(s.ask("TCP:MAC"));
        QCOMPARE(s.since(from),
                 (QStringList{"EzCad request: 'TCP:MAC'", "Не выбран датчик для печати данных"}));

        s.select("ZMD_FUEL");
        from = s.log().size();
        QVERIFY(s.ask("TCP:MAC"));
        QVERIFY(s.got(17));
        QCOMPARE(
            s.since(from),
            (QStringList{"EzCad request: 'TCP:MAC'", "Processing ZMD_FUEL_665544332211 sensor data",
                         QString("Sent to EzCad: '%1'").arg(kSensorMacText), "TCP Server sent: 17 bytes"}));
        QByteArray expected = kSensorMacText;

        QVERIFY(s.ask("TCP:SN\r\n"));
        expected += "0";
        QVERIFY(s.got(expected.size()));
        QVERIFY(s.ask("TCP:SN"));
        expected += "1";
        QVERIFY(s.got(expected.size()));
        QVERIFY(s.ask("TCP:DATE\r\n"));
        expected += date.toLatin1();
        QVERIFY(s.got(expected.size()));
        QCOMPARE(s.received, expected);

        // Unknown commands get nothing; the tracker commands are unknown for a sensor.
        for (const char* r : {"tcp:mac", "TCP:TRACKER_IMEI", "TCP:TRACKER_QR", "\xff\xfe\x01"}) {
            from = s.log().size();
            QVERIFY(s.ask(r));
            // The log list shows outside text escaped.
            QCOMPARE(s.since(from).value(2),
                     "Unknown EzCad command: '" + zm::log_escape(QString::fromUtf8(r).trimmed()) + "'");
        }
        // A line longer than any command: dropped whole.
        from = s.log().size();
        s.ezcad.write(QByteArray(300, 'A') + "\r\n");
        QVERIFY(wait_for([&] { return s.log().size() > from; }));
        QCOMPARE(s.since(from), QStringList{"Запрос EzCad отброшен: 302 байт, больше 256"});
        // Two requests in one chunk: each answered, in order.
        QVERIFY(s.ask("TCP:DATE\r\nTCP:MAC\r\n", 2));
        expected += date.toLatin1() + kSensorMacText;
        QVERIFY(s.got(expected.size()));
        QCOMPARE(s.received, expected);

        // The counter outlives the form.
        s.close();
        QTRY_COMPARE(s.ezcad.state(), QAbstractSocket::UnconnectedState);
        s.open();
        QVERIFY(s.listening());
        QTcpSocket again;
        QVERIFY(s.connect_ezcad(again));
        s.select("ZMD_FUEL");
        again.write("TCP:SN");
        QVERIFY(wait_for([&] { return again.bytesAvailable() > 0; }));
        QCOMPARE(again.readAll(), QByteArray("2"));
    }

    void one_ezcad_at_a_time() {
        OPEN_STATION(s);
        s.select("ZMD_FUEL");
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, kEzCadPort);
        QVERIFY(wait_for([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(s.log().contains("EzCad connection rejected - already connected"));

        // The first keeps working.
        QVERIFY(s.ask("TCP:MAC"));
        QVERIFY(s.got(17));
        QCOMPARE(s.received, QByteArray(kSensorMacText));

        // Once it leaves, the next one is taken.
        const QString peer = QString("127.0.0.1:%1").arg(s.ezcad.localPort());
        s.ezcad.disconnectFromHost();
        QVERIFY(wait_for([&] { return s.log().contains("EzCad disconnected from " + peer); }));
        // The peer's close comes as socket error 1 (remote host closed) just before.
        QCOMPARE(s.log().mid(s.log().size() - 2),
                 (QStringList{"EzCad socket error: 1", "EzCad disconnected from " + peer}));
        QTcpSocket third;
        QVERIFY(s.connect_ezcad(third));
        third.write("TCP:MAC");
        QVERIFY(wait_for([&] { return third.bytesAvailable() >= 17; }));
        QCOMPARE(third.readAll(), QByteArray(kSensorMacText));
    }

    void tracker_record_from_the_server() {
        OPEN_STATION(s);
        HttpStub http;
        QVERIFY(http.server.isListening());
        http.response = HttpStub::reply(
            200, "OK", R"({"status":"ok","data":{"tracker_id":"5120","imei":"860123","mac":"AA:BB:CC"}})");
        set_tracker_url(http.url());
        LogCapture cap;
        s.select("ZMD_TR_5120");

        int from = s.log().size();
        QVERIFY(s.ask("TCP:TRACKER_QR\r\n"));
        QVERIFY(s.got(20));
        QCOMPARE(s.received, QByteArray("5120;860123;AA:BB:CC"));
        QCOMPARE(http.targets, QStringList{kLookupPath + QString("5120")});
        QCOMPARE(s.since(from),
                 (QStringList{"EzCad request: 'TCP:TRACKER_QR'", "Processing tracker 5120",
                              "Sent to EzCad: '5120;860123;AA:BB:CC'", "TCP Server sent: 20 bytes"}));
        QVERIFY(cap.contains("Requesting tracker_data: " + http.url() + kLookupPath + "5120"));

        // The same tracker again: answered from the kept record, no second lookup.
        QVERIFY(s.ask("TCP:TRACKER_IMEI"));
        QVERIFY(s.got(26));
        QCOMPARE(http.targets.size(), 1);
        // A sensor command for a tracker has no answer; a request not starting with TCP is not looked at.
        from = s.log().size();
        QVERIFY(s.ask("TCP:MAC"));
        QCOMPARE(s.since(from).last(), QString("Unknown EzCad command: 'TCP:MAC'"));
        from = s.log().size();
        QVERIFY(s.ask("XYZ"));
        QCOMPARE(s.since(from), QStringList{"EzCad request: 'XYZ'"});

        QVERIFY(s.ask("TCP:TRACKER_MAC"));
        QVERIFY(s.got(34));
        QCOMPARE(s.received, QByteArray("5120;860123;AA:BB:CC860123AA:BB:CC"));
        QVERIFY(s.rig.prompts.calls.isEmpty());
    }

    // Every way a lookup can fail: one message for the technician, nothing for EzCad.
    void tracker_failures_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("url"); // "stub" = the local server
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");  // a part of the message
        QTest::addColumn<QString>("debug"); // a debug line expected, if any
        const auto json = [](const char* body) { return HttpStub::reply(200, "OK", body); };
        const auto row = [](const char* tag, const char* device, const QString& url,
                            const QByteArray& response, const char* kind, const char* title, const char* text,
                            const char* debug = "") {
            QTest::newRow(tag) << QString(device) << url << response << QString(kind) << QString(title)
                               << QString(text) << QString(debug);
        };
        const char* mismatch = "Запрошенные данные и сохраненные данные не соответствуют друг другу";
        row("no url set", "ZMD_TR_5120", QString(), {}, "warning", "Laser", "ключ tracker_url");
        row("url not http", "ZMD_TR_5120", "file:///etc/passwd", {}, "warning", "Laser", "ключ tracker_url");
        row("http error", "ZMD_TR_5120", "stub", HttpStub::reply(500, "Internal Server Error", "{}"),
            "warning", "Laser", "Internal Server Error");
        row("nobody listens", "ZMD_TR_5120", "http://127.0.0.1:1", {}, "warning", "Laser",
            "<connection refused>");
        row("not json", "ZMD_TR_5120", "stub", json("<html>"), "warning", "Laser", "<json error>",
            "Get server reply: <html>");
        row("not an object", "ZMD_TR_5120", "stub", json("[1]"), "warning", "Laser",
            "Incorrect server response");
        row("status error", "ZMD_TR_5120", "stub", json(R"({"status":"error","message":"not found"})"),
            "warning", "Laser", "not found");
        row("upper-case OK", "ZMD_TR_5120", "stub", json(R"({"status":"OK","message":"upper"})"), "warning",
            "Laser", "upper");
        row("another tracker", "ZMD_TR_5120", "stub",
            json(R"({"status":"ok","data":{"tracker_id":77,"imei":"1","mac":"2"}})"), "critical", "Ошибка",
            mismatch, "TrackerID mismatch: 5120 vs 77");
        row("huge tracker id", "ZMD_TR_5120", "stub",
            json(R"({"status":"ok","data":{"tracker_id":1e300,"imei":"1","mac":"2"}})"), "critical", "Ошибка",
            mismatch, "TrackerID mismatch: 5120 vs 0");
        row("reply too big", "ZMD_TR_5120", "stub",
            QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(2 << 20, ' '), "warning",
            "Laser", "длиннее 1048576 байт");
        row("no answer in time", "ZMD_TR_5120", "stub", {}, "warning", "Laser", "не ответил за 10 с");
        row("name without a number", "ZMD_TR_X1", "stub", {}, "critical", "Ошибка",
            "Ошибка при обработке номера трекера: X1");
        row("tracker in production", "ZMD_MFR_1", "stub", {}, "critical", "Ошибка",
            "Маркировка трекеров в состоянии ПРОИЗВОДСТО не поддерживается ");
    }
    void tracker_failures() {
        QFETCH(QString, row);
        QFETCH(QString, url);
        QFETCH(QByteArray, response);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, debug);
        OPEN_STATION(s);
        text = qt_error_text(text);
        HttpStub http;
        QVERIFY(http.server.isListening());
        http.response = response;
        http.silent = response.isEmpty();
        set_tracker_url(url == "stub" ? http.url() : url);
        if (row.startsWith("ZMD_MFR")) {
            // The adapter's reports never name a device so; the row is put in by hand.
            s.table->setSortingEnabled(false);
            const int r = s.table->rowCount();
            s.table->insertRow(r);
            s.table->setItem(r, 0, new QTableWidgetItem("C1:C2:C3:C4:C5:C6"));
            s.table->item(r, 0)->setData(Qt::UserRole, QByteArray::fromHex("c6c5c4c3c2c1"));
            s.table->setItem(r, 1, new QTableWidgetItem("ZMD_MFR_1_C1C2C3C4C5C6"));
        }
        LogCapture cap;
        s.select(row);
        QVERIFY(s.ask("TCP:TRACKER_QR"));
        if (title == "Laser" && text.contains("10 с")) {
            // The server took the request and keeps quiet: the time-out is fired instead of waited for.
            QVERIFY(wait_for([&] { return http.targets.size() == 1; }));
            auto* timeout = s.form->findChild<QTimer*>("tracker_timeout");
            QVERIFY(timeout && timeout->isActive());
            QCOMPARE(timeout->interval(), 10000);
            timeout->start(0);
        }
        QVERIFY2(wait_for([&] { return !s.rig.prompts.calls.isEmpty(); }), "no message shown");
        QCOMPARE(s.rig.prompts.calls.size(), 1);
        QCOMPARE(s.rig.prompts.calls[0].kind, kind);
        QCOMPARE(s.rig.prompts.calls[0].title, title);
        QVERIFY2(s.rig.prompts.calls[0].text.contains(text), qPrintable(s.rig.prompts.calls[0].text));
        if (!debug.isEmpty())
            QVERIFY2(cap.contains(debug), qPrintable(cap.lines().join('\n')));
        QVERIFY(s.log().filter("Sent to EzCad").isEmpty());

        // EzCad got nothing: the next answer is the first thing it receives.
        s.select("ZMD_FUEL");
        QVERIFY(s.ask("TCP:MAC"));
        QVERIFY(s.got(17));
        QCOMPARE(s.received, QByteArray(kSensorMacText));
    }

    // The technician closes the form while the tracker server still has not answered: the answer that
    // never comes must not reach a form that is gone, and the port is free for the next form.
    void closing_during_a_lookup() {
        OPEN_STATION(s);
        HttpStub http;
        http.silent = true;
        set_tracker_url(http.url());
        s.select("ZMD_TR_5120");
        QVERIFY(s.ask("TCP:TRACKER_ID"));
        QVERIFY(wait_for([&] { return http.targets.size() == 1; }));
        s.close();
        QTRY_COMPARE(s.ezcad.state(), QAbstractSocket::UnconnectedState);
        QCoreApplication::processEvents();
        QVERIFY(s.rig.prompts.calls.isEmpty());
        QVERIFY(s.received.isEmpty());
        s.open();
        QVERIFY(s.listening());
    }

    // Each lookup answers exactly the requests made for its tracker, and failures never stack boxes.
    // Steps: "sel:<name>", "ask:<request>", "release:<n>" (the tracker server answers the lookup of
    // tracker n),
    // "got:<n>" (EzCad has n bytes), "failed:<n>" (n lookups have failed). The server answers tracker N
    // with id N, IMEI "86N" and MAC "MN", or with HTTP 500 ("fail"). Boxes stay open until the steps
    // are done.
    void lookups_answer_their_own_requests_data() {
        QTest::addColumn<bool>("server_fails");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<int>("boxes");
        QTest::newRow("two commands for one tracker in flight")
            << false << "sel:ZMD_TR_5120 ask:TCP:TRACKER_IMEI ask:TCP:TRACKER_MAC release:5120 got:11"
            << QByteArray("865120M5120") << 1 << 0;
        QTest::newRow("reselect during a lookup")
            << false
            << "sel:ZMD_TR_5120 ask:TCP:TRACKER_IMEI sel:ZMD_TR_77 ask:TCP:TRACKER_ID release:5120 got:6 "
               "release:77 got:8"
            << QByteArray("86512077") << 2 << 0;
        QString ten;
        for (int i = 1; i <= 10; ++i)
            ten += QString(" ask:TCP:TRACKER_QR failed:%1").arg(i);
        QTest::newRow("failing server, ten requests in a row")
            << true << "sel:ZMD_TR_5120" + ten << QByteArray() << 10 << 1;
    }
    void lookups_answer_their_own_requests() {
        QFETCH(bool, server_fails);
        QFETCH(QString, steps);
        QFETCH(QByteArray, received);
        QFETCH(int, lookups);
        QFETCH(int, boxes);
        OPEN_STATION(s);
        HttpStub http;
        QVERIFY(http.server.isListening());
        http.hold = !server_fails;
        http.respond = [server_fails](const QString& target) {
            if (server_fails)
                return HttpStub::reply(500, "Internal Server Error", "{}");
            const QByteArray n = target.section('=', -1).toLatin1();
            return HttpStub::reply(200, "OK",
                                   R"({"status":"ok","data":{"tracker_id":)" + n + R"(,"imei":"86)" + n +
                                       R"(","mac":"M)" + n + R"("}})");
        };
        set_tracker_url(http.url());
        LogCapture cap;
        const QStringList list = steps.split(' ');
        int next = 0;
        bool ok = true;
        QString failed_step;
        const auto run = [&] {
            while (ok && next < list.size()) {
                const QString step = list[next++];
                const QString arg = step.section(':', 1);
                if (step.startsWith("sel:"))
                    s.select(arg);
                else if (step.startsWith("ask:"))
                    ok = s.ask(arg.toLatin1());
                else if (step.startsWith("release:"))
                    ok = wait_for([&] { return http.release(arg); });
                else if (step.startsWith("got:"))
                    ok = s.got(arg.toInt());
                else if (step.startsWith("failed:"))
                    ok = wait_for([&] {
                        return cap.lines().filter(QRegularExpression("^Laser: ")).size() >= arg.toInt();
                    });
                if (!ok)
                    failed_step = step;
            }
        };
        int deepest = 0;
        int boxes_shown = 0;
        QStringList box_texts;
        {
            BoxesLeftOpen open_boxes;
            open_boxes.while_open = run;
            run();
            // A box still due is shown once the event loop runs again.
            QCoreApplication::processEvents();
            deepest = open_boxes.deepest;
            boxes_shown = open_boxes.calls.size();
            for (const PromptCall& c : open_boxes.calls)
                box_texts << c.text;
        }
        zm::set_prompts(&s.rig.prompts);
        QVERIFY2(ok, qPrintable("stuck at " + failed_step + "; boxes: " + box_texts.join(" | ")));
        QVERIFY2(boxes_shown == boxes, qPrintable(box_texts.join(" | ")));
        QCOMPARE(deepest, boxes);
        QCOMPARE(s.received, received);
        QCOMPARE(http.targets.size(), lookups);
        QVERIFY(s.log().filter("Запрос EzCad отброшен").isEmpty());
    }

    void restarts_once_the_port_is_free() {
        QTcpServer squatter;
        QVERIFY2(squatter.listen(QHostAddress::LocalHost, kEzCadPort),
                 qPrintable("port 20003 is not free on this machine: " + squatter.errorString()));
        Station s;
        QVERIFY(s.form);
        QVERIFY2(s.server_line().startsWith("TCP Server ERROR: "), qPrintable(s.server_line()));
        squatter.close();

        s.tick(99);
        QVERIFY(s.log().filter("restarting").isEmpty());
        const int from = s.log().size();
        s.tick(1);
        QCOMPARE(s.since(from), (QStringList{"TCP Server not listening - restarting...",
                                             "TCP Server started on 127.0.0.1:20003"}));
        s.tick(100); // listening: nothing to do
        QCOMPARE(s.log().size(), from + 2);
        QVERIFY(s.connect_ezcad(s.ezcad));
    }
};
ZM_TEST(EzCadServerTest)
#include "test_ezcadserver.moc"
