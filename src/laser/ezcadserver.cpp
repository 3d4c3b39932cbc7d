/*
 * Listens on a TCP port for one EzCad client at a time and answers each received request from the
 * row the provider has selected. Sensor rows are answered at once; tracker rows are answered from
 * the last accepted tracker record when its id matches, otherwise after an HTTP lookup whose
 * waiting requests t_tracker_lookups keeps. Failures appear as a line signal, a log entry and a
 * posted message box. State shared across calls: the client socket, its peer text, the lookup
 * table, the stored record with its id, and a serial counter common to all instances.
 */
#include "laser/ezcadserver.h"

#include "common/logcategories.h"
#include "common/settings.h"

#include <QDate>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

// Static, so every EzCadServer in the process draws from one sequence. The first "TCP:SN" answers
// "0".
int EzCadServer::sn_counter = 0;

namespace {
// What ended a lookup early, for the text the technician sees.
struct t_lookup_state {
    // Set by the timer or progress handler just before abort(); the finished handler reads them to
    // tell these cases apart from an ordinary network error.
    bool timed_out = false;
    bool too_big = false;
};

void log_line(const QString& line) {
    qCDebug(lcLaser).noquote() << line;
}
} // namespace

EzCadServer::EzCadServer(EzCadRowProvider* rows, QWidget* box_owner, const QHostAddress& address,
                         quint16 port, QObject* parent)
    : QObject(parent), rows(rows), address(address), port(port), server(new QTcpServer(this)),
      net_manager(new QNetworkAccessManager(this)), box(new t_posted_box(box_owner)) {
    // Without an owner widget the box is parented to the server so that it is deleted with it.
    if (!box_owner)
        box->setParent(this);
    connect(server, &QTcpServer::newConnection, this, &EzCadServer::on_new_connection);
}

EzCadServer::~EzCadServer() {
    stop();
}

bool EzCadServer::listening() const {
    return server->isListening();
}

quint16 EzCadServer::server_port() const {
    // 0 when not listening. When listening, this is the port actually bound, which differs from
    // `port` when that was 0.
    return server->isListening() ? server->serverPort() : 0;
}

// --- EzCad server ---

void EzCadServer::start() {
    // A failed listen is only reported here; check() is what tries again.
    if (!server->listen(address, port)) {
        emit line(QStringLiteral("TCP Server ERROR: %1").arg(server->errorString()));
        log_line(QStringLiteral("TCP Server error: ") + server->errorString());
        return;
    }
    const QString text =
        QStringLiteral("TCP Server started on %1:%2").arg(address.toString()).arg(server->serverPort());
    emit line(text);
    log_line(text);
}

void EzCadServer::stop() {
    close_server();
    drop_lookups();
}

void EzCadServer::close_server() {
    if (socket) {
        // Detaching first keeps any signal emitted by close() from reaching on_disconnected for a
        // socket that is already being dropped.
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
        socket = nullptr;
    }
    server->close();
    connected = false;
}

void EzCadServer::check() {
    // Does nothing while listening. Otherwise the client is dropped and listening starts over.
    if (server->isListening())
        return;
    emit line(QStringLiteral("TCP Server not listening - restarting..."));
    close_server();
    start();
}

void EzCadServer::on_new_connection() {
    // Every waiting connection is taken: one left pending would hold its client until the next signal.
    while (QTcpSocket* s = server->nextPendingConnection()) {
        // Only one client is served: any later one is closed at once while the first is connected.
        if (socket) {
            s->close();
            s->deleteLater();
            emit line(QStringLiteral("EzCad connection rejected - already connected"));
            continue;
        }
        socket = s;
        connected = true;
        peer = QStringLiteral("%1:%2").arg(s->peerAddress().toString()).arg(s->peerPort());
        const QString text = QStringLiteral("EzCad connected from ") + peer;
        emit line(text);
        log_line(text);
        connect(s, &QTcpSocket::readyRead, this, &EzCadServer::on_data_ready);
        connect(s, &QTcpSocket::disconnected, this, &EzCadServer::on_disconnected);
        connect(s, &QTcpSocket::errorOccurred, this, &EzCadServer::on_error);
    }
}

