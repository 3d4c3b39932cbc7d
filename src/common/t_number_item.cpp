/*
 * Keeps a cell's number beside its text, so sorting goes by the number, and lets callers fill in
 * any cell, numbered or plain.
 */
#include "common/t_number_item.h"

namespace zm {
void t_number_item::set_number(double value, const QString& text) {
    number = value;
    has_number = true;
    setText(text);
}

void t_number_item::set_text_only(const QString& text) {
    has_number = false;
    setText(text);
}

// Two numbered cells compare by number. A cell without a number, including any plain
// QTableWidgetItem, sorts before every numbered one. Two cells without numbers compare by text.
bool t_number_item::operator<(const QTableWidgetItem& other) const {
    const auto* o = dynamic_cast<const t_number_item*>(&other);
    const bool other_has = o && o->has_number;
    if (has_number && other_has)
        return number < o->number;
    if (has_number != other_has)
        return !has_number;
    return QTableWidgetItem::operator<(other);
}

void show_number(QTableWidgetItem* item, qint64 value) {
    if (auto* n = dynamic_cast<t_number_item*>(item))
        n->set_number(value);
    else
        item->setText(QString::number(value));
}
} // namespace zm
