// The sensor tab's file commands: the calibration table as CSV and sensor profiles; the chart's pause.
#include "common/bytes.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/userfiles.h"
#include "lls/llslivechart.h"
#include "lls/llstab.h"
#include "ui_llstab.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>

using namespace zm;

// Both vectors are cleared first, but a missing part 2 returns false only after part 1's records
// were appended, so on false they may hold part 1's records. Record numbers run on across the
// parts: with N = LLS_CT_RECORDS_PER_PART, slot k of part 1 is record k and slot k of part 2 is
// record N + k.
bool LLSTab::read_ct_table(QVector<int>* numbers, QVector<t_ct_row>* rows) const {
    numbers->clear();
    rows->clear();
    for (uint8_t idx : {LLS_P_CT_PART1, LLS_P_CT_PART2}) {
        const auto it = params.find(idx);
        if (it == params.end())
            return false;
        t_ct_record rec[LLS_CT_RECORDS_PER_PART];
        decode_ct_part(it->second, rec);
        const int first = idx == LLS_P_CT_PART1 ? 0 : LLS_CT_RECORDS_PER_PART;
        for (int k = 0; k < LLS_CT_RECORDS_PER_PART; ++k) {
            // Empty slots are skipped, so numbers can have gaps and a row's position in rows is
            // not its record number.
            if (rec[k].empty())
                continue;
            numbers->append(first + k);
            rows->append({rec[k].value, rec[k].volume});
        }
    }
    return true;
}

void LLSTab::on_btn_ct_export_csv_clicked() {
    ui->w_calibration->on_btn_ct_export_csv_clicked();
}

void LLSTab::on_btn_ct_import_csv_clicked() {
    ui->w_calibration->on_btn_ct_import_csv_clicked();
}

void LLSTab::import_ct_table(const QVector<int>& remove, const QVector<t_ct_row>& add) {
    qCDebug(lcLls).noquote() << "CT import: remove " + QString::number(remove.size()) + ", add " +
                                    QString::number(add.size());
    // Removals go first, so each number still names the record as it was when the table was last
    // read, before additions shift anything.
    for (int number : remove) {
        t_param_value pv;
        pv.idx = LLS_P_REMOVE_CT_REC_CMD;
        pv.len = 2;
        // A removal is the record number carried in 2 bytes.
        pv.set_number(static_cast<quint32>(number));
        emit_write(pv);
    }
    for (const t_ct_row& r : add) {
        t_param_value pv;
        pv.idx = LLS_P_ADD_CT_REC_CMD;
        // An addition is 4 bytes: the reading in the first two, the volume in the last two, each
        // written by put_u16.
        pv.len = 4;
        put_u16(pv.value, r.reading);
        put_u16(pv.value + 2, r.volume);
        emit_write(pv);
    }
    // Both parts are asked for after the writes, so params, and read_ct_table, show the table the
    // sensor ends up with.
    emit get_param_value(sensor_address, LLS_P_CT_PART1);
    emit get_param_value(sensor_address, LLS_P_CT_PART2);
}

t_lls_profile::Values LLSTab::profile_values() const {
    t_lls_profile::Values v;
    for (uint8_t idx : t_lls_profile::indices()) {
        const auto it = params.find(idx);
        if (it == params.end())
            continue;
        // Parameters not yet received or whose number() is negative are left out, so the result
        // may hold fewer entries than indices().
        const qint64 n = it->second.number();
        if (n >= 0)
            v[idx] = static_cast<quint32>(n);
    }
    return v;
}

std::map<uint8_t, t_lls_profile::Range> LLSTab::profile_limits() const {
    std::map<uint8_t, t_lls_profile::Range> out;
    for (uint8_t idx : t_lls_profile::indices()) {
        t_lls_profile::Range r; // empty: not writable now
        const auto it = params.find(idx);
        // Every index gets an entry; those not received, or with a negative number, keep the empty
        // Range and so cannot be set by a profile.
        if (it != params.end() && it->second.number() >= 0) {
            const qint64 width_max = static_cast<qint64>(max_for_len(it->second.len));
            r = {0, width_max};
            const ParamField* f = field_of(idx);
            if (f && f->kind == FieldKind::Choice) {
                // A choice is the item index, so it cannot pass the last item even when the byte
                // width allows more.
                r.max = std::min<qint64>(width_max, static_cast<QComboBox*>(f->widget)->count() - 1);
            } else if (f && f->kind == FieldKind::Frequency) {
                // Sent as the period timer_freq / f, which must be 1.. the largest period the value holds;
                // shown in a 16-bit field.
                const qint64 period_max = std::min<qint64>(0xFFFF, width_max);
                // Example: timer_freq 1000000 and a 2-byte value give period_max 65535, a minimum
                // of 1000000 / 65536 + 1 = 16 Hz (period 62500) and a maximum of 65535 Hz; 15 Hz
                // would need period 66666, too large. While timer_freq is unknown (-1) the range
                // stays empty.
                r = timer_freq > 0 && period_max > 0
                        ? t_lls_profile::Range{timer_freq / (period_max + 1) + 1,
                                               std::min<qint64>({timer_freq, 0xFFFF, width_max})}
                        : t_lls_profile::Range{};
            }
        }
        out[idx] = r;
    }
    return out;
}