void EzCadServer::on_disconnected() {
    if (socket) {
        // The socket has forgotten its peer by now: the address kept at the connection is shown.
        const QString text = QStringLiteral("EzCad disconnected from ") + peer;
        emit line(text);
        log_line(text);
        socket->disconnect(this);
        socket->deleteLater();
        socket = nullptr;
    }
    connected = false;
}

void EzCadServer::on_error(QAbstractSocket::SocketError error) {
    if (!socket)
        return;
    // Only the numeric error code is shown; the socket stays open, and cleanup is left to
    // on_disconnected.
    emit line(QStringLiteral("EzCad socket error: %1").arg(int(error)));
    log_line(QStringLiteral("EzCad socket error: %1").arg(int(error)));
}

void EzCadServer::on_data_ready() {
    if (!socket)
        return;
    // Each readyRead is handled alone, so a request split over two reads arrives as two requests.
    // A chunk over EZCAD_REQUEST_MAX drops every request in it.
    const QByteArray chunk = socket->readAll();
    bool too_long = false;
    const QStringList requests = zm::ezcad_requests(chunk, &too_long);
    if (too_long) {
        const QString text =
            tr("Запрос EzCad отброшен: %1 байт, больше %2").arg(chunk.size()).arg(zm::EZCAD_REQUEST_MAX);
        emit line(text);
        log_line(text);
        return;
    }
    for (const QString& request : requests) {
        emit line(QStringLiteral("EzCad request: '%1'").arg(request));
        log_line(QStringLiteral("EzCad request: ") + request);
        process_request(request);
    }
}

void EzCadServer::process_request(const QString& request) {
    // The selection is read at each request, so changing the selected row between two requests
    // changes what is answered.
    const std::optional<EzCadRowProvider::Row> row = rows->selected_row();
    if (!row) {
        emit line(tr("Не выбран датчик для печати данных"));
        return;
    }
    const QByteArray& raw_mac = row->raw_mac;
    const QString& name = row->name;
    switch (zm::laser_row_kind(name)) {
    case zm::LaserRowKind::TrackerInProduction:
        process_tracker_request(request, name, false);
        return;
    case zm::LaserRowKind::Tracker:
        process_tracker_request(request, name, true);
        return;
    case zm::LaserRowKind::Sensor:
        break;
    }
    emit line(QStringLiteral("Processing %1 sensor data").arg(name));
    // The date is the month and the two-digit year joined by a dot.
    const QString answer = zm::ezcad_sensor_answer(request, raw_mac, &sn_counter,
                                                   QDate::currentDate().toString(QStringLiteral("MM.yy")));
    if (answer.isEmpty()) {
        emit line(QStringLiteral("Unknown EzCad command: '%1'").arg(request));
        return;
    }
    emit line(QStringLiteral("Sent to EzCad: '%1'").arg(answer));
    log_line(QStringLiteral("Sent to EzCad: ") + answer);
    send_to_ezcad(answer);
}

void EzCadServer::send_to_ezcad(const QString& answer) {
    // With no client the answer is dropped without a word.
    if (!socket || !connected)
        return;
    // write() only queues the bytes, so the count shown is what was queued, not what the peer
    // received.
    const qint64 n = socket->write(answer.toUtf8());
    if (n >= 0)
        emit line(QStringLiteral("TCP Server sent: %1 bytes").arg(n));
}

// --- tracker lookup ---

void EzCadServer::report_failure(t_posted_box::Kind kind, const QString& title, const QString& text) {
    // Runs inside socket and network handlers: the box waits for the event loop, the line does not.
    const QString shown = zm::printable(text);
    // The line and the log get the escaped text; the box gets the text as it came.
    emit line(shown);
    log_line(title + QStringLiteral(": ") + shown);
    box->post(kind, title, text);
}

