#pragma once
// Turns what an LLS bus session saw into service journal entries: it remembers each sensor's values as
// read (for "old -> new", the serial and firmware text that identify it, and the passport), and writes an
// entry for each write the sensor answered or that went unanswered. It lives beside the session and
// needs nothing from the form.
#include "lls/llsbussession.h"
#include "lls/llsprotocol.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

struct t_journal_entry;

class LLSJournalTap : public QObject {
    Q_OBJECT
  public:
    // Owned by the session.
    explicit LLSJournalTap(LLSBusSession* session);

    // The tap of a session, if it has one.
    static LLSJournalTap* of(QObject* session);
    // A firmware transfer to the sensor at `address` ended: the file's name and SHA-256 and the outcome.
    void firmware_done(uint8_t address, const QString& file, const QByteArray& image, bool ok,
                       const QString& error);

  private:
    struct Unit {
        QHash<uint8_t, t_param_value> values; // as the sensor last reported them
        QHash<uint8_t, t_param_value> before; // each value before its last report
        bool table_changed = false;           // a record was added or removed since the table was read
        bool part_read[2] = {};               // parts read since then
        QString unit_written;                 // the passport data last handed to the journal
    };

    void take_reply(const t_lls_data_read_reply& reply);
    void write_answered(uint8_t address, const t_lls_cmd& sent, const t_lls_data_read_reply& reply);
    void write_abandoned(const t_lls_cmd& sent);
    void table_write_settled(const t_lls_cmd& sent, bool done);
    t_journal_entry entry_for(uint8_t address) const;
    // The write's action, what it concerns and its old and new values, into the entry.
    // `echoed`: the reply that answered the write has already replaced the value as the tap holds it.
    void describe(const Unit& unit, const t_lls_cmd& sent, bool echoed, t_journal_entry& e) const;
    QString ctable_text(const Unit& unit) const;
    void update_unit(uint8_t address);

    QHash<uint8_t, Unit> units;
    // The sensor address and index of the value the last reply replaced; -1 when it replaced none.
    int last_stored = -1;
};
