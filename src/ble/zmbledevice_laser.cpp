// The laser-marking bridge of the BLE devices form: the EzCad TCP server, answers from the selected row,
// and the tracker record fetched from the tracker server for a selected tracker.
#include "ble/zmbledevice.h"

#include "common/prompts.h"
#include "common/settings.h"
#include "ui_zmbledevice.h"

#include <QDate>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

int ZMBLEDevice::sn_counter = 0;

namespace {
// What ended a lookup early, for the text the technician sees.
struct t_lookup_state {
    bool timed_out = false;
    bool too_big = false;
};

void log_line(const QString& line) {
    qDebug().noquote() << line;
}
} // namespace

void ZMBLEDevice::init_bridge() {
    ezcad_server = new QTcpServer(this);
    connect(ezcad_server, &QTcpServer::newConnection, this, &ZMBLEDevice::onNewEzCadConnection);
    net_manager = new QNetworkAccessManager(this);
    bridge_box = new t_posted_box(this);
    start_server();
}

// --- EzCad server ---

void ZMBLEDevice::start_server() {
    if (!ezcad_server->listen(server_address, server_port)) {
        add_data_line(QStringLiteral("TCP Server ERROR: %1").arg(ezcad_server->errorString()));
        log_line(QStringLiteral("TCP Server error: ") + ezcad_server->errorString());
        return;
    }
    const QString line =
        QStringLiteral("TCP Server started on %1:%2").arg(server_address.toString()).arg(server_port);
    add_data_line(line);
    log_line(line);
}

void ZMBLEDevice::stop_server() {
    if (ezcad_socket) {
        ezcad_socket->disconnect(this);
        ezcad_socket->close();
        ezcad_socket->deleteLater();
        ezcad_socket = nullptr;
    }
    ezcad_server->close();
    ezcad_connected = false;
}

void ZMBLEDevice::check_server() {
    if (ezcad_server->isListening())
        return;
    add_data_line(QStringLiteral("TCP Server not listening - restarting..."));
    stop_server();
    start_server();
}

void ZMBLEDevice::onNewEzCadConnection() {
    // Every waiting connection is taken: one left pending would hold its client until the next signal.
    while (QTcpSocket* s = ezcad_server->nextPendingConnection()) {
        if (ezcad_socket) {
            s->close();
            s->deleteLater();
            add_data_line(QStringLiteral("EzCad connection rejected - already connected"));
            continue;
        }
        ezcad_socket = s;
        ezcad_connected = true;
        ezcad_peer = QStringLiteral("%1:%2").arg(s->peerAddress().toString()).arg(s->peerPort());
        const QString line = QStringLiteral("EzCad connected from ") + ezcad_peer;
        add_data_line(line);
        log_line(line);
        connect(s, &QTcpSocket::readyRead, this, &ZMBLEDevice::onEzCadDataReady);
        connect(s, &QTcpSocket::disconnected, this, &ZMBLEDevice::onEzCadDisconnected);
        connect(s, &QTcpSocket::errorOccurred, this, &ZMBLEDevice::onEzCadError);
    }
}

void ZMBLEDevice::onEzCadDisconnected() {
    if (ezcad_socket) {
        // The socket has forgotten its peer by now: the address kept at the connection is shown.
        const QString line = QStringLiteral("EzCad disconnected from ") + ezcad_peer;
        add_data_line(line);
        log_line(line);
        ezcad_socket->disconnect(this);
        ezcad_socket->deleteLater();
        ezcad_socket = nullptr;
    }
    ezcad_connected = false;
}

void ZMBLEDevice::onEzCadError(QAbstractSocket::SocketError error) {
    if (!ezcad_socket)
        return;
    add_data_line(QStringLiteral("EzCad socket error: %1").arg(int(error)));
    log_line(QStringLiteral("EzCad socket error: %1").arg(int(error)));
}

void ZMBLEDevice::onEzCadDataReady() {
    if (!ezcad_socket)
        return;
    const QByteArray chunk = ezcad_socket->readAll();
    bool too_long = false;
    const QStringList requests = zm::ezcad_requests(chunk, &too_long);
    if (too_long) {
        const QString line =
            tr("Запрос EzCad отброшен: %1 байт, больше %2").arg(chunk.size()).arg(zm::EZCAD_REQUEST_MAX);
        add_data_line(line);
        log_line(line);
        return;
    }
    for (const QString& request : requests) {
        add_data_line(QStringLiteral("EzCad request: '%1'").arg(request));
        log_line(QStringLiteral("EzCad request: ") + request);
        process_ezcad_request(request);
    }
}

