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
// Qt message handler: appends to "debug.log" in the working directory; aborts after a fatal message.
void debug_log_handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
void install_debug_log();

// Opens "zm.config.tool.log" for debug records (plain text). At APP_LOG_CAP it becomes
// "zm.config.tool.1.log" (one old file kept) and a new one starts.
constexpr size_t APP_LOG_CAP = 5 * 1024 * 1024;
void init_app_log();
// Writes one plain record (escaped) to the application log when it is open.
void app_log_record(const QString& text);
// "[hh:mm:ss] text" to the debug output and the application log; empty text is ignored.
void StringToLog(const QString& text);
} // namespace zm
