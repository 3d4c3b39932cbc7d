/*
 * Keeps, per bus address, the values each LLS sensor last reported and turns the session's write
 * outcomes into journal entries. take_reply stores every parameter read, keeps the value it
 * replaced in before, and notes what it stored in last_stored. write_answered uses that note to
 * tell whether the reply has already overwritten the old value before describe picks old and new.
 * An accepted add or remove of a calibration-table record sets table_changed; once both table
 * parts are read again, one CT_TABLE entry records the resulting table. update_unit hands the
 * unit's identity, settings and table to the journal once every setting has been read, and again
 * only when that text changes.
 */
#include "journal/llsjournaltap.h"

#include "common/bytes.h"
#include "journal/devicejournaltaps.h"
#include "journal/journaltext.h"
#include "journal/servicejournal.h"

using namespace zm;

namespace {
// What identifies and describes a sensor rather than configures it: not part of its settings.
bool is_setting(uint8_t idx) {
    // The listed indices identify or describe the sensor; any other index in range that is not a
    // command counts as a setting.
    switch (idx) {
    case LLS_P_SERIAL:
    case LLS_P_REC_NUM:
    case LLS_P_CT_PART1:
    case LLS_P_CT_PART2:
    case LLS_P_DEVICE_FLAGS:
    case LLS_P_GET_TIMER_FREQ:
    case LLS_P_GET_FW_VERSION:
        return false;
    default:
        return idx < LLS_PARAM_COUNT && !lls_is_command(idx);
    }
}

// When number() gives a negative result, the raw bytes of the value's length are shown as
// colon-separated hex instead.
QString number_text(const t_param_value& pv) {
    const qint64 n = pv.number();
    return n < 0 ? QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pv.value), pv.len).toHex(':'))
                 : QString::number(n);
}

// Puts a sent command into the same value form as a reply, so describe formats both alike.
t_param_value value_of(const t_lls_cmd& c) {
    t_param_value pv;
    pv.idx = c.idx;
    pv.len = c.len;
    std::copy(std::begin(c.value), std::end(c.value), pv.value);
    return pv;
}
} // namespace

// The object name is what of() looks for among the session's direct children.
LLSJournalTap::LLSJournalTap(LLSBusSession* session) : QObject(session) {
    setObjectName(QStringLiteral("journal_tap"));
    connect(session, &LLSBusSession::reply_received, this, &LLSJournalTap::take_reply);
    connect(session, &LLSBusSession::write_answered, this, &LLSJournalTap::write_answered);
    connect(session, &LLSBusSession::write_abandoned, this, &LLSJournalTap::write_abandoned);
    connect(session, &LLSBusSession::table_write_settled, this, &LLSJournalTap::table_write_settled);
}

