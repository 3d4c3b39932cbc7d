#pragma once
// The laser-marking bridge: a TCP server for one EzCad at a time, answering what EzCad asks from the row
// selected in the device list, or from the tracker server's record for a selected tracker. It never sees
// the list itself: the form answers for its selected row through a small provider.
#include "laser/ezcadbridge.h"
#include "laser/postedbox.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <optional>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;
class QWidget;

class EzCadRowProvider {
  public:
    struct Row {
        QByteArray raw_mac; // as the device's report carries it
        QString name;
    };
    virtual ~EzCadRowProvider() = default;
    // The row selected now; nothing when none is.
    virtual std::optional<Row> selected_row() const = 0;
};

class EzCadServer : public QObject {
    Q_OBJECT
  public:
    // `rows` and `box_owner` (the widget failure boxes are shown over) must outlive the server.
    EzCadServer(EzCadRowProvider* rows, QWidget* box_owner, const QHostAddress& address, quint16 port,
                QObject* parent = nullptr);
    ~EzCadServer() override;

    void start();
    // Closes the connection and the server and lets no running lookup call back any more.
    void stop();
    // A server that lost its port (or never got it) tries again.
    void check();
    bool listening() const;
    // The port really listened on (the one asked for, or the system's choice for port 0); 0 when none.
    quint16 server_port() const;

  signals:
    // A line for the form's log list.
    void line(const QString& text);

  private:
    void close_server();
    void on_new_connection();
    void on_data_ready();
    void on_disconnected();
    void on_error(QAbstractSocket::SocketError error);
    void process_request(const QString& request);
    void send_to_ezcad(const QString& answer);
    void process_tracker_request(const QString& request, const QString& device_name, bool tracker_state);
    void request_tracker_data(quint32 tracker_number);
    // The record the lookup for `tracker` brought; it answers the requests that waited for that lookup.
    void on_tracker_data(quint32 tracker, const QJsonObject& obj);
    void on_lookup_error(const QString& err);
    void answer_tracker_command(const QString& command);
    void drop_lookups();
    // A failure of the bridge: a line in the log list, and a box posted unless one is already due.
    void report_failure(t_posted_box::Kind kind, const QString& title, const QString& text);

    EzCadRowProvider* rows;
    QHostAddress address;
    quint16 port;
    QTcpServer* server;
    QTcpSocket* socket = nullptr;
    bool connected = false;
    QString peer; // "address:port" of the held connection, kept for its disconnection line
    // The next serial number answered to "TCP:SN": counts for the whole run, whichever form asks.
    static int sn_counter;
    QNetworkAccessManager* net_manager;
    zm::t_tracker_lookups tracker_lookups;
    t_posted_box* box;
    QJsonObject tracker_data;
    std::optional<quint64> stored_tracker_id;
};
