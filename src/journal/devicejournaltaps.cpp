/*
 * Makes journal entries for three kinds of session, each through a tap object parented to its
 * session and named kTapName, so the static of() helpers can find it among the session's direct
 * children. The base station tap records bind and unbind replies as they arrive. The flow meter
 * tap keeps each write it sees sent and records it only when a later settings block shows that
 * register, comparing the two values. The adapter tap records a write that differs from the last
 * known value, and a stalled save as a failure. journal_firmware gives firmware entries one shape
 * for every unit kind.
 */
#include "journal/devicejournaltaps.h"

#include "adapter/adapterconfigsession.h"
#include "blebase/basestationsession.h"
#include "blebase/blebaseprotocol.h"
#include "blebase/t_ble_base_data_rec.h"
#include "flowmeter/flowmeterregisters.h"
#include "flowmeter/flowmetersession.h"
#include "journal/journaltext.h"

#include <QCryptographicHash>
#include <QFileInfo>

using namespace zm;

namespace {
const char kTapName[] = "journal_tap";

// Adapter entries carry the current journal's adapter version as device info; with no journal
// registered, that field stays empty.
t_journal_entry adapter_entry() {
    t_journal_entry e;
    e.device_kind = journal_kind::ADAPTER;
    if (ServiceJournal* j = service_journal())
        e.device_info = j->adapter_version();
    return e;
}

// Searches only direct children, by object name, so a tap with another name or one nested deeper
// is not found; a null session gives null.
template <class Tap> Tap* find_tap(QObject* session) {
    return session ? session->findChild<Tap*>(QLatin1String(kTapName), Qt::FindDirectChildrenOnly) : nullptr;
}

// Shows the register as hundredths with two decimals: 1234 gives "12.34", and 5 gives "0.05".
QString ppl_text(quint16 v) {
    return QString::number(v / 100.0, 'f', 2);
}
} // namespace

// The entry is taken by value, so the caller's template is not changed. The unit's info before the
// update becomes old_value, and detail holds the hex SHA-256 of the image, followed by the error
// text on failure.
void zm::journal_firmware(t_journal_entry e, const QString& file, const QByteArray& image, bool ok,
                          const QString& error) {
    e.action = journal_action::FW_UPDATE;
    e.subject = QFileInfo(file).fileName();
    e.old_value = e.device_info;
    e.outcome = ok ? journal_outcome::OK : journal_outcome::FAILED;
    e.detail = QStringLiteral("SHA-256 ") +
               QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    if (!ok && !error.isEmpty())
        e.detail += QStringLiteral("; ") + error;
    journal_record(e);
}

BaseStationJournalTap::BaseStationJournalTap(BaseStationSession* station) : QObject(station) {
    setObjectName(QLatin1String(kTapName));
    connect(station, &BaseStationSession::bind_replied, this, [](const zm::t_base_bind_reply& r) {
        // Replies without a value, or for other parameters, are not journalled. A non-zero status
        // counts as refused and is shown in hex: status 5 gives "0x05".
        if (!r.has_value || (r.param_idx != BASE_PARAM_BIND && r.param_idx != BASE_PARAM_UNBIND))
            return;
        t_journal_entry e;
        e.device_kind = journal_kind::BLE_BASE;
        e.action = r.param_idx == BASE_PARAM_BIND ? journal_action::BIND : journal_action::UNBIND;
        e.subject = t_ble_base_data_rec::display_mac(r.mac, QStringLiteral(":"), true);
        e.new_value = QString::number(r.address);
        e.outcome = r.status == 0 ? journal_outcome::OK : journal_outcome::REFUSED;
        if (r.status != 0)
            e.detail = JournalText::tr("статус %1").arg(QString::asprintf("0x%02X", r.status));
        journal_record(e);
    });
}

FlowMeterJournalTap::FlowMeterJournalTap(FlowMeterSession* session) : QObject(session) {
    setObjectName(QLatin1String(kTapName));
    // Only the latest value written to a register stays pending; a second write before any
    // read-back replaces the first.
    connect(session, &FlowMeterSession::write_sent, this,
            [this](quint16 reg, quint16 value) { pending.insert(reg, value); });
    connect(session, &FlowMeterSession::settings_block, this, &FlowMeterJournalTap::take_settings);
}

FlowMeterJournalTap* FlowMeterJournalTap::of(QObject* session) {
    return find_tap<FlowMeterJournalTap>(session);
}

t_journal_entry FlowMeterJournalTap::entry() const {
    t_journal_entry e;
    e.device_kind = journal_kind::FLOW_METER;
    if (address >= 0)
        e.device_address = QString::number(address);
    e.device_info = fw;
    return e;
}

