#include "common/linelist.h"

#include "common/applog.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QListWidget>

namespace zm {
LineList::LineList(QListWidget* list, int cap, Order order, const QString& name)
    : QObject(list), m_list(list), m_cap(cap), m_order(order), m_name(name) {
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
    const bool newest_first = m_order == Order::NewestFirst;
    if (m_list->count() >= m_cap) {
        if (m_dropped == 0)
            qCDebug(lcApp).noquote() << QStringLiteral(
                                            "%1 holds its %2 newest lines; older lines are dropped")
                                            .arg(m_name)
                                            .arg(m_cap);
        ++m_dropped;
        delete m_list->takeItem(newest_first ? m_list->count() - 1 : 0);
    }
    // Outside text: a line break in it must not pass for a line of its own.
    if (newest_first)
        m_list->insertItem(0, log_escape(line));
    else
        m_list->addItem(log_escape(line));
}

void LineList::clear() {
    m_list->clear();
}
} // namespace zm
