#pragma once
// How a peer's numbers and bound address show in a table, for every list of base-station peers.
#include "blebase/t_ble_base_data_rec.h"
#include "blebase/t_number_item.h"

#include <QTableWidget>
#include <QTableWidgetItem>

namespace zm {
// The row of the peer whose raw MAC bytes column 0 holds as user data, or -1. A peer is found by its
// MAC, never kept by row number: the table sorts and refills.
inline int peer_row(const QTableWidget* t, const QByteArray& mac) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (const QTableWidgetItem* it = t->item(r, 0); it && it->data(Qt::UserRole).toByteArray() == mac)
            return r;
    return -1;
}

// The address a peer is bound to, or "--"; the same value as user data. Bound addresses sort by value,
// unbound peers before them.
inline void show_peer_address(QTableWidgetItem* item, const t_ble_base_data_rec& rec) {
    auto* n = dynamic_cast<t_number_item*>(item);
    if (rec.bound == 1) {
        item->setData(Qt::UserRole, int(rec.bound_address));
        show_number(item, rec.bound_address);
    } else {
        const QString none = QStringLiteral("--");
        item->setData(Qt::UserRole, none);
        if (n)
            n->set_text_only(none);
        else
            item->setText(none);
    }
}

// The numbers of a peer, each sorting by value, in whatever columns the table has them.
inline void show_peer_numbers(const t_ble_base_data_rec& rec, QTableWidgetItem* rssi, QTableWidgetItem* lvl,
                              QTableWidgetItem* freq, QTableWidgetItem* tmp, QTableWidgetItem* battery,
                              QTableWidgetItem* upd, QTableWidgetItem* address) {
    show_number(rssi, rec.rssi);
    show_number(lvl, rec.lvl);
    show_number(freq, rec.freq);
    show_number(tmp, rec.tmp);
    show_number(battery, rec.battery);
    show_number(upd, rec.upd);
    show_peer_address(address, rec);
}
} // namespace zm
