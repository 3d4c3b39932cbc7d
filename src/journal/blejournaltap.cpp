/*
 * Listens to a BLE link session's acknowledged, refused and failed signals and turns each command
 * text into a journal entry. describe builds the entry from the command, entry stamps it with the
 * link's device MAC, and record adds the outcome. A successful calibration-table add or remove
 * arms a small state machine: the table parts that arrive afterwards are collected by
 * take_ct_part, and once part 1 and then part 2 have come in, the whole table is journalled as one
 * entry. A new connection clears that state.
 */
#include "journal/blejournaltap.h"

#include "ble/blecommands.h"
#include "ble/blelinksession.h"
#include "ble/blereply.h"
#include "blebase/t_ble_base_data_rec.h"
#include "journal/servicejournal.h"

using namespace zm;

namespace {
// Leading arguments equal to this text are dropped in describe, so args.value(0) is the first
// argument that is not it.
constexpr char kMasked[] = "****";
} // namespace

// Parented to the link, so the tap is deleted with the session; entry() reads the device MAC
// through m_link.
BleJournalTap::BleJournalTap(BleLinkSession* link) : QObject(link), m_link(link) {
    connect(link, &BleLinkSession::acknowledged, this,
            [this](const QString& cmd) { record(cmd, journal_outcome::OK); });
    connect(link, &BleLinkSession::refused, this,
            [this](const QString& cmd) { record(cmd, journal_outcome::REFUSED); });
    connect(link, &BleLinkSession::failed, this, [this](t_sm_res res, const QString& cmd) {
        // Only a command that may have gone out: one refused before sending changed nothing.
        if (res == sm_res_timeout || res == sm_res_link_lost)
            record(cmd, journal_outcome::FAILED);
    });
    connect(link, &BleLinkSession::ct_part_received, this, &BleJournalTap::take_ct_part);
    // Another device (or the same one again): what was changed before is not this table's story.
    connect(link, &BleLinkSession::connected, this, [this] { m_table_changed = m_part1_read = false; });
}

