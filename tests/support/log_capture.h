#pragma once
// Collects every qDebug/qWarning line while it lives (thread-safe), instead of printing them.
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace zmtest {
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear();

  private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg);
    QtMessageHandler previous_;
};
} // namespace zmtest