void ZMBLEDevice::process_ezcad_request(const QString& request) {
    QTableWidget* t = ui->tw_device_list;
    const QModelIndexList sel = t->selectionModel()->selectedRows();
    if (sel.isEmpty()) {
        add_data_line(tr("Не выбран датчик для печати данных"));
        return;
    }
    const int row = sel.first().row();
    const QByteArray raw_mac = t->item(row, COL_MAC)->data(Qt::UserRole).toByteArray();
    const QString name = t->item(row, COL_NAME)->text();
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
    add_data_line(QStringLiteral("Processing %1 sensor data").arg(name));
    const QString answer = zm::ezcad_sensor_answer(request, raw_mac, &sn_counter,
                                                   QDate::currentDate().toString(QStringLiteral("MM.yy")));
    if (answer.isEmpty()) {
        add_data_line(QStringLiteral("Unknown EzCad command: '%1'").arg(request));
        return;
    }
    add_data_line(QStringLiteral("Sent to EzCad: '%1'").arg(answer));
    log_line(QStringLiteral("Sent to EzCad: ") + answer);
    send_to_ezcad(answer);
}

void ZMBLEDevice::send_to_ezcad(const QString& answer) {
    if (!ezcad_socket || !ezcad_connected)
        return;
    const qint64 n = ezcad_socket->write(answer.toUtf8());
    if (n >= 0)
        add_data_line(QStringLiteral("TCP Server sent: %1 bytes").arg(n));
}

// --- tracker lookup ---

void ZMBLEDevice::report_bridge_failure(t_posted_box::Kind kind, const QString& title, const QString& text) {
    // Runs inside socket and network handlers: the box waits for the event loop, the line does not.
    const QString line = zm::printable(text);
    add_data_line(line);
    log_line(title + QStringLiteral(": ") + line);
    bridge_box->post(kind, title, text);
}

void ZMBLEDevice::process_tracker_request(const QString& request, const QString& device_name,
                                          bool tracker_state) {
    if (!request.startsWith(QLatin1String("TCP")))
        return;
    if (!tracker_state) {
        report_bridge_failure(t_posted_box::Kind::Critical, tr("Ошибка"),
                              tr("Маркировка трекеров в состоянии ПРОИЗВОДСТО не поддерживается "));
        return;
    }
    quint32 number = 0;
    QString bad_part;
    if (!zm::tracker_number_of(device_name, &number, &bad_part)) {
        report_bridge_failure(t_posted_box::Kind::Critical, tr("Ошибка"),
                              tr("Ошибка при обработке номера трекера: %1").arg(bad_part));
        return;
    }
    add_data_line(QStringLiteral("Processing tracker %1").arg(number));
    if (stored_tracker_id && *stored_tracker_id == number) {
        answer_tracker_command(request);
        return;
    }
    switch (tracker_lookups.add(number, request)) {
    case zm::t_tracker_lookups::Join::Start:
        request_tracker_data(number);
        return;
    case zm::t_tracker_lookups::Join::Wait:
        add_data_line(tr("Запрос ждёт уже начатого запроса данных трекера %1").arg(number));
        return;
    case zm::t_tracker_lookups::Join::Full:
        add_data_line(
            tr("Запрос EzCad отброшен: данных трекеров уже ждут %1 запросов").arg(zm::TRACKER_WAITING_MAX));
        return;
    }
}

