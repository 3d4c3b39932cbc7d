#include "common/columnfit.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace zm {
namespace {
// A header that measures its texts only when they, the font or the style change. The table asks for the
// header's size on every layout, and a live table re-sorted by a changing column lays itself out after
// every change: hundreds of times a second, each one shaping every header text again.
class MeasuredOnceHeader : public QHeaderView {
  public:
    explicit MeasuredOnceHeader(QHeaderView* old) : QHeaderView(old->orientation(), old->parentWidget()) {
        setSectionsClickable(old->sectionsClickable());
        setHighlightSections(old->highlightSections());
        setSortIndicatorShown(old->isSortIndicatorShown());
        setSortIndicator(old->sortIndicatorSection(), old->sortIndicatorOrder());
        setStretchLastSection(old->stretchLastSection());
        setDefaultAlignment(old->defaultAlignment());
        setMinimumSectionSize(old->minimumSectionSize());
        setDefaultSectionSize(old->defaultSectionSize());
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { m_hint = QSize(); });
        connect(this, &QHeaderView::sortIndicatorChanged, this, [this] { m_hint = QSize(); });
    }
    QSize sizeHint() const override {
        if (!m_hint.isValid())
            m_hint = QHeaderView::sizeHint();
        return m_hint;
    }

    void setModel(QAbstractItemModel* model) override {
        if (this->model())
            disconnect(this->model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
        QHeaderView::setModel(model);
        if (model)
            connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { m_hint = QSize(); });
        m_hint = QSize();
    }

  protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_hint = QSize();
        QHeaderView::changeEvent(e);
    }

  private:
    mutable QSize m_hint;
};

int width_needed(QTableView* t) {
    const QAbstractItemView* view = t; // where the cells' width hint is public
    const QHeaderView* h = t->horizontalHeader();
    int w = 2 * t->frameWidth() + t->verticalScrollBar()->sizeHint().width();
    if (!t->verticalHeader()->isHidden())
        w += t->verticalHeader()->width();
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            w += qMax(h->sectionSizeHint(c), view->sizeHintForColumn(c));
    return w;
}
} // namespace

void fit_columns(QTableView* table) {
    QHeaderView* h = table->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setStretchLastSection(true);
    table->setMinimumWidth(width_needed(table));
    // Cells change width as rows come and go; setting the same minimum again is a no-op, so the
    // stretch this causes does not loop.
    QObject::connect(h, &QHeaderView::sectionResized, table,
                     [table](int, int, int) { table->setMinimumWidth(width_needed(table)); });
}
void fit_columns_live(QTableView* table) {
    table->setHorizontalHeader(new MeasuredOnceHeader(table->horizontalHeader()));
    // Addresses, names and numbers need no text shaping (kerning, ligatures), and a live table repaints
    // hundreds of cells several times a second: shaping each one was much of the repaint.
    QFont f = table->font();
    f.setStyleStrategy(QFont::PreferNoShaping);
    table->setFont(f);
    QHeaderView* h = table->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(true);
    // The first fit sets every column to what it needs; later ones only widen.
    table->setProperty("zm_fitted", false);
    refit_columns(table);
}

void refit_columns(QTableView* table) {
    const QAbstractItemView* view = table;
    QHeaderView* h = table->horizontalHeader();
    const bool first = !table->property("zm_fitted").toBool();
    table->setProperty("zm_fitted", true);
    // The stretched last column takes what is left: the table's minimum keeps room for what it needs.
    int need = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    if (!table->verticalHeader()->isHidden())
        need += table->verticalHeader()->width();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const int want = qMax(h->sectionSizeHint(c), view->sizeHintForColumn(c));
        if (c + 1 == h->count()) {
            need += want;
            break;
        }
        if (first || want > h->sectionSize(c))
            h->resizeSection(c, want);
        need += h->sectionSize(c);
    }
    if (need > table->minimumWidth())
        table->setMinimumWidth(need);
}
} // namespace zm