// The low byte of fw_version is shown first: 0x0203 gives "3.2".
void FlowMeterJournalTap::take_settings(const zm::dfm::SettingsBlock& b) {
    if (b.fw_version)
        fw = QStringLiteral("%1.%2").arg(*b.fw_version & 0xFF).arg(*b.fw_version >> 8);
    const struct {
        quint16 reg;
        std::optional<uint16_t> value;
    } seen[] = {{dfm::REG_NETADDRESS, b.netaddress}, {dfm::REG_PPL, b.ppl}};
    for (const auto& s : seen) {
        if (!s.value)
            continue;
        // A pending write yields an entry comparing the written and read values. Written 20 and
        // read 20 gives OK; written 20 and read 7 gives REFUSED, with 7 named in detail. old_value
        // appears only if the register was read before. The pending write is then erased, so each
        // write is journalled once.
        const auto it = pending.find(s.reg);
        if (it != pending.end()) {
            const bool is_address = s.reg == dfm::REG_NETADDRESS;
            t_journal_entry e = entry();
            e.action = is_address ? journal_action::NET_MOVE : journal_action::PARAM_WRITE;
            e.subject =
                is_address ? JournalText::tr("Сетевой адрес") : JournalText::tr("Коэффициент расхода");
            const auto text = [is_address](quint16 v) {
                return is_address ? QString::number(v) : ppl_text(v);
            };
            if (known.contains(s.reg))
                e.old_value = text(known[s.reg]);
            e.new_value = text(*it);
            e.outcome = *s.value == *it ? journal_outcome::OK : journal_outcome::REFUSED;
            if (*s.value != *it)
                e.detail = JournalText::tr("прибор сохранил значение %1").arg(text(*s.value));
            // entry() still held the address before this block, so the entry is set to the address
            // the meter now reports.
            if (is_address)
                e.device_address = QString::number(*s.value);
            pending.erase(it);
            journal_record(e);
        }
        // Updated on every block, whether or not a write was pending, so it holds the value before
        // the next write.
        known[s.reg] = *s.value;
    }
    if (b.netaddress)
        address = *b.netaddress;
}

void FlowMeterJournalTap::firmware_done(const QString& file, const QByteArray& image, bool ok,
                                        const QString& error) {
    journal_firmware(entry(), file, image, ok, error);
}

AdapterJournalTap::AdapterJournalTap(AdapterConfigSession* session) : QObject(session) {
    setObjectName(QLatin1String(kTapName));
    // Every value read is remembered, so a later write of the same value is skipped.
    connect(session, &AdapterConfigSession::value_read, this, [this](int id, uint32_t v) { known[id] = v; });
    // A write of the value already known is skipped. A parameter never read is always recorded,
    // with no old value. The entry is written as OK when value_written arrives, with no read-back.
    connect(session, &AdapterConfigSession::value_written, this, [this](int id, uint32_t v) {
        if (id == AdapterConfigSession::PARAM_SAVE_MARK)
            return; // the adapter's "keep it" mark, not a setting
        const auto it = known.constFind(id);
        if (it != known.constEnd() && *it == v)
            return; // written as it was: nothing changed
        t_journal_entry e = adapter_entry();
        e.action = journal_action::PARAM_WRITE;
        switch (id) {
        case AdapterConfigSession::PARAM_CAN_SPEED:
            e.subject = QStringLiteral("CAN");
            break;
        case AdapterConfigSession::PARAM_RS232_SPEED:
            e.subject = QStringLiteral("RS232");
            break;
        case AdapterConfigSession::PARAM_RS485_SPEED:
            e.subject = QStringLiteral("RS485");
            break;
        default:
            e.subject = QString::number(id);
            break;
        }
        if (it != known.constEnd())
            e.old_value = QString::number(*it);
        e.new_value = QString::number(v);
        e.outcome = journal_outcome::OK;
        // Remembering the written value means writing it again adds no entry.
        known[id] = v;
        journal_record(e);
    });
    // Only a stall during saving is journalled, naming the parameter number at which the chain
    // stopped.
    connect(session, &AdapterConfigSession::chain_stalled, this, [](int param, bool saving) {
        if (!saving)
            return;
        t_journal_entry e = adapter_entry();
        e.action = journal_action::SETTINGS_SAVE;
        e.subject = QString::number(param);
        e.outcome = journal_outcome::FAILED;
        journal_record(e);
    });
}

AdapterJournalTap* AdapterJournalTap::of(QObject* session) {
    return find_tap<AdapterJournalTap>(session);
}

// Adapter firmware gets no error text, so its failure entry holds only the hash.
void AdapterJournalTap::firmware_done(const QString& file, const QByteArray& image, bool ok) {
    journal_firmware(adapter_entry(), file, image, ok, QString());
}