void ZMBLEDevice::request_tracker_data(quint32 tracker_number) {
    const QString base =
        zm::open_settings(QStringLiteral("Laser"))->value(QStringLiteral("tracker_url")).toString();
    if (base.trimmed().isEmpty()) {
        tracker_lookups.finish(tracker_number);
        onLaserDataError(tr("Не задан адрес сервера данных трекеров: укажите его в файле %1, группа [Laser], "
                            "ключ tracker_url (например, http://tracker.example:8080)")
                             .arg(QString::fromLatin1(zm::SETTINGS_FILE)));
        return;
    }
    const QUrl url = zm::tracker_lookup_url(base, tracker_number);
    if (!url.isValid()) {
        tracker_lookups.finish(tracker_number);
        onLaserDataError(
            tr("Адрес сервера данных трекеров \"%1\" (файл %2, группа [Laser], ключ tracker_url) "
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
    connect(timeout, &QTimer::timeout, reply, [reply, state] {
        state->timed_out = true;
        reply->abort();
    });
    // A tracker record is a few hundred bytes; whatever streams on past the limit is not one.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, state](qint64 received, qint64 total) {
        if (!state->too_big && (received > zm::TRACKER_REPLY_MAX || total > zm::TRACKER_REPLY_MAX)) {
            state->too_big = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, state, timeout, tracker_number] {
        timeout->stop();
        reply->deleteLater();
        if (state->timed_out) {
            tracker_lookups.finish(tracker_number);
            onLaserDataError(
                tr("Сервер данных трекеров не ответил за %1 с").arg(zm::TRACKER_TIMEOUT_MS / 1000));
            return;
        }
        const QString too_big =
            tr("Ответ сервера данных трекеров длиннее %1 байт").arg(zm::TRACKER_REPLY_MAX);
        if (state->too_big) {
            tracker_lookups.finish(tracker_number);
            onLaserDataError(too_big);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            tracker_lookups.finish(tracker_number);
            onLaserDataError(reply->errorString());
            return;
        }
        const QByteArray body = reply->read(zm::TRACKER_REPLY_MAX + 1);
        if (body.size() > zm::TRACKER_REPLY_MAX) {
            tracker_lookups.finish(tracker_number);
            onLaserDataError(too_big);
            return;
        }
        const int zero = body.indexOf('\0');
        log_line(QStringLiteral("Get server reply: ") +
                 zm::printable(QString::fromUtf8(zero >= 0 ? body.left(zero) : body)));
        QJsonObject data;
        QString error;
        if (!zm::check_tracker_reply(body, &data, &error)) {
            tracker_lookups.finish(tracker_number);
            onLaserDataError(error);
            return;
        }
        onLaserDataReceived(tracker_number, data);
    });
    timeout->start(zm::TRACKER_TIMEOUT_MS);
}

void ZMBLEDevice::drop_lookups() {
    // Replies still on their way must not call back into a form that is going.
    for (QNetworkReply* r : net_manager->findChildren<QNetworkReply*>())
        r->disconnect(this);
}

void ZMBLEDevice::onLaserDataError(QString err) {
    report_bridge_failure(t_posted_box::Kind::Warning, QStringLiteral("Laser"), err);
}

void ZMBLEDevice::onLaserDataReceived(quint32 tracker, QJsonObject obj) {
    // Only the requests made for this tracker are answered, whatever else was asked meanwhile.
    const QStringList requests = tracker_lookups.finish(tracker);
    const QString problem = zm::tracker_record_problem(obj);
    if (!problem.isEmpty()) {
        // Not kept either: a later request would engrave it from the stored record.
        add_data_line(problem);
        log_line(problem);
        return;
    }
    tracker_data = obj;
    const quint64 id = zm::json_to_tracker_id(obj.value(QLatin1String("tracker_id")));
    log_line(QStringLiteral("IMEI: ") + obj.value(QLatin1String("imei")).toString());
    log_line(QStringLiteral("MAC : ") + obj.value(QLatin1String("mac")).toString());
    log_line(QStringLiteral("ID  : %1").arg(id));
    stored_tracker_id = id;
    if (id != tracker) {
        log_line(QStringLiteral("TrackerID mismatch: %1 vs %2").arg(tracker).arg(id));
        report_bridge_failure(t_posted_box::Kind::Critical, tr("Ошибка"),
                              tr("Запрошенные данные и сохраненные данные не соответствуют друг другу"));
        return;
    }
    for (const QString& request : requests)
        answer_tracker_command(request);
}

void ZMBLEDevice::answer_tracker_command(const QString& command) {
    const QString answer = zm::tracker_answer(command, tracker_data);
    if (answer.isEmpty()) {
        add_data_line(QStringLiteral("Unknown EzCad command: '%1'").arg(command));
        return;
    }
    add_data_line(QStringLiteral("Sent to EzCad: '%1'").arg(answer));
    log_line(QStringLiteral("Sent to EzCad: ") + answer);
    send_to_ezcad(answer);
}