LLSJournalTap* LLSJournalTap::of(QObject* session) {
    return session
               ? session->findChild<LLSJournalTap*>(QStringLiteral("journal_tap"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void LLSJournalTap::take_reply(const t_lls_data_read_reply& reply) {
    // Reset first, so a reply that stores nothing leaves no marker and the next write is treated
    // as not echoed.
    last_stored = -1;
    if (reply.cmd() != LLS_CMD_PARAM)
        return;
    t_param_value pv;
    uint8_t status = 0;
    // Undecodable replies, PIN refusals, out-of-range indices and commands leave the stored values
    // untouched.
    if (decode_lls_param_reply(reply.raw, reply.len, &pv, &status) != ParamReply::Ok ||
        status == LLS_STATUS_PIN_REJECTED || pv.idx >= LLS_PARAM_COUNT || lls_is_command(pv.idx))
        return;
    Unit& u = units[reply.address()];
    const uint8_t idx = static_cast<uint8_t>(pv.idx);
    // The replaced value goes to before, so describe can still find the old value after an echo
    // overwrote values.
    if (u.values.contains(idx))
        u.before[idx] = u.values[idx];
    u.values[idx] = pv;
    // Address in the high byte, index in the low byte: address 3, index 10 gives 3 * 256 + 10 =
    // 778.
    last_stored = reply.address() << 8 | idx;
    // Only parts read after an accepted table write count; part 2 sets flag 1, part 1 flag 0.
    if ((idx == LLS_P_CT_PART1 || idx == LLS_P_CT_PART2) && u.table_changed) {
        u.part_read[idx == LLS_P_CT_PART2] = true;
        if (u.part_read[0] && u.part_read[1]) {
            // The records changed one by one; the table they made is what the unit now holds.
            u.table_changed = false;
            t_journal_entry e = entry_for(reply.address());
            e.action = journal_action::CT_TABLE;
            e.outcome = journal_outcome::OK;
            e.detail = ctable_text(u);
            journal_record(e);
        }
    }
    // Each stored value may complete or change the unit's passport data.
    update_unit(reply.address());
}

t_journal_entry LLSJournalTap::entry_for(uint8_t address) const {
    t_journal_entry e;
    e.device_kind = journal_kind::LLS;
    e.device_address = QString::number(address);
    // For an address never read, the entry carries only the kind and the address.
    const auto it = units.constFind(address);
    if (it != units.constEnd()) {
        if (it->values.contains(LLS_P_SERIAL))
            e.device_id = number_text(it->values[LLS_P_SERIAL]);
        if (it->values.contains(LLS_P_GET_FW_VERSION))
            e.device_info = lls_fw_version_text(it->values[LLS_P_GET_FW_VERSION]);
    }
    return e;
}

void LLSJournalTap::describe(const Unit& u, const t_lls_cmd& sent, bool echoed, t_journal_entry& e) const {
    const t_param_value pv = value_of(sent);
    // When the echo already replaced values, the value before the write is the one in before.
    const QHash<uint8_t, t_param_value>& old = echoed ? u.before : u.values;
    const auto old_of = [&old](uint8_t idx) { return old.contains(idx) ? number_text(old[idx]) : QString(); };
    switch (sent.idx) {
    case LLS_P_CALIBRATE_EMPTY_CMD:
    case LLS_P_CALIBRATE_FULL_CMD:
    case LLS_P_CALIBRATE_AUTO_CMD:
        e.action = sent.idx == LLS_P_CALIBRATE_EMPTY_CMD  ? journal_action::CALIBRATE_EMPTY
                   : sent.idx == LLS_P_CALIBRATE_FULL_CMD ? journal_action::CALIBRATE_FULL
                                                          : journal_action::CALIBRATE_AUTO;
        e.new_value = number_text(pv);
        break;
    case LLS_P_ADD_CT_REC_CMD:
        e.action = journal_action::CT_ADD;
        // The record's two 16-bit numbers, at bytes 0 and 2, as "a;b".
        e.new_value = QStringLiteral("%1;%2").arg(get_u16(pv.value)).arg(get_u16(pv.value + 2));
        break;
    case LLS_P_REMOVE_CT_REC_CMD: {
        e.action = journal_action::CT_REMOVE;
        const int n = static_cast<int>(pv.number());
        e.subject = QString::number(n + 1); // as the table numbers its rows
        // The row text comes from the table as held before it is read again, split the same way
        // ctable_text joins it, one record per line.
        const QStringList rows = ctable_text(u).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (n >= 0 && n < rows.size())
            e.old_value = rows[n];
        break;
    }
    case PIN_CHANGE_IDX:
        // The fact, never the PIN.
        e.action = journal_action::PIN_CHANGE;
        break;
    case LLS_P_NET_ADDRESS:
    case LLS_P_USART_SPEED:
        e.action = journal_action::NET_MOVE;
        e.subject = lls_param_name(sent.idx);
        // For the address the old value is the address the command was sent to; for the speed it
        // is the stored value.
        e.old_value =
            sent.idx == LLS_P_NET_ADDRESS ? QString::number(sent.address) : old_of(LLS_P_USART_SPEED);
        e.new_value = number_text(pv);
        break;
    default:
        e.action = journal_action::PARAM_WRITE;
        e.subject = lls_param_name(sent.idx);
        // An index with no name is shown by its number.
        if (e.subject.isEmpty())
            e.subject = QString::number(sent.idx);
        e.old_value = old_of(static_cast<uint8_t>(sent.idx));
        e.new_value = number_text(pv);
        break;
    }
}

void LLSJournalTap::write_answered(uint8_t address, const t_lls_cmd& sent,
                                   const t_lls_data_read_reply& reply) {
    if (sent.idx == LLS_P_FORCE_FW_UPDATE)
        return; // the firmware entry tells the whole story
    // A sensor that took a new address is the same unit there.
    if (sent.address != address && units.contains(sent.address))
        units.insert(address, units.take(sent.address));
    t_param_value answer;
    uint8_t status = 0;
    const ParamReply decoded = decode_lls_param_reply(reply.raw, reply.len, &answer, &status);
    t_journal_entry e = entry_for(address);
    if (sent.idx == LLS_P_NET_ADDRESS)
        e.device_address = QString::number(address);
    // Echoed only when the last stored reply was this very address and index.
    describe(units.value(address), sent, last_stored == (address << 8 | sent.idx), e);
    e.outcome = journal_outcome::OK;
    // ValueTooLong still counts as answered; any other decode result makes the write failed.
    if (decoded != ParamReply::Ok && decoded != ParamReply::ValueTooLong) {
        e.outcome = journal_outcome::FAILED;
    } else if (status == LLS_STATUS_PIN_REJECTED) {
        e.outcome = journal_outcome::REFUSED;
        e.detail = JournalText::tr("ПИН-код не принят");
    } else if (decoded == ParamReply::Ok && !lls_is_command(sent.idx) && sent.idx != PIN_CHANGE_IDX &&
               (answer.len != sent.len || !std::equal(answer.value, answer.value + answer.len, sent.value))) {
        // A parameter answers with the value it now holds: another one means the value was not taken.
        e.outcome = journal_outcome::REFUSED;
        e.detail = JournalText::tr("датчик сохранил значение %1").arg(number_text(answer));
    }
    // Only an accepted table write marks the table for rereading; both part flags reset, so two
    // fresh part reads are needed before the CT_TABLE entry.
    if (e.outcome == QLatin1String(journal_outcome::OK) &&
        (sent.idx == LLS_P_ADD_CT_REC_CMD || sent.idx == LLS_P_REMOVE_CT_REC_CMD)) {
        Unit& u = units[address];
        u.table_changed = true;
        u.part_read[0] = u.part_read[1] = false;
    }
    journal_record(e);
}

// Without a reply nothing was echoed, so old values come from values.
void LLSJournalTap::write_abandoned(const t_lls_cmd& sent) {
    if (sent.idx == LLS_P_FORCE_FW_UPDATE)
        return;
    t_journal_entry e = entry_for(sent.address);
    describe(units.value(sent.address), sent, false, e);
    e.outcome = journal_outcome::FAILED;
    journal_record(e);
}

// The reply was lost and a later table read decided the outcome; the entry records that, and a
// done write marks the table for rereading as an answered one would.
void LLSJournalTap::table_write_settled(const t_lls_cmd& sent, bool done) {
    t_journal_entry e = entry_for(sent.address);
    describe(units.value(sent.address), sent, false, e);
    // The table was read after the removal: the record at that number is no longer the one removed.
    if (sent.idx == LLS_P_REMOVE_CT_REC_CMD)
        e.old_value.clear();
    e.outcome = done ? journal_outcome::OK : journal_outcome::FAILED;
    e.detail = done ? JournalText::tr("ответ потерян; таблица, прочитанная после, показывает изменение")
                    : JournalText::tr("ответ потерян; выполнена ли команда, неизвестно");
    if (done) {
        Unit& u = units[sent.address];
        u.table_changed = true;
        u.part_read[0] = u.part_read[1] = false;
    }
    journal_record(e);
}

void LLSJournalTap::firmware_done(uint8_t address, const QString& file, const QByteArray& image, bool ok,
                                  const QString& error) {
    // Uses the unit's serial and firmware text as held when the transfer ended.
    journal_firmware(entry_for(address), file, image, ok, error);
}

QString LLSJournalTap::ctable_text(const Unit& u) const {
    QString out;
    // Parts not read yet are skipped, so the text may cover one part or none; empty records are
    // left out.
    for (uint8_t part : {LLS_P_CT_PART1, LLS_P_CT_PART2}) {
        if (!u.values.contains(part))
            continue;
        t_ct_record rec[LLS_CT_RECORDS_PER_PART];
        decode_ct_part(u.values[part], rec);
        for (const t_ct_record& r : rec)
            if (!r.empty())
                out += QStringLiteral("%1;%2\n").arg(r.value).arg(r.volume);
    }
    return out;
}

// Gives up without a journal, without the serial, or at the first setting index not read yet.
void LLSJournalTap::update_unit(uint8_t address) {
    ServiceJournal* journal = service_journal();
    Unit& u = units[address];
    if (!journal || !u.values.contains(LLS_P_SERIAL))
        return;
    QString settings;
    for (uint8_t idx = 0; idx < LLS_PARAM_COUNT; ++idx) {
        if (!is_setting(idx))
            continue;
        if (!u.values.contains(idx))
            return; // not read whole yet
        settings +=
            lls_param_name(idx) + QStringLiteral(" = ") + number_text(u.values[idx]) + QLatin1Char('\n');
    }
    const t_journal_entry id = entry_for(address);
    t_journal_unit unit;
    unit.device_kind = id.device_kind;
    unit.unit_key = id.unit_key();
    unit.device_info = id.device_info;
    unit.settings = settings;
    unit.ctable = ctable_text(u);
    // The joined text is compared with the last one handed over, so rereading an unchanged unit
    // sends nothing.
    const QString written = unit.unit_key + unit.device_info + unit.settings + unit.ctable;
    if (written == u.unit_written)
        return;
    u.unit_written = written;
    journal->update_unit(unit);
}