void EzCadServer::process_tracker_request(const QString& request, const QString& device_name,
                                          bool tracker_state) {
    // For trackers, a request without the "TCP" prefix is ignored silently; a sensor row would
    // report it as unknown.
    if (!request.startsWith(QLatin1String("TCP")))
        return;
    if (!tracker_state) {
        report_failure(t_posted_box::Kind::Critical, tr("Ошибка"),
                       tr("Маркировка трекеров в состоянии ПРОИЗВОДСТО не поддерживается "));
        return;
    }
    quint32 number = 0;
    QString bad_part;
    if (!zm::tracker_number_of(device_name, &number, &bad_part)) {
        report_failure(t_posted_box::Kind::Critical, tr("Ошибка"),
                       tr("Ошибка при обработке номера трекера: %1").arg(bad_part));
        return;
    }
    emit line(QStringLiteral("Processing tracker %1").arg(number));
    // The last accepted record serves every later request for the same number without a new
    // lookup.
    if (stored_tracker_id && *stored_tracker_id == number) {
        answer_tracker_command(request);
        return;
    }
    // The request is already held in the table when Start is returned, so the lookup's reply
    // answers it as well.
    switch (tracker_lookups.add(number, request)) {
    case zm::t_tracker_lookups::Join::Start:
        request_tracker_data(number);
        return;
    case zm::t_tracker_lookups::Join::Wait:
        emit line(tr("Запрос ждёт уже начатого запроса данных трекера %1").arg(number));
        return;
    case zm::t_tracker_lookups::Join::Full:
        emit line(
            tr("Запрос EzCad отброшен: данных трекеров уже ждут %1 запросов").arg(zm::TRACKER_WAITING_MAX));
        return;
    }
}

void EzCadServer::request_tracker_data(quint32 tracker_number) {
    // The settings are read at each lookup, so an edited tracker_url takes effect on the next one.
    const QString base =
        zm::open_settings(QStringLiteral("Laser"))->value(QStringLiteral("tracker_url")).toString();
    if (base.trimmed().isEmpty()) {
        // Each early exit calls finish(): otherwise the tracker would stay "running" and every
        // later request for it would wait on a lookup that never ends.
        tracker_lookups.finish(tracker_number);
        on_lookup_error(tr("Не задан адрес сервера данных трекеров: укажите его в файле %1, группа [Laser], "
                           "ключ tracker_url (например, http://tracker.example:8080)")
                            .arg(QString::fromLatin1(zm::SETTINGS_FILE)));
        return;
    }
    const QUrl url = zm::tracker_lookup_url(base, tracker_number);
    if (!url.isValid()) {
        tracker_lookups.finish(tracker_number);
        on_lookup_error(tr("Адрес сервера данных трекеров \"%1\" (файл %2, группа [Laser], ключ tracker_url) "
                           "не подходит: нужен адрес вида http://сервер:порт")
                            .arg(QUrl(base.trimmed()).toString(QUrl::RemovePassword),
                                 QString::fromLatin1(zm::SETTINGS_FILE)));
        return;
    }
    log_line(QStringLiteral("Requesting tracker_data: ") + url.toString(QUrl::RemovePassword));

    QNetworkReply* reply = net_manager->get(QNetworkRequest(url));
    auto state = std::make_shared<t_lookup_state>();
    // A server that never answers would leave EzCad waiting with no word to the technician.
    auto* timeout = new QTimer(reply);
    timeout->setObjectName(QStringLiteral("tracker_timeout"));
    timeout->setSingleShot(true);
    // With the reply as context, the timer's handler goes away together with the reply, and the
    // timer is deleted with it as its child.
    connect(timeout, &QTimer::timeout, reply, [reply, state] {
        state->timed_out = true;
        reply->abort();
    });
    // A tracker record is a few hundred bytes; whatever streams on past the limit is not one.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, state](qint64 received, qint64 total) {
        // `total` may be -1 when the size is unknown, so `received` is checked too. The flag keeps
        // abort() from being called twice.
        if (!state->too_big && (received > zm::TRACKER_REPLY_MAX || total > zm::TRACKER_REPLY_MAX)) {
            state->too_big = true;
            reply->abort();
        }
    });
    // With `this` as context, the handler is dropped if the server is destroyed first. Each
    // failure branch calls finish() so the waiting requests are released.
    connect(reply, &QNetworkReply::finished, this, [this, reply, state, timeout, tracker_number] {
        timeout->stop();
        reply->deleteLater();
        if (state->timed_out) {
            tracker_lookups.finish(tracker_number);
            on_lookup_error(
                tr("Сервер данных трекеров не ответил за %1 с").arg(zm::TRACKER_TIMEOUT_MS / 1000));
            return;
        }
        const QString too_big =
            tr("Ответ сервера данных трекеров длиннее %1 байт").arg(zm::TRACKER_REPLY_MAX);
        if (state->too_big) {
            tracker_lookups.finish(tracker_number);
            on_lookup_error(too_big);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            tracker_lookups.finish(tracker_number);
            on_lookup_error(reply->errorString());
            return;
        }
        // Reading one byte more than the limit shows an oversized body even when the progress
        // check let it through.
        const QByteArray body = reply->read(zm::TRACKER_REPLY_MAX + 1);
        if (body.size() > zm::TRACKER_REPLY_MAX) {
            tracker_lookups.finish(tracker_number);
            on_lookup_error(too_big);
            return;
        }
        // Only the log is cut at the first zero byte; the JSON check gets the whole body.
        const int zero = body.indexOf('\0');
        log_line(QStringLiteral("Get server reply: ") +
                 zm::printable(QString::fromUtf8(zero >= 0 ? body.left(zero) : body)));
        QJsonObject data;
        QString error;
        if (!zm::check_tracker_reply(body, &data, &error)) {
            tracker_lookups.finish(tracker_number);
            on_lookup_error(error);
            return;
        }
        on_tracker_data(tracker_number, data);
    });
    timeout->start(zm::TRACKER_TIMEOUT_MS);
}

