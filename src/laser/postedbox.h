#pragma once
// A message box for failures met inside socket and network handlers. It is never opened there: a box's
// event loop would keep serving the very sockets that failed, and every further failure would open one
// more box inside it. The box is posted to the event loop instead, and while one is waiting or open
// further failures do not add another (they are in the form's log list already).
#include <QObject>
#include <QString>

class QWidget;

class t_posted_box : public QObject {
    Q_OBJECT
  public:
    enum class Kind { Warning, Critical };
    // `parent` is the widget the box is shown over; it owns this object.
    explicit t_posted_box(QWidget* parent);

    // Shows the box once control is back in the event loop, unless one is waiting or open. True when
    // this box will be shown.
    bool post(Kind kind, const QString& title, const QString& text);
    bool busy() const { return waiting || open; }

  private:
    void show_waiting();

    QWidget* owner;
    bool waiting = false;
    bool open = false;
    Kind kind = Kind::Warning;
    QString title;
    QString text;
};
