#include "common/columnfit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace zm {
namespace {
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
} // namespace zm
