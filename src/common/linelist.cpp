#include "common/linelist.h"

#include "common/applog.h"
#include "common/logcategories.h"

#include <QDebug>
#include <QFont>
#include <QListWidget>
#include <QStyledItemDelegate>

namespace zm {
namespace {
// Every line of such a list is one text line high. The list lays itself out again after every line added,
// and each layout asks for an item's size: measured, that shapes a whole report line of text, hundreds of
// times a second. The size is measured again only when a line is longer than any measured before (or the
// font changed), so it only ever grows and no line is cut.
class OneLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int len = index.data(Qt::DisplayRole).toString().size();
        if (!(option.font == m_font)) {
            m_font = option.font;
            m_len = -1;
            m_size = QSize();
        }
        if (len > m_len) {
            m_size = m_size.expandedTo(QStyledItemDelegate::sizeHint(option, index));
            m_len = len;
        }
        return m_size;
    }

  private:
    mutable QFont m_font;
    mutable int m_len = -1;
    mutable QSize m_size;
};
} // namespace

LineList::LineList(QListWidget* list, int cap, const QString& name)
    : QObject(list), m_list(list), m_cap(cap), m_name(name) {
    list->setUniformItemSizes(true);
    list->setItemDelegate(new OneLineDelegate(list));
    // Hex dumps and log lines need no text shaping (kerning, ligatures) on their many repaints.
    QFont f = list->font();
    f.setStyleStrategy(QFont::PreferNoShaping);
    list->setFont(f);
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
