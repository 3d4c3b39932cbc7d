#include "laser/postedbox.h"

#include "common/prompts.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

t_posted_box::t_posted_box(QWidget* parent) : QObject(parent), owner(parent) {}

bool t_posted_box::post(Kind k, const QString& t, const QString& x) {
    if (busy())
        return false;
    waiting = true;
    kind = k;
    title = t;
    text = x;
    // Queued: runs from the event loop itself, never from inside the handler that posted it. Dropped with
    // this object when the form goes first.
    QTimer::singleShot(0, this, &t_posted_box::show_waiting);
    return true;
}

void t_posted_box::show_waiting() {
    if (!waiting)
        return;
    waiting = false;
    open = true;
    // The box runs an event loop: the form (and this object with it) may be deleted before it returns.
    QPointer<t_posted_box> alive(this);
    if (kind == Kind::Critical)
        zm::prompts().critical(owner, title, text);
    else
        zm::prompts().warning(owner, title, text);
    if (alive)
        open = false;
}
