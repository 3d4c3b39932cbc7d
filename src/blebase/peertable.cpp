/*
 * Keeps a table of base-station peers keyed by MAC rather than by row. show_peer adds or updates a
 * peer's row while sorting is paused, and writes only the columns the cols mapping names. The MAC
 * cell holds the raw MAC and the station slot as user data, and the address cell holds the
 * binding. The ask methods read the selected row, ask the user, then find the peer again by MAC,
 * because the dialog's event loop may have resorted or refilled the table.
 */
#include "blebase/peertable.h"

#include "common/t_number_item.h"
#include "common/logcategories.h"
#include "common/prompts.h"

#include <QDebug>
#include <QPointer>

namespace {
// The MAC as the user reads it in debug lines: display order, lower-case.
QString user_mac(const QByteArray& mac) {
    return t_ble_base_data_rec::display_mac(mac, QStringLiteral(":"), false);
}

// A sorted table moves a row as soon as one of its cells changes: keep it still while the row is
// written, or the cells of one peer end up in different rows.
class SortingPause {
  public:
    // Remembers whether sorting was on, so the destructor restores that state rather than forcing
    // it on. Copying is deleted so only one restore happens.
    explicit SortingPause(QTableWidget* t) : table(t), was_on(t->isSortingEnabled()) {
        table->setSortingEnabled(false);
    }
    ~SortingPause() { table->setSortingEnabled(was_on); }
    SortingPause(const SortingPause&) = delete;
    SortingPause& operator=(const SortingPause&) = delete;

  private:
    QTableWidget* table;
    bool was_on;
};

void set_text(QTableWidget* t, int row, int col, const QString& text) {
    // A negative column means this table does not show that field, so the write is skipped.
    if (col >= 0)
        t->item(row, col)->setText(text);
}

void set_number(QTableWidget* t, int row, int col, qint64 value) {
    if (col >= 0)
        zm::show_number(t->item(row, col), value);
}

// The address a peer is bound to, or "--"; the same value as user data. Bound addresses sort by value,
// unbound peers before them.
void set_address(QTableWidgetItem* item, const t_ble_base_data_rec& rec) {
    // The type of the user data carries the binding: an int for a bound peer, the text "--"
    // otherwise. That type is what ask_unbind checks.
    if (rec.bound == 1) {
        item->setData(Qt::UserRole, int(rec.bound_address));
        zm::show_number(item, rec.bound_address);
        return;
    }
    const QString none = QStringLiteral("--");
    item->setData(Qt::UserRole, none);
    if (auto* n = dynamic_cast<zm::t_number_item*>(item))
        n->set_text_only(none);
    else
        item->setText(none);
}
} // namespace

PeerTable::PeerTable(QWidget* parent) : QTableWidget(parent) {
    // Only one row can be selected, so the first selected row is the chosen peer.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int PeerTable::row_of(const QByteArray& mac) const {
    for (int r = 0; r < rowCount(); ++r)
        if (const QTableWidgetItem* it = item(r, cols.mac); it && it->data(Qt::UserRole).toByteArray() == mac)
            return r;
    return -1;
}

void PeerTable::show_peer(const t_ble_base_data_rec& rec, int slot) {
    const SortingPause pause(this);
    int row = row_of(rec.mac);
    if (row < 0) {
        row = rowCount();
        insertRow(row);
        // Every cell of a new row is a number item. Numeric cells then sort by value, and the
        // address cell can take text through set_text_only.
        for (int c = 0; c < columnCount(); ++c)
            setItem(row, c, new zm::t_number_item());
    }
    QTableWidgetItem* mac = item(row, cols.mac);
    mac->setText(rec.mac_text);
    mac->setData(Qt::UserRole, rec.mac);
    // The slot stored beside the MAC is what still_listed returns for the peer's current row.
    mac->setData(SLOT_ROLE, slot);
    set_text(this, row, cols.name, rec.name);
    set_text(this, row, cols.type, rec.type_name);
    set_number(this, row, cols.rssi, rec.rssi);
    set_number(this, row, cols.level, rec.lvl);
    set_number(this, row, cols.freq, rec.freq);
    set_number(this, row, cols.temp, rec.tmp);
    set_number(this, row, cols.battery, rec.battery);
    set_number(this, row, cols.update, rec.upd);
    set_address(item(row, cols.address), rec);
}

int PeerTable::selected_row() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

std::optional<int> PeerTable::still_listed(const QByteArray& mac) {
    const int row = row_of(mac);
    // Returns the slot from the peer's current row, wherever sorting has moved it.
    if (row >= 0)
        return item(row, cols.mac)->data(SLOT_ROLE).toInt();
    qCDebug(lcBle).noquote() << "Peer " + user_mac(mac) + " no longer listed; nothing sent";
    // Tells listeners the peer vanished while the user was answering; the caller then sends
    // nothing.
    emit peer_gone(mac);
    return std::nullopt;
}

void PeerTable::log_bind(const QByteArray& mac, int address) {
    qCDebug(lcBle).noquote() << "Bind MAC " + user_mac(mac) + " to address: " + QString::number(address);
}

std::optional<PeerTable::Choice> PeerTable::ask_bind() {
    const int row = selected_row();
    if (row < 0)
        return std::nullopt;
    Choice c;
    // The MAC is read before the box opens, because the same row number may hold another peer
    // afterwards.
    c.mac = item(row, cols.mac)->data(Qt::UserRole).toByteArray();
    // The box runs a nested event loop in which the form may be closed.
    const QPointer<PeerTable> alive(this);
    bool ok = false;
    c.address =
        zm::prompts().get_int(this, tr("Привязка датчика"), tr("Введите адрес (1-254):"), 1, 1, 254, 1, &ok);
    // The address is used only when ok is set and the table still exists after the nested loop.
    if (!alive || !ok)
        return std::nullopt;
    const std::optional<int> slot = still_listed(c.mac);
    if (!slot)
        return std::nullopt;
    c.slot = *slot;
    log_bind(c.mac, c.address);
    return c;
}

std::optional<PeerTable::Choice> PeerTable::ask_unbind() {
    const int row = selected_row();
    if (row < 0)
        return std::nullopt;
    const QVariant bound = item(row, cols.address)->data(Qt::UserRole);
    // Only a bound peer holds an int here. The unbind reuses that bound address rather than asking
    // for one.
    if (bound.userType() != QMetaType::Int) {
        zm::prompts().critical(this, tr("Ошибка датчика"), tr("Данный датчик не привязан к адресу"));
        return std::nullopt;
    }
    Choice c;
    c.mac = item(row, cols.mac)->data(Qt::UserRole).toByteArray();
    c.address = bound.toInt();
    const QString mac_text = t_ble_base_data_rec::display_mac(c.mac, QStringLiteral(":"), question_mac_upper);
    const QPointer<PeerTable> alive(this);
    const auto answer = zm::prompts().question(
        this, tr("Отвязка датчика"),
        tr("Отвязать датчик %1 от адреса %2?").arg(mac_text, QString::number(c.address)),
        QMessageBox::Yes | QMessageBox::No);
    if (!alive || answer != QMessageBox::Yes)
        return std::nullopt;
    // As in ask_bind, the peer must still be listed after the box closes. Unbind logs nothing
    // here.
    const std::optional<int> slot = still_listed(c.mac);
    if (!slot)
        return std::nullopt;
    c.slot = *slot;
    return c;
}
