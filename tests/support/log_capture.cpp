/*
 * Routes every Qt log message into one process-wide list guarded by a mutex while a LogCapture
 * exists; construction clears the list and installs the handler, destruction puts back the
 * previous one.
 */
#include "support/log_capture.h"

namespace zmtest {
namespace {
QMutex g_mutex;
QStringList g_lines;
} // namespace

LogCapture::LogCapture() {
    clear();
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}
LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& msg) {
    QMutexLocker l(&g_mutex);
    g_lines << msg;
}

QStringList LogCapture::lines() const {
    QMutexLocker l(&g_mutex);
    return g_lines;
}
bool LogCapture::contains(const QString& fragment) const {
    return count(fragment) > 0;
}
int LogCapture::count(const QString& fragment) const {
    int n = 0;
    for (const QString& l : lines())
        n += l.contains(fragment);
    return n;
}
void LogCapture::clear() {
    QMutexLocker l(&g_mutex);
    g_lines.clear();
}
} // namespace zmtest
