#include "common/linelist.h"

#include "common/applog.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QListWidget>

namespace zm {
LineList::LineList(QListWidget* list, int cap, const QString& name)
    : QObject(list), m_list(list), m_cap(cap), m_name(name) {
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(REPAINT_MS);
    connect(&m_repaint, &QTimer::timeout, this, [this] { m_list->setUpdatesEnabled(true); });
}

void LineList::hold_repaints() {
    if (m_repaint.isActive())
        return;
    m_list->setUpdatesEnabled(false);
    m_repaint.start();
}

void LineList::add(const QString& line) {
    hold_repaints();
    if (m_list->count() >= m_cap) {
        if (!m_dropping)
            qCDebug(lcApp).noquote() << QStringLiteral(
                                            "%1 holds its %2 newest lines; older lines are dropped")
                                            .arg(m_name)
                                            .arg(m_cap);
        m_dropping = true;
        delete m_list->takeItem(m_list->count() - 1);
    }
    // Outside text: a line break in it must not pass for a line of its own.
    m_list->insertItem(0, log_escape(line));
}

void LineList::clear() {
    m_list->clear();
    m_dropping = false;
}
} // namespace zm
