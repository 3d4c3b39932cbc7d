#pragma once
// Turns the answers of a BLE link into service journal entries: every setting command the device
// accepted, refused, or never answered. Command texts carry passwords, so only their masked form is
// ever looked at, and a password change is journalled as the fact alone.
#include <QObject>
#include <QString>

class BleLinkSession;
struct t_journal_entry;
namespace zm {
struct t_ble_ct_part;
}

class BleJournalTap : public QObject {
    Q_OBJECT
  public:
    // Owned by the session.
    explicit BleJournalTap(BleLinkSession* link);

    // The entry a command makes, with the outcome left empty; false for a command that changes nothing
    // (a query, a list read). Public for the tests.
    static bool describe(const QString& cmd, t_journal_entry* e);

  private:
    void record(const QString& cmd, const char* outcome);
    t_journal_entry entry() const;
    void take_ct_part(const zm::t_ble_ct_part& part);

    BleLinkSession* m_link;
    // A record was added or removed since the table was read; the table the records now make is
    // journalled once both its parts have been read again.
    bool m_table_changed = false;
    bool m_part1_read = false;
    QString m_table; // "reading;volume" lines of the parts read so far
};
