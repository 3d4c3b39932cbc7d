#include "common/applog.h"

#include "common/clock.h"
#include "common/logcategories.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    write_lines(line);
}

void DebugLogFile::write_lines(const QByteArray& lines) {
    if (!usable())
        reopen();
    int from = 0;
    while (from < lines.size()) {
        // As many whole lines as the cap leaves room for (at least one, into an empty file).
        int to = from;
        while (to < lines.size()) {
            int end = lines.indexOf('\n', to);
            end = end < 0 ? lines.size() : end + 1;
            if (size + (end - from) > cap && (to > from || size > 0))
                break;
            to = end;
        }
        if (to == from) {
            rotate();
            continue;
        }
        if (!file.isOpen())
            return; // a missing or locked file loses these lines only: the next ones try again
        const qint64 n = file.write(lines.constData() + from, to - from);
        if (n != to - from || !file.flush()) {
            file.close(); // the next write reopens it
            return;
        }
        size += n;
        from = to;
    }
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

namespace {
// "hh:mm:ss.zzz" of the local time into `out` (12 characters, no terminator). Digits by hand: snprintf
// cost more than the rest of the line.
void local_time_chars(char* out) {
    const qint64 local = local_epoch_ms();
    constexpr qint64 kDay = 24 * 3600 * 1000;
    const int ms = int((local % kDay + kDay) % kDay);
    const auto two = [](char* at, int v) {
        at[0] = char('0' + v / 10);
        at[1] = char('0' + v % 10);
    };
    two(out, ms / 3600000);
    out[2] = ':';
    two(out + 3, ms / 60000 % 60);
    out[5] = ':';
    two(out + 6, ms / 1000 % 60);
    out[8] = '.';
    out[9] = char('0' + ms % 1000 / 100);
    two(out + 10, ms % 100);
}
constexpr int kTimeChars = 12;

// debug_log_line() with the local time, as UTF-8 with its line end, the same bytes without the
// intermediate strings: a busy bus writes thousands of lines a second.
QByteArray debug_log_bytes(QtMsgType type, const QString& msg) {
    const char* type_text = type_name(type);
    const int type_len = int(std::strlen(type_text));
    const int n = msg.size();
    const QChar* text = msg.constData();
    bool plain = true; // ASCII without control characters: one byte a character
    for (int i = 0; i < n && plain; ++i) {
        const ushort u = text[i].unicode();
        plain = u >= 0x20 && u < 0x7F;
    }
    // Plain text is its own UTF-8; Latin-1 conversion is the cheapest way to say so.
    const QByteArray body = plain ? msg.toLatin1() : log_escape(msg).toUtf8();
    char time_text[kTimeChars];
    local_time_chars(time_text);
    QByteArray line;
    line.reserve(kTimeChars + 1 + type_len + 2 + body.size() + 1);
    line.append(time_text, kTimeChars).append(' ').append(type_text, type_len).append(": ", 2);
    line.append(body).append('\n');
    return line;
}
} // namespace

namespace {
// The one debug.log of the run.
DebugLogFile& debug_file() {
    static DebugLogFile file;
    return file;
}
QMutex g_file_mutex; // the file: the direct handler, the batch writer and a fatal message take turns

class BatchedDebugLog;
BatchedDebugLog* g_batched = nullptr;

// Lines gathered for debug.log once install_debug_log() has run. A line costs a copy into a fixed buffer
// under a lock; a thread of its own writes the buffer out every BATCH_MS. The buffer is a plain array with
// an atomic fill mark so that a crash handler can write what it holds without taking a lock.
class BatchedDebugLog {
  public:
    static constexpr int BATCH_MS = 100;
    static constexpr size_t CAPACITY = 1 << 20;

    // The file is made first, so that it is still there when this goes at exit.
    BatchedDebugLog() : file(debug_file()), writer([this] { run(); }) {
        // Opened now, so that a crash before the first batch still has a file to write to.
        QMutexLocker file_lock(&g_file_mutex);
        file.write_lines(QByteArray());
        fd.store(file.handle());
    }
    ~BatchedDebugLog() {
        {
            std::lock_guard<std::mutex> lock(m);
            stopping = true;
        }
        cv.notify_all();
        writer.join();
        flush();
        g_batched = nullptr; // what is said after this is written line by line
    }

    // Called with g_debug_mutex held.
    void add(const QByteArray& line) {
        std::unique_lock<std::mutex> lock(m);
        if (filled.load() + size_t(line.size()) > CAPACITY) {
            lock.unlock();
            flush(); // a burst larger than the buffer is written at once rather than lost
            lock.lock();
        }
        const size_t at = filled.load();
        const size_t n = std::min(size_t(line.size()), CAPACITY - at);
        std::memcpy(buffer + at, line.constData(), n);
        filled.store(at + n);
        if (at == 0)
            cv.notify_all();
    }

    void flush() {
        QMutexLocker file_lock(&g_file_mutex);
        QByteArray lines;
        {
            std::lock_guard<std::mutex> lock(m);
            lines = QByteArray(buffer, int(filled.load()));
            filled.store(0);
        }
        if (lines.isEmpty())
            return;
        file.write_lines(lines);
        fd.store(file.handle());
    }

    // From a crash signal: no lock, no allocation, only write().
    void write_for_crash() {
        const int to = fd.load();
        const size_t n = filled.load();
        if (to < 0 || n == 0)
            return;
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, n - done);
            if (w <= 0)
                return;
            done += size_t(w);
        }
    }

  private:
    void run() {
        std::unique_lock<std::mutex> lock(m);
        while (!stopping) {
            cv.wait(lock, [this] { return stopping || filled.load() > 0; });
            if (stopping)
                break;
            // Gather for a moment: one write carries every line of the batch.
            cv.wait_for(lock, std::chrono::milliseconds(BATCH_MS), [this] { return stopping; });
            lock.unlock();
            flush();
            lock.lock();
        }
    }

    DebugLogFile& file;
    char buffer[CAPACITY];
    std::atomic<size_t> filled{0};
    std::atomic<int> fd{-1};
    std::mutex m;
    std::condition_variable cv;
    bool stopping = false;
    std::thread writer;
};

void on_crash_signal(int sig) {
    if (g_batched)
        g_batched->write_for_crash();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
} // namespace

void debug_log_handler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    {
        // The worker thread logs too: one writer at a time keeps lines whole; the time is taken under the
        // same lock, so lines stay in time order.
        QMutexLocker lock(&g_debug_mutex);
        const QByteArray line = debug_log_bytes(type, msg);
        if (g_batched) {
            g_batched->add(line);
        } else {
            QMutexLocker file_lock(&g_file_mutex);
            debug_file().write(line);
        }
    }
    if (type == QtFatalMsg) {
        flush_debug_log();
        std::abort();
    }
}

void flush_debug_log() {
    if (g_batched)
        g_batched->flush();
}

void install_debug_log() {
    if (!g_batched) {
        // Lives to the end of the run; its destructor writes the last lines at exit.
        static BatchedDebugLog batched;
        g_batched = &batched;
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
            std::signal(sig, on_crash_signal);
    }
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
        qCWarning(lcApp) << "Application log not available:" << e.what();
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
    qCDebug(lcApp).noquote() << line;
    app_log_record(line);
}
} // namespace zm