void EzCadServer::drop_lookups() {
    // Replies still on their way must not call back into a form that is going.
    for (QNetworkReply* r : net_manager->findChildren<QNetworkReply*>())
        r->disconnect(this);
}

void EzCadServer::on_lookup_error(const QString& err) {
    report_failure(t_posted_box::Kind::Warning, QStringLiteral("Laser"), err);
}

void EzCadServer::on_tracker_data(quint32 tracker, const QJsonObject& obj) {
    // Only the requests made for this tracker are answered, whatever else was asked meanwhile.
    const QStringList requests = tracker_lookups.finish(tracker);
    const QString problem = zm::tracker_record_problem(obj);
    if (!problem.isEmpty()) {
        // Not kept either: a later request would engrave it from the stored record.
        emit line(problem);
        log_line(problem);
        return;
    }
    tracker_data = obj;
    const quint64 id = zm::json_to_tracker_id(obj.value(QLatin1String("tracker_id")));
    log_line(QStringLiteral("IMEI: ") + obj.value(QLatin1String("imei")).toString());
    log_line(QStringLiteral("MAC : ") + obj.value(QLatin1String("mac")).toString());
    log_line(QStringLiteral("ID  : %1").arg(id));
    // The id is stored even on a mismatch. Because it then differs from the number asked, a later
    // request for that number starts a new lookup.
    stored_tracker_id = id;
    // A record without a usable "tracker_id" gives 0 and so always fails here. A string "42"
    // answers a request for 42.
    if (id != tracker) {
        log_line(QStringLiteral("TrackerID mismatch: %1 vs %2").arg(tracker).arg(id));
        report_failure(t_posted_box::Kind::Critical, tr("Ошибка"),
                       tr("Запрошенные данные и сохраненные данные не соответствуют друг другу"));
        return;
    }
    for (const QString& request : requests)
        answer_tracker_command(request);
}

void EzCadServer::answer_tracker_command(const QString& command) {
    // The answer always comes from the last accepted record.
    const QString answer = zm::tracker_answer(command, tracker_data);
    if (answer.isEmpty()) {
        emit line(QStringLiteral("Unknown EzCad command: '%1'").arg(command));
        return;
    }
    emit line(QStringLiteral("Sent to EzCad: '%1'").arg(answer));
    log_line(QStringLiteral("Sent to EzCad: ") + answer);
    send_to_ezcad(answer);
}