void LLSTab::on_btn_profile_save_clicked() {
    // Nothing is saved until every parameter has been received, so a profile never holds a partial
    // set.
    if (params.size() < size_t(LLS_PARAM_COUNT))
        return;
    const QString file = ask_save_file_name(this, tr("Сохранить профиль"), tr("Профили датчика (*.json)"),
                                            QStringLiteral("json"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    QString error;
    if (!write_user_file(file, t_lls_profile::to_json(profile_values()), &error)) {
        prompts().critical(this, tr("Профиль датчика"), error);
        return;
    }
    ui->lbl_info->setText(tr("Профиль датчика записан в файл %1").arg(QFileInfo(file).fileName()));
}

void LLSTab::on_btn_profile_apply_clicked() {
    if (params.size() < size_t(LLS_PARAM_COUNT))
        return;
    const QString file = prompts().get_open_file_name(this, tr("Применить профиль"), QString(),
                                                      tr("Профили датчика (*.json);;Все файлы (*)"));
    if (file.isEmpty())
        return;
    QByteArray data;
    QString error;
    // The read is capped at t_lls_profile::FILE_MAX bytes.
    if (!read_user_file(file, t_lls_profile::FILE_MAX, &data, &error)) {
        prompts().critical(this, tr("Профиль датчика"), error);
        return;
    }
    const auto limits = profile_limits();
    // Values are checked against this sensor's limits before anything is written, so a refused
    // file changes nothing.
    const t_lls_profile::Parsed parsed = t_lls_profile::parse(data, limits);
    if (!parsed.ok) {
        qCDebug(lcLls).noquote() << "Profile refused: " + parsed.message;
        prompts().critical(this, tr("Профиль датчика"),
                           tr("Файл %1 не принят, в датчик ничего не записано.\n%2")
                               .arg(QFileInfo(file).fileName(), parsed.message));
        return;
    }
    // Kept to compare against once the confirmation question has been answered.
    const t_lls_profile::Values before = profile_values();
    const QVector<t_lls_profile::Change> changes = t_lls_profile::differences(before, parsed.values);
    // Only differences are written; a profile equal to the sensor's settings ends here.
    if (changes.isEmpty()) {
        prompts().information(this, tr("Профиль датчика"), tr("Настройки датчика уже совпадают с профилем"));
        return;
    }
    if (prompts().question(this, tr("Профиль датчика"), t_lls_profile::describe(changes),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The question's event loop keeps polling: what was compared must still be what the sensor holds.
    if (params.size() < size_t(LLS_PARAM_COUNT) || profile_values() != before) {
        prompts().critical(this, tr("Профиль датчика"),
                           tr("Настройки датчика изменились, в датчик ничего не записано"));
        return;
    }
    pin_error_shown = false;
    for (const t_lls_profile::Change& c : changes) {
        // The stored entry takes the value as shown (frequencies in Hz); only the copy that is
        // sent is turned into a period.
        t_param_value& entry = stored(c.idx);
        entry.set_number(c.to);
        show_param(entry, false);
        t_param_value copy = entry;
        if ((c.idx == LLS_P_PERIOD_MIN || c.idx == LLS_P_PERIOD_MAX) && !freq_to_period(copy))
            break; // the limits rule this out; freq_to_period has said why in lbl_info
        qCDebug(lcLls).noquote() << "Profile idx: " + QString::number(c.idx);
        emit_write(copy);
        // Cleared after the write is queued, as the stored entry now matches what was sent.
        entry.changed = 0;
    }
}

void LLSTab::on_cb_chart_pause_toggled(bool on) {
    // Only the chart is paused; live values and replies keep arriving.
    ui->w_live_chart->set_paused(on);
}