// Works only on the trimmed, masked text. Anything not starting with "AT+" (in any case), or
// ending in "=?", returns false and leaves e untouched. Example: "AT+BIND=3,255" gives key "BIND"
// and args ["3","255"], so the entry is UNBIND of subject "3" with no new value; "AT+BIND=3,7" is
// BIND of "3" with new value "7".
bool BleJournalTap::describe(const QString& cmd, t_journal_entry* e) {
    const QString masked = ble_mask_command(cmd.trimmed());
    if (!masked.startsWith(QLatin1String("AT+"), Qt::CaseInsensitive) || masked.endsWith(QLatin1String("=?")))
        return false;
    const int eq = masked.indexOf(QLatin1Char('='));
    // With no '=', mid(3, -1) takes everything after "AT+"; otherwise the key is the text between
    // "AT+" and '='. Upper-casing makes the comparisons below case-blind: "at+cmin=5" gives
    // "CMIN".
    const QString key = masked.mid(3, eq < 0 ? -1 : eq - 3).toUpper();
    QStringList args = eq < 0 ? QStringList() : masked.mid(eq + 1).split(QLatin1Char(','));
    // Trailing empty arguments, as from "AT+X=1,2,", are removed, so joined values end without a
    // dangling comma.
    while (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    while (!args.isEmpty() && args.first() == QLatin1String(kMasked))
        args.removeFirst();
    if (key == QLatin1String("LBND"))
        return false; // reads the bound peers
    // Every recorded action keeps the masked command as detail, except a password change, which
    // clears it below.
    e->detail = masked;
    if (key == QLatin1String("SUPW") || key == QLatin1String("SMPW")) {
        e->action = journal_action::PASSWORD_CHANGE;
        e->subject = key == QLatin1String("SUPW") ? QStringLiteral("user") : QStringLiteral("master");
        e->detail.clear(); // the fact, never the secret
    } else if (key == QLatin1String("BIND")) {
        // args.value gives an empty string for a missing index, so a BIND with fewer than two
        // arguments still records a BIND, with an empty subject or value.
        const bool unbind = args.value(1) == QLatin1String("255");
        e->action = unbind ? journal_action::UNBIND : journal_action::BIND;
        e->subject = args.value(0);
        if (!unbind)
            e->new_value = args.value(1);
    } else if (key == QLatin1String("CMIN") || key == QLatin1String("CMAX") || key == QLatin1String("CAUT")) {
        e->action = key == QLatin1String("CMIN")   ? journal_action::CALIBRATE_EMPTY
                    : key == QLatin1String("CMAX") ? journal_action::CALIBRATE_FULL
                                                   : journal_action::CALIBRATE_AUTO;
        e->new_value = args.value(0);
    } else if (key == QLatin1String("CALA")) {
        e->action = journal_action::CT_ADD;
        // Only the first two arguments, joined with ';': "AT+CALA=120,35.5,x" gives "120;35.5",
        // the same form as the lines of the journalled table.
        e->new_value = args.mid(0, 2).join(QLatin1Char(';'));
    } else if (key == QLatin1String("CALD")) {
        e->action = journal_action::CT_REMOVE;
        e->subject = args.value(0);
    } else if (key == QLatin1String("PRMS") || key == QLatin1String("PRM1") || key == QLatin1String("TVER") ||
               key == QLatin1String("SPED")) {
        e->action = journal_action::PARAM_WRITE;
        e->subject = key;
        e->new_value = args.join(QLatin1Char(','));
    } else {
        // Any other key is journalled as a plain command; its arguments then appear only in
        // detail.
        e->action = journal_action::COMMAND;
        e->subject = key;
    }
    return true;
}

t_journal_entry BleJournalTap::entry() const {
    t_journal_entry e;
    e.device_kind = journal_kind::BLE;
    e.device_id = t_ble_base_data_rec::display_mac(m_link->device_mac(), QStringLiteral(":"), true);
    return e;
}

// A command that describe rejects writes nothing. Only an OK table add or remove arms the capture,
// and it also restarts it: clearing m_part1_read means a part 2 from a read already under way
// cannot complete the table on its own.
void BleJournalTap::record(const QString& cmd, const char* outcome) {
    t_journal_entry e = entry();
    if (!describe(cmd, &e))
        return;
    e.outcome = QLatin1String(outcome);
    if (e.outcome == QLatin1String(journal_outcome::OK) &&
        (e.action == QLatin1String(journal_action::CT_ADD) ||
         e.action == QLatin1String(journal_action::CT_REMOVE))) {
        m_table_changed = true;
        m_part1_read = false;
    }
    journal_record(e);
}

// Ignores every part until a change has armed the capture. Part 1 starts a fresh table. Part 2
// counts only after a part 1 seen since the change, and any other part number is dropped. Empty
// points are skipped. Once part 2 is in, the flags are cleared, so one change yields one CT_TABLE
// entry, and later reads add nothing until the next change.
void BleJournalTap::take_ct_part(const zm::t_ble_ct_part& part) {
    if (!m_table_changed)
        return;
    if (part.part == 1) {
        m_part1_read = true;
        m_table.clear();
    } else if (part.part != 2 || !m_part1_read) {
        return;
    }
    for (const zm::t_ble_ct_point& p : part.points)
        if (!p.empty())
            m_table += QStringLiteral("%1;%2\n").arg(p.reading).arg(p.volume);
    // Part 1 only collects; the entry is written after part 2's points have been appended.
    if (part.part != 2)
        return;
    m_table_changed = m_part1_read = false;
    t_journal_entry e = entry();
    e.action = journal_action::CT_TABLE;
    e.outcome = journal_outcome::OK;
    e.detail = m_table;
    journal_record(e);
}
