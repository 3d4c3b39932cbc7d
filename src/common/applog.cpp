#include "common/applog.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QTime>
#include <cstdlib>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

namespace zm {
namespace {
QMutex g_debug_mutex;
std::shared_ptr<spdlog::logger> g_app_log;

const char* type_name(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtInfoMsg:
        return "Info";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    }
    return "Debug";
}
} // namespace

QString debug_log_line(QtMsgType type, const QString& time_text, const QString& msg) {
    return QStringLiteral("%1 %2: %3").arg(time_text, QLatin1String(type_name(type)), msg);
}

void debug_log_handler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    const QByteArray line =
        debug_log_line(type, QTime::currentTime().toString("hh:mm:ss.zzz"), msg).toUtf8() + '\n';
    {
        // The worker thread logs too: one writer at a time keeps lines whole.
        QMutexLocker lock(&g_debug_mutex);
        QFile f(QStringLiteral("debug.log"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(line);
    }
    if (type == QtFatalMsg)
        std::abort();
}

void install_debug_log() {
    qInstallMessageHandler(debug_log_handler);
}

void init_app_log() {
    if (g_app_log)
        return;
    try {
        g_app_log = spdlog::basic_logger_mt("zm_app", "zm.config.tool.log");
        g_app_log->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%-5l%$ %v");
        g_app_log->set_level(spdlog::level::debug);
        g_app_log->flush_on(spdlog::level::debug);
    } catch (const spdlog::spdlog_ex& e) {
        qWarning() << "Application log not available:" << e.what();
        g_app_log.reset();
    }
}

void app_log_record(const QString& text) {
    if (g_app_log && g_app_log->should_log(spdlog::level::debug))
        g_app_log->debug("{}", text.toUtf8().toStdString());
}

void StringToLog(const QString& text) {
    if (text.isEmpty())
        return;
    const QString line = "[" + QTime::currentTime().toString("hh:mm:ss") + "] " + text;
    qDebug().noquote() << line;
    app_log_record(line);
}
} // namespace zm
