#pragma once
// While it lives, drops the "No matching signal" warnings that QMetaObject::connectSlotsByName gives for
// the object's own *signals* named on_<x>_<y>: Qt scans signals along with slots, but a signal is never
// meant to be wired by name. A slot that no child matches still warns. Use it around setupUi only
// (GUI thread); other messages pass to the handler that was installed before.
#include <QtGlobal>

class QObject;

namespace zm {
class QuietSignalNames {
  public:
    explicit QuietSignalNames(const QObject* form);
    ~QuietSignalNames();
    QuietSignalNames(const QuietSignalNames&) = delete;
    QuietSignalNames& operator=(const QuietSignalNames&) = delete;

  private:
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
    const QObject* form;
    QtMessageHandler previous;
    QuietSignalNames* outer;
};
} // namespace zm
