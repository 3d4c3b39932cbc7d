#pragma once
// How a peer's bound address shows in a table, for every list of base-station peers.
#include "blebase/t_ble_base_data_rec.h"

#include <QTableWidgetItem>

namespace zm {
// The address a peer is bound to, or "--"; the same value as user data, so the column sorts as shown.
inline void show_peer_address(QTableWidgetItem* item, const t_ble_base_data_rec& rec) {
    if (rec.bound == 1) {
        item->setText(QString::number(rec.bound_address));
        item->setData(Qt::UserRole, int(rec.bound_address));
    } else {
        const QString none = QStringLiteral("--");
        item->setText(none);
        item->setData(Qt::UserRole, none);
    }
}
} // namespace zm
