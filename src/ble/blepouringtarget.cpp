/*
 * Adapts the parameter dialog's BLE link to the pouring calibration: the table is taken from the
 * dialog, the level is polled with a CDAT query on the form's tick while the link is idle, and a
 * write runs as one sequence built from the removals and additions that ends by querying CAL1 and
 * CAL2. The write waits in pending_write until on_tick finds the link idle; on_part then gathers
 * the read-back parts, while on_failed and on_controls end the write with an error. Once the
 * dialog closes, or the link drops after the device was read, set_lost marks the target lost for
 * good and nothing is polled or written after.
 */
#include "ble/blepouringtarget.h"

#include "ble/blecommanddialog.h"
#include "ble/blecommands.h"
#include "ble/blelinksession.h"
#include "ble/zmbledevice.h"
#include "blebase/t_ble_base_data_rec.h"
#include "calibration/pouringwizard.h"
#include "common/logcategories.h"

#include <QDebug>

// The MAC is copied here, so sensor_key and sensor_name keep naming this device whatever the link
// later connects to.
BlePouringTarget::BlePouringTarget(BleLinkSession* l, BLECommandDialog* d)
    : link(l), dialog(d), mac(l->device_mac()) {
    connect(l, &BleLinkSession::ticked, this, &BlePouringTarget::on_tick);
    connect(l, &BleLinkSession::ct_part_received, this, &BlePouringTarget::on_part);
    connect(l, &BleLinkSession::failed, this, &BlePouringTarget::on_failed);
    connect(l, &BleLinkSession::controls_enabled, this, &BlePouringTarget::on_controls);
    connect(d, &BLECommandDialog::current_level, this, [this](int level) {
        if (!m_lost)
            emit reading(level);
    });
    connect(d, &BLECommandDialog::on_close_window, this, [this](int) { set_lost(); });
}

QString BlePouringTarget::sensor_key() const {
    return QStringLiteral("ble_") + t_ble_base_data_rec::display_mac(mac, QString());
}

QString BlePouringTarget::sensor_name() const {
    return t_ble_base_data_rec::display_mac(mac, QStringLiteral(":"));
}

int BlePouringTarget::points_max() const {
    return t_calibration_csv::BLE_ROWS_MAX;
}

bool BlePouringTarget::available() const {
    // link and dialog are QPointers: a deleted session or dialog reads as null here, and the
    // target becomes unavailable.
    return link && dialog && !m_lost && link->device_read() && !link->state_machine().is_link_down();
}

bool BlePouringTarget::current_table(QVector<int>* numbers, QVector<t_ct_row>* rows) const {
    if (!available())
        return false;
    *rows = dialog->calibration_rows();
    // Rows are numbered by their position, 0 to size - 1.
    numbers->clear();
    for (int i = 0; i < rows->size(); ++i)
        numbers->append(i);
    return true;
}

bool BlePouringTarget::write_table(const QVector<int>& remove, const QVector<t_ct_row>& add) {
    if (!available())
        return false;
    QVector<QPair<int, int>> pairs;
    for (const t_ct_row& r : add)
        pairs.append({r.reading, r.volume});
    zm::t_ble_sequence seq;
    QString error;
    if (!zm::ble_ct_replace_sequence(dialog->get_user_password(), remove, pairs, &seq, &error)) {
        qCDebug(lcBle).noquote() << "Pouring write not built: " + error;
        return false;
    }
    // Both parts of the table last: what the sensor holds once every change went through.
    seq << zm::ble_query("CAL1") << zm::ble_query("CAL2");
    // Not run here: on_tick starts it once the link is idle, at once when it already is.
    pending_write = seq;
    on_tick();
    return true;
}

void BlePouringTarget::on_tick() {
    if (m_lost || !link)
        return;
    // A link that is down before the device was read does not count as lost; this tick just waits.
    if (link->state_machine().is_link_down() && link->device_read()) {
        set_lost();
        return;
    }
    if (!link->idle())
        return;
    if (!pending_write.isEmpty()) {
        writing = true;
        part1_read = false;
        read_back.clear();
        // Copied and cleared before it runs, so a later idle tick cannot start the same write
        // again.
        const QVector<QString> seq = pending_write;
        pending_write.clear();
        link->run_sequence(seq);
        return;
    }
    // ticks grows only on idle ticks outside a write, so with POLL_TICKS 2 the query goes out on
    // every second such tick.
    if (!writing && ++ticks % POLL_TICKS == 0)
        link->send_command(zm::ble_query("CDAT"));
}

void BlePouringTarget::on_part(const zm::t_ble_ct_part& part) {
    if (!writing)
        return;
    // Part 1 starts a fresh read-back; a part 2 that comes without a part 1 before it in this
    // write is ignored, and points with an empty reading are skipped.
    if (part.part == 1) {
        part1_read = true;
        read_back.clear();
    } else if (!part1_read) {
        return;
    }
    for (const zm::t_ble_ct_point& p : part.points)
        if (!p.empty())
            read_back << t_ct_row{p.reading, p.volume};
    if (part.part == 2) {
        writing = false;
        emit table_read_back(read_back);
    }
}

void BlePouringTarget::on_failed(t_sm_res res, const QString&) {
    // A lost or absent link ends the target; other failures matter only while a write runs.
    if (res == sm_res_link_lost || res == sm_res_not_connected) {
        set_lost();
        return;
    }
    if (!writing)
        return;
    writing = false;
    emit write_failed(res == sm_res_timeout ? tr("датчик не ответил на команду")
                                            : tr("команда не отправлена"));
}

void BlePouringTarget::on_controls(bool on) {
    // The sequence ended before its last table part came: the sensor refused one of its commands.
    if (on && writing) {
        writing = false;
        emit write_failed(tr("датчик отказал в команде"));
    }
}

void BlePouringTarget::set_lost() {
    // Runs once: lost is emitted a single time however many ways the link or dialog go away.
    if (m_lost)
        return;
    m_lost = true;
    writing = false;
    pending_write.clear();
    emit lost();
}

void ZMBLEDevice::ble_pouring() {
    // A fuel sensor whose values (its table among them) were read, on a link that is up.
    if (!link.device_read() || link.state_machine().is_link_down())
        return;
    PouringWizard::open_for(new BlePouringTarget(&link, &cmd_dialog), &cmd_dialog);
}
