#pragma once
// The table of a base station's peers, wherever a form lists them: one row per peer found by its MAC,
// numbers that sort by value, and the bind and unbind questions. The forms differ in which columns they
// show and in what they send; what the user chose is always a peer's identity, never a row: polling
// refills and sorts the table while a box is open.
#include "blebase/t_ble_base_data_rec.h"

#include <QByteArray>
#include <QTableWidget>
#include <optional>

class PeerTable : public QTableWidget {
    Q_OBJECT
  public:
    // Where a form shows each part of a peer; -1 for a part it does not show.
    struct Columns {
        int mac, name, type, rssi, level, freq, temp, battery, update, address;
    };
    // Column 0's second role: the peer's slot in the station's list, for commands that name it.
    static constexpr int SLOT_ROLE = Qt::UserRole + 1;

    // The peer a bind or unbind is for, looked up again after the box.
    struct Choice {
        QByteArray mac;  // raw bytes in the order received
        int address = 0; // the new address for a bind, the bound one for an unbind
        int slot = 0;
    };

    explicit PeerTable(QWidget* parent = nullptr);

    void set_columns(const Columns& c) { cols = c; }
    // The unbind question names the MAC in upper case (as the radio commands carry it) or in lower case.
    void set_question_mac_upper(bool upper) { question_mac_upper = upper; }

    // Updates the row of the peer with this MAC, or appends one.
    void show_peer(const t_ble_base_data_rec& rec, int slot);
    // The row of the peer with these raw MAC bytes, or -1.
    int row_of(const QByteArray& mac) const;

    // The selected peer and the address the user gave it; nothing when no row is selected, the box was
    // cancelled or the peer left the list meanwhile. Writes the "Bind MAC" debug line.
    std::optional<Choice> ask_bind();
    // The selected bound peer once the user confirmed; a peer that is not bound gets the error box.
    std::optional<Choice> ask_unbind();

    // "Bind MAC <mac> to address: <n>" in the debug log.
    static void log_bind(const QByteArray& mac, int address);

  signals:
    // The peer chosen before a box is no longer listed after it: nothing is to be sent.
    void peer_gone(const QByteArray& mac);

  private:
    int selected_row() const;
    // After a box: the chosen peer's slot, or nothing when it left the list.
    std::optional<int> still_listed(const QByteArray& mac);

    Columns cols{0, 1, -1, 2, 3, 4, 5, 6, 7, 8};
    bool question_mac_upper = false;
};
