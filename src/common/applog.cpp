#include "common/applog.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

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

DebugLogFile::DebugLogFile(const QString& path, qint64 cap_bytes) : path(path), cap(cap_bytes) {}

DebugLogFile::~DebugLogFile() = default;

bool DebugLogFile::usable() {
    if (!file.isOpen())
        return false;
    // Removed (or replaced) under us: the lines would go nowhere anyone can read.
    struct stat st;
    return ::fstat(file.handle(), &st) == 0 && st.st_nlink > 0;
}

void DebugLogFile::reopen() {
    file.close();
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        size = file.size();
}

void DebugLogFile::rotate() {
    file.close();
    const QString old = path + QStringLiteral(".1");
    QFile::remove(old);
    QFile::rename(path, old);
    reopen();
}

void DebugLogFile::write(const QByteArray& line) {
    if (!usable())
        reopen();
    if (file.isOpen() && size > 0 && size + line.size() > cap)
        rotate();
    if (!file.isOpen())
        return; // a missing or locked file loses this line only: the next one tries again
    const qint64 n = file.write(line);
    if (n != line.size() || !file.flush()) {
        file.close(); // the next line reopens it
        return;
    }
    size += n;
}

QString log_escape(const QString& text) {
    const auto is_control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::none_of(text.begin(), text.end(), is_control))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        if (is_control(c))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString debug_log_line(QtMsgType type, const QString& time_text, const QString& msg) {
    return QStringLiteral("%1 %2: %3").arg(time_text, QLatin1String(type_name(type)), log_escape(msg));
}

// "hh:mm:ss.zzz" of the local time. The offset from UTC is looked up once a minute: asking the C library
// for the local time on every line made it read the time zone file each time, the largest cost of a line.
QString local_time_text() {
    static qint64 offset_ms = 0;
    static qint64 next_lookup = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc >= next_lookup) {
        offset_ms = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        next_lookup = utc + 60 * 1000;
    }
    constexpr qint64 kDay = 24 * 3600 * 1000;
    const qint64 ms = ((utc + offset_ms) % kDay + kDay) % kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", int(ms / 3600000), int(ms / 60000 % 60),
                  int(ms / 1000 % 60), int(ms % 1000));
    return QString::fromLatin1(text);
}

void debug_log_handler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    {
        // The worker thread logs too: one writer at a time keeps lines whole; the time is taken under the
        // same lock, so lines stay in time order.
        QMutexLocker lock(&g_debug_mutex);
        static DebugLogFile file;
        file.write(debug_log_line(type, local_time_text(), msg).toUtf8() + '\n');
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
        // Without the adapter a line comes every two seconds, all day: the file is capped.
        g_app_log = spdlog::rotating_logger_mt("zm_app", "zm.config.tool.log", APP_LOG_CAP, 1);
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
        g_app_log->debug("{}", log_escape(text).toUtf8().toStdString());
}

void StringToLog(const QString& text) {
    if (text.isEmpty())
        return;
    const QString line = "[" + QTime::currentTime().toString("hh:mm:ss") + "] " + text;
    qDebug().noquote() << line;
    app_log_record(line);
}
} // namespace zm
