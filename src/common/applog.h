#pragma once
// The two logs: "debug.log" (every qDebug line) and the application log "zm.config.tool.log".
#include <QString>
#include <QtGlobal>

namespace zm {
// Formats one debug.log line ("hh:mm:ss.zzz Type: message").
QString debug_log_line(QtMsgType type, const QString& time_text, const QString& msg);
// Qt message handler: appends to "debug.log" in the working directory; aborts after a fatal message.
void debug_log_handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
void install_debug_log();

// Opens "zm.config.tool.log" for debug records (plain text, no size limit, no rolling).
void init_app_log();
// Writes one plain record to the application log when it is open.
void app_log_record(const QString& text);
// "[hh:mm:ss] text" to the debug output and the application log; empty text is ignored.
void StringToLog(const QString& text);
} // namespace zm
