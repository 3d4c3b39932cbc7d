#pragma once
// The two logs: "debug.log" (every qDebug line) and the application log "zm.config.tool.log".
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace zm {
// The debug log file: kept open between lines and flushed after each; reopened when a write fails or the
// file was removed; renamed to "<path>.1" (one old file kept) once it would grow past the cap.
class DebugLogFile {
  public:
    static constexpr qint64 DEFAULT_CAP = 20 * 1000 * 1000;
    explicit DebugLogFile(const QString& path = QStringLiteral("debug.log"), qint64 cap_bytes = DEFAULT_CAP);
    ~DebugLogFile();
    void write(const QByteArray& line);
    // Whole lines at once: one write for as many as fit under the cap, rotation between two lines.
    void write_lines(const QByteArray& lines);
    // The open file's descriptor, -1 when none (for a crash handler that can only call write()).
    int handle() const { return file.isOpen() ? file.handle() : -1; }

  private:
    bool usable();
    void reopen();
    void rotate();

    QString path;
    qint64 cap;
    qint64 size = 0;
    QFile file;
};

// Outside text (radio names, server bodies, device replies) may carry line breaks and control
// characters that would forge log lines: each becomes \xNN. Text without them comes back unchanged.
QString log_escape(const QString& text);

// Formats one debug.log line ("hh:mm:ss.zzz Type: message"); the message is escaped, so a line is always
// one line.
QString debug_log_line(QtMsgType type, const QString& time_text, const QString& msg);
// Qt message handler: appends to "debug.log" in the working directory, one write per line; aborts after
// a fatal message.
void debug_log_handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
// Makes debug.log the destination of every message for the rest of the run. Lines are then gathered and
// written in batches by a thread of their own: every line is on disk within 200 ms, at exit, after a fatal
// message, and before the process dies of a crash signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL).
void install_debug_log();
// Writes what is gathered now (tests, and before a deliberate end).
void flush_debug_log();

// Opens "zm.config.tool.log" for debug records (plain text). At APP_LOG_CAP it becomes
// "zm.config.tool.1.log" (one old file kept) and a new one starts.
constexpr size_t APP_LOG_CAP = 5 * 1024 * 1024;
void init_app_log();
// Writes one plain record (escaped) to the application log when it is open.
void app_log_record(const QString& text);
// "[hh:mm:ss] text" to the debug output and the application log; empty text is ignored.
void StringToLog(const QString& text);
} // namespace zm
