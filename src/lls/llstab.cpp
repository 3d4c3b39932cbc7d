/*
 * Drives one LLS sensor's tab. The sensor is identified from the first reply. next_param_to_read
 * names the lowest parameter index params still lacks, and each parameter reply is stored there
 * and shown in its field. Replies enter through on_lls_reply, which filters by address and splits
 * live data (labels, chart, live_level signal) from parameter values. Edits, dialogs and
 * calibration-table actions become write and read requests sent as signals. params is the state
 * all of this shares: its gaps drive reading, its changed flags drive saving, and
 * check_data_timeout clears it with the address when the sensor falls silent. Period parameters
 * are shown as frequencies derived from the timer frequency.
 */
#include "lls/llstab.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/quietsignalnames.h"
#include "common/settings.h"
#include "link/adapterpacket.h"
#include "lls/calibrationpanel.h"
#include "lls/llsnetworkdialog.h"
#include "lls/llspindialog.h"
#include "ui_llstab.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

using namespace zm;

namespace {
// Settings key of the PIN kept between sessions. The constructor reads it, and the PIN dialog
// writes it when asked to make the PIN the default.
const char kPinKey[] = "LLSFuel/pin";
// Factory PIN of the sensors, used until the INI names another one.
const char kDefaultPin[] = "64027153";

// Upper bound of the calibration input dialogs; fits the two bytes the command is sent in.
constexpr int kCalibrationMax = 65534;

// Compares a's first len bytes (at most 32) with b's; b's own length is not looked at.
bool same_value(const t_param_value& a, const t_param_value& b) {
    const int n = std::min<int>(a.len, t_param_value::VALUE_MAX);
    return std::equal(a.value, a.value + n, b.value);
}
} // namespace

// Largest number len value bytes can hold. Example: len 2 gives 65535. Len 4 or more stays at 32
// bits, since set_number writes at most four meaningful bytes. Len 0 gives 0, so any nonzero
// number is refused.
quint64 LLSTab::max_for_len(int len) {
    return len >= 4 ? 0xFFFFFFFFull : len <= 0 ? 0 : (1ull << (8 * len)) - 1;
}

LLSTab::LLSTab(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::LLSTab>()) {
    {
        // Its signals keep the on_ names the LLS form connects to.
        const zm::QuietSignalNames quiet(this);
        ui->setupUi(this);
    }
    // The parameters box has a fixed floor, and Qt lets an explicit minimum override what the layout
    // inside needs: at larger fonts the two-line buttons and the calibration table were squeezed under
    // it. The floor stays; what the contents need is added on top.
    ui->groupBox->setMinimumSize(ui->groupBox->minimumSize().expandedTo(ui->groupBox->minimumSizeHint()));
    // Maps each editable parameter to its widget and to how its text is read and shown. field_of
    // searches this list, and an index not listed falls through to the special cases in show_param
    // and take_param_from_ui.
    fields = {
        {LLS_P_SENSOR_LEN, ui->le_sensor_length, FieldKind::Text},
        {LLS_P_PERIOD_MIN, ui->le_freq_min, FieldKind::Frequency},
        {LLS_P_PERIOD_MAX, ui->le_freq_max, FieldKind::Frequency},
        {LLS_P_NORM_VALUE_MIN, ui->cb_level_min, FieldKind::EditableText},
        {LLS_P_NORM_VALUE_MAX, ui->cb_level_max, FieldKind::EditableText},
        {LLS_P_AVG_STAGES, ui->le_avg_interval, FieldKind::Text},
        {LLS_P_SENSOR_TC, ui->le_tc_value, FieldKind::Text},
        {LLS_P_AVG_TYPE, ui->cb_avg_mode, FieldKind::Choice},
        {LLS_P_SENSOR_TC_TYPE, ui->cb_tc_method, FieldKind::Choice},
        {LLS_P_FREQ_OUT_MIN, ui->le_freq_out_min, FieldKind::Text},
        {LLS_P_FREQ_OUT_MAX, ui->le_freq_out_max, FieldKind::Text},
    };
    live_timer.setParent(this);
    live_timer.setObjectName(QStringLiteral("live_timer"));
    // Single-shot: show_data starts it only when the labels were refreshed too recently.
    // show_live_now then shows the latest values once.
    live_timer.setSingleShot(true);
    connect(&live_timer, &QTimer::timeout, this, &LLSTab::show_live_now);
    // Fixed-size, opaque value labels: a new value repaints the label alone, instead of laying out the
    // whole tab or repainting the group and the tab page behind a transparent label.
    for (QLabel* l : {ui->lbl_t, ui->lbl_n, ui->lbl_f_cur}) {
        l->setFixedSize(
            std::max(l->sizeHint().width(), l->fontMetrics().horizontalAdvance(QStringLiteral("-0000000"))),
            l->sizeHint().height());
        l->setAutoFillBackground(true);
    }
    CalibrationPanel* ct = ui->w_calibration;
    ct->table()->horizontalHeader()->setMinimumSectionSize(25);
    ct->set_empty_state(tr("Датчик не откалиброван на пустой"));
    ct->set_full_state(tr("Датчик не откалиброван на полный"));
    ct->set_import_rows_max(t_calibration_csv::LLS_ROWS_MAX);
    // Files go by the table the tab holds, not by what is shown: a lost sensor leaves its rows on screen.
    ct->set_rows_source(
        [this](QVector<int>* numbers, QVector<t_ct_row>* rows) { return read_ct_table(numbers, rows); });
    connect(ct, &CalibrationPanel::add_requested, this, &LLSTab::add_ct_record);
    connect(ct, &CalibrationPanel::remove_requested, this, &LLSTab::remove_ct_record);
    connect(ct, &CalibrationPanel::remove_dropped, this, [this](int row) {
        ui->lbl_info->setText(tr("Калибровочная таблица изменилась, запись №%1 не удалена").arg(row + 1));
    });
    connect(ct, &CalibrationPanel::import_planned, this, &LLSTab::import_ct_table);
    connect(ct, &CalibrationPanel::exported, this, [this](const QString& file) {
        ui->lbl_info->setText(tr("Калибровочная таблица записана в файл %1").arg(QFileInfo(file).fileName()));
    });
    // The saved PIN, or the factory PIN when the key is absent.
    pin = open_settings()->value(QString::fromLatin1(kPinKey), QString::fromLatin1(kDefaultPin)).toString();
    // Controls stay off until every parameter has been read.
    set_controls_enabled(false);
}

LLSTab::~LLSTab() {
    qCDebug(lcLls) << "~LLS Tab";
}

// Linear search; null for an index with no field.
const LLSTab::ParamField* LLSTab::field_of(uint16_t idx) const {
    for (const ParamField& f : fields)
        if (f.idx == idx)
            return &f;
    return nullptr;
}

// Called with false at start and on sensor loss, and with true once params holds every index. The
// widgets listed further down are disabled and hidden on every call, whatever on is.
void LLSTab::set_controls_enabled(bool on) {
    const QList<QWidget*> buttons = {
        ui->btn_calibrate_empty,  ui->btn_calibrate_full, ui->btn_calibrate_auto,
        ui->btn_save_changes,     ui->btn_cancel_changes, ui->btn_fw_update,
        ui->btn_network_settings, ui->btn_profile_save,   ui->btn_profile_apply,
    };
    for (QWidget* w : buttons)
        w->setEnabled(on);
    ui->btn_pouring->setEnabled(on);
    ui->w_calibration->set_buttons_enabled(on);
    for (const ParamField& f : fields)
        f.widget->setEnabled(on);
    // Not offered on this sensor family, whatever the state.
    for (QWidget* w :
         {static_cast<QWidget*>(ui->btn_change_password), static_cast<QWidget*>(ui->le_sensor_length),
          static_cast<QWidget*>(ui->le_freq_out_min), static_cast<QWidget*>(ui->le_freq_out_max)}) {
        w->setEnabled(false);
        w->hide();
    }
    ui->lbl_sensor_len->hide();
    ui->lbl_freq_out_min->hide();
    ui->lbl_freq_out_max->hide();
}

bool LLSTab::next_param_to_read(uint8_t& idx) {
    // Runs before each read, so a silent sensor is dropped even while parameters are still
    // outstanding.
    check_data_timeout();
    for (int i = 0; i < LLS_PARAM_COUNT; ++i) {
        if (params.find(static_cast<uint8_t>(i)) == params.end()) {
            idx = static_cast<uint8_t>(i);
            return true;
        }
    }
    // Reached on every call once all 26 indices are stored, so the controls are enabled again each
    // time.
    set_controls_enabled(true);
    return false;
}

void LLSTab::check_data_timeout() {
    const qint64 now = now_ms();
    // -1 means no time yet: the first check starts the clock instead of timing out at once.
    if (last_data_time == -1)
        last_data_time = now;
    if (now - last_data_time < DATA_TIMEOUT_MS)
        return;
    // Reset here, so while no reply comes the loss is reported again only once per
    // DATA_TIMEOUT_MS.
    last_data_time = now;
    ui->lbl_info->setText(tr("Ошибка получения данных от датчика %1").arg(sensor_address));
    // LLSPouringTarget marks itself lost on this command and stops waiting for a write.
    emit on_host_command(this, HOST_CMD_SENSOR_LOST, 0);
    params.clear();
    // Whichever sensor answers next may be another one: its values do not continue this line.
    ui->w_live_chart->clear();
    // Back to searching: the next reply from any address is taken as the sensor and identified
    // afresh.
    sensor_address = SEARCH_ADDRESS;
    identified = false;
    set_controls_enabled(false);
}

void LLSTab::on_lls_reply(const t_lls_data_read_reply* reply, uint8_t len) {
    if (!reply)
        return;
    // The smallest of the signal's length, the reply's own length and the buffer size, so no later
    // read passes any of them. Fewer than 4 bytes cannot hold prefix, address, command and CRC.
    const int n = std::min<int>({len, reply->len, t_lls_data_read_reply::MAX_LEN});
    if (n < 4)
        return;
    const uint8_t a = reply->address();
    // Once a sensor is known, only its replies are taken, plus those still carrying the address it
    // had before an address change.
    if (sensor_address != SEARCH_ADDRESS && a != sensor_address && !(prev_address >= 0 && a == prev_address))
        return;
    // Only a reply while searching names the sensor. identified keeps this from repeating should
    // the replying address equal SEARCH_ADDRESS itself.
    if (sensor_address == SEARCH_ADDRESS && !identified) {
        identified = true;
        ui->lbl_info->setText(tr("Получены данные от датчика с номером %1").arg(a));
        sensor_address = a;
        emit on_host_command(this, HOST_CMD_RETITLE, a);
    }
    // Any accepted reply, even one with an unsupported command, holds off the data timeout.
    last_data_time = now_ms();
    switch (reply->cmd()) {
    case LLS_CMD_READ_DATA:
        show_data(reply, n);
        break;
    case LLS_CMD_PARAM:
        on_param_reply(reply, n);
        break;
    default:
        qCDebug(lcLls).noquote() << "LLS unsupported cmd: " + QString::number(reply->cmd(), 16) +
                                        "; len: " + QString::number(n);
        break;
    }
}

void LLSTab::show_data(const t_lls_data_read_reply* reply, int len) {
    t_lls_data d;
    if (!decode_lls_read_data(reply->raw, len, &d)) {
        qCDebug(lcLls).noquote() << "LLS short data reply. len: " + QString::number(len);
        return;
    }
    // Values are kept as text and put on the labels by show_live_now. Frequent replies thus update
    // the labels at most once per LIVE_MIN_INTERVAL_MS, while the chart and live_level get every
    // sample.
    live_t = QString::number(d.temperature);
    live_n = QString::number(d.level);
    live_f = QString::number(d.frequency);
    ui->w_live_chart->add_sample(now_ms(), d.level, d.frequency);
    emit live_level(d.level);
    live_pending = true;
    const qint64 since = now_ms() - live_shown_at;
    // Example: with an interval of 500 ms and 200 ms since the last show, the timer is started for
    // 300 ms. Replies in between only replace the pending texts.
    if (since >= LIVE_MIN_INTERVAL_MS)
        show_live_now();
    else if (!live_timer.isActive())
        live_timer.start(static_cast<int>(LIVE_MIN_INTERVAL_MS - since));
}

void LLSTab::show_live_now() {
    // Also reached from the timer; nothing pending means a direct call has already shown the
    // values.
    if (!live_pending)
        return;
    live_pending = false;
    live_shown_at = now_ms();
    ui->lbl_t->setText(live_t);
    ui->lbl_n->setText(live_n);
    ui->lbl_f_cur->setText(live_f);
}

void LLSTab::on_param_reply(const t_lls_data_read_reply* reply, int len) {
    t_param_value pv;
    uint8_t status = 0;
    const ParamReply decoded = decode_lls_param_reply(reply->raw, len, &pv, &status);
    // Short and non-parameter frames are dropped. A too-long value still goes on, so its status
    // can be checked.
    if (decoded != ParamReply::Ok && decoded != ParamReply::ValueTooLong) {
        qCDebug(lcLls).noquote() << "LLS short param reply. len: " + QString::number(len);
        return;
    }
    // A rejected PIN is reported even when the value that came with it cannot be kept.
    if (status == LLS_STATUS_PIN_REJECTED) {
        // One message box per action: pin_error_shown is cleared when a save, network change or
        // PIN change starts.
        if (!pin_error_shown) {
            pin_error_shown = true;
            prompts().critical(this, tr("Ошибка"), tr("Ошибка ПИН-кода"));
        }
        qCDebug(lcLls).noquote() << QStringLiteral("Ошибка ПИН-кода");
    }
    if (decoded == ParamReply::ValueTooLong) {
        qCDebug(lcLls).noquote() << "LLS param value too long, reply dropped. idx: " +
                                        QString::number(reply->raw[LLS_PARAM_IDX_OFS]) +
                                        "; len: " + QString::number(reply->raw[LLS_PARAM_LEN_OFS]);
        return;
    }
    // Only the low byte is kept as the key; the decoder fills idx from a single byte anyway.
    const uint8_t idx = static_cast<uint8_t>(pv.idx);
    // Replaces the stored entry, so a changed flag not yet sent for this index is lost.
    params[idx] = pv;
    show_param(params[idx], true);
}

// Returns the stored entry, creating one with len 0 for an index not yet read. With len 0,
// send_param_now refuses any nonzero number.
t_param_value& LLSTab::stored(uint8_t idx) {
    auto it = params.find(idx);
    if (it == params.end()) {
        t_param_value pv;
        pv.idx = idx;
        it = params.emplace(idx, pv).first;
    }
    return it->second;
}

void LLSTab::show_frequency(uint8_t idx, qint64 freq) {
    // Cut to 16 bits for display and storage. Example: a frequency of 70000 shows as 4464.
    const quint16 shown = static_cast<quint16>(freq);
    (idx == LLS_P_PERIOD_MIN ? ui->le_freq_min : ui->le_freq_max)->setText(QString::number(shown));
    auto it = params.find(idx);
    // From here on the stored entry holds the frequency rather than the period. Cancel therefore
    // shows it unconverted, and save converts it back with freq_to_period.
    if (it != params.end())
        it->second.set_number(shown);
}

void LLSTab::show_param(const t_param_value& pv, bool convert) {
    // -1 for lengths other than 1, 2 or 4, which shows as "-1" in a text field.
    const qint64 number = pv.number();
    const QString text = QString::number(number);
    if (const ParamField* f = field_of(pv.idx)) {
        switch (f->kind) {
        case FieldKind::Text:
            static_cast<QLineEdit*>(f->widget)->setText(text);
            break;
        case FieldKind::EditableText:
            static_cast<QComboBox*>(f->widget)->setEditText(text);
            break;
        case FieldKind::Choice: {
            auto* cb = static_cast<QComboBox*>(f->widget);
            // A number outside the list, -1 included, selects the first choice.
            cb->setCurrentIndex(number >= 0 && number < cb->count() ? int(number) : 0);
            break;
        }
        case FieldKind::Frequency: {
            const bool is_min = pv.idx == LLS_P_PERIOD_MIN;
            // Only a sensor reply carries a period; what Cancel shows again is already a frequency.
            if (convert)
                (is_min ? period_min_raw : period_max_raw) = number;
            // Nothing is shown until the timer frequency is known, or for a non-positive period or
            // a maximum period of 0xFFFFFFFF. The raw period kept above lets the timer-frequency
            // reply convert it later.
            if (timer_freq == -1 || number <= 0 || (!is_min && number == 0xFFFFFFFFll))
                break;
            // Example: timer frequency 1000000 and period 250 show 4000.
            show_frequency(static_cast<uint8_t>(pv.idx), convert ? timer_freq / number : number);
            break;
        }
        }
        return;
    }
    switch (pv.idx) {
    case LLS_P_USART_SPEED:
    case LLS_P_NET_ADDRESS:
    case LLS_P_SERIAL:
    case LLS_P_REC_NUM:
        break;
    case LLS_P_CT_PART1:
    case LLS_P_CT_PART2:
        show_ct_part(pv);
        break;
    case LLS_P_DEVICE_FLAGS:
        show_calibration_state(number);
        break;
    case LLS_P_GET_TIMER_FREQ:
        // Periods that arrived before the timer frequency were kept raw. Converting them now gives
        // the same frequencies whichever reply came first.
        timer_freq = number;
        if (convert && timer_freq >= 0) {
            if (period_min_raw > 0)
                show_frequency(LLS_P_PERIOD_MIN, timer_freq / period_min_raw);
            if (period_max_raw > 0)
                show_frequency(LLS_P_PERIOD_MAX, timer_freq / period_max_raw);
        }
        break;
    case LLS_P_GET_FW_VERSION:
        ui->lbl_fw_version->setText(lls_fw_version_text(pv));
        break;
    default:
        qCDebug(lcLls).noquote() << "Skip param idx: " + QString::number(pv.idx);
        break;
    }
}

void LLSTab::show_calibration_state(qint64 flags) {
    // A value of unusual length (-1) counts as every flag set, so the error state shows.
    const quint32 f = flags < 0 ? 0xFFFFFFFFu : static_cast<quint32>(flags);
    CalibrationPanel* ct = ui->w_calibration;
    ct->set_empty_state(f & 1 ? tr("ДУТ ОТКАЛИБРОВАН на пустой уровень")
                              : tr("ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень"));
    ct->set_full_state(f & 2 ? tr("ДУТ ОТКАЛИБРОВАН на полный уровень")
                             : tr("ДУТ НЕ ОТКАЛИБРОВАН на полный уровень"));
    // The error flag overrides both texts: the empty line is blanked and the full line carries the
    // error.
    if (f & 4) {
        ct->set_empty_state(QString());
        ct->set_full_state(tr("Установлен флаг ошибки ДУТа"));
    }
}

void LLSTab::show_ct_part(const t_param_value& pv) {
    // Part 1 fills rows 0..7 and part 2 rows 8..15 of the numbering, but empty records are
    // skipped.
    const int part = pv.idx == LLS_P_CT_PART1 ? 0 : 1;
    t_ct_record rec[LLS_CT_RECORDS_PER_PART];
    decode_ct_part(pv, rec);
    CalibrationPanel* ct = ui->w_calibration;
    for (int k = 0; k < LLS_CT_RECORDS_PER_PART; ++k) {
        const int r = part * LLS_CT_RECORDS_PER_PART + k;
        qCDebug(lcLls).noquote() << "lls ct idx: " + QString::number(r) +
                                        "; freq: " + QString::number(rec[k].value) +
                                        "; level:" + QString::number(rec[k].volume);
        // Rows are cleared only at part 1's first record, so part 2 appends after part 1. A part 2
        // reply on its own appends to the rows already shown.
        if (r == 0)
            ct->clear_rows();
        if (!rec[k].empty())
            ct->append_row(rec[k].value, rec[k].volume);
    }
    // Counts the rows on the panel after this part, not only the records read just now.
    ct_rows = ct->row_count();
    ct->table()->resizeColumnsToContents();
    ct->table()->resizeRowsToContents();
    // LLSPouringTarget follows this signal to tell when the table has been read back after a
    // write.
    emit ct_part_read(static_cast<uint8_t>(pv.idx));
}

bool LLSTab::take_param_from_ui(t_param_value& pv) {
    const ParamField* f = field_of(pv.idx);
    if (!f) {
        switch (pv.idx) {
        case LLS_P_USART_SPEED:
        case LLS_P_NET_ADDRESS:
        case LLS_P_SERIAL:
        case LLS_P_REC_NUM:
        case LLS_P_CT_PART1:
        case LLS_P_CT_PART2:
        case LLS_P_DEVICE_FLAGS:
            break;
        default:
            qCDebug(lcLls).noquote() << "Skip param idx: " + QString::number(pv.idx);
            break;
        }
        return true; // nothing to take: the stored value stands
    }
    QString text;
    switch (f->kind) {
    case FieldKind::Text:
    case FieldKind::Frequency:
        text = static_cast<QLineEdit*>(f->widget)->text();
        break;
    case FieldKind::EditableText:
        text = static_cast<QComboBox*>(f->widget)->currentText();
        break;
    case FieldKind::Choice:
        // A choice is stored as its position in the list.
        text = QString::number(static_cast<QComboBox*>(f->widget)->currentIndex());
        break;
    }
    bool ok = false;
    // Base 10 only: a negative, signed or hex entry fails, and the save stops with a question.
    const quint64 v = text.toULongLong(&ok, 10);
    // Keeping only the low bytes of a number that does not fit would write a value nobody typed.
    if (!ok || v > max_for_len(pv.len))
        return false;
    // The check above keeps v within 32 bits, since max_for_len never exceeds that.
    pv.set_number(static_cast<quint32>(v));
    return true;
}

bool LLSTab::freq_to_period(t_param_value& pv) {
    const qint64 freq = pv.number();
    // Integer division. Example: timer frequency 1000000 and a typed 3000 give period 333.
    const qint64 period = timer_freq >= 0 && freq > 0 ? timer_freq / freq : -1;
    // No timer frequency yet, a frequency of 0, or a period the sensor's value cannot hold.
    if (period < 0 || period > 0xFFFF || static_cast<quint64>(period) > max_for_len(pv.len)) {
        ui->lbl_info->setText(tr("Невозможно сохранить параметр %1").arg(lls_param_name(pv.idx)));
        return false;
    }
    pv.set_number(static_cast<quint32>(period));
    return true;
}

// Takes a copy, so the PIN added for sending never lands in params.
void LLSTab::emit_write(t_param_value pv) {
    pv.pin = pin;
    emit save_param_value(sensor_address, &pv);
}

// Writes one parameter at once, outside the save button's loop. The stored value is updated and
// marked if it differs, then sent even when unchanged, and the mark is cleared.
bool LLSTab::send_param_now(uint8_t idx, quint32 number) {
    t_param_value& entry = stored(idx);
    if (number > max_for_len(entry.len)) {
        ui->lbl_info->setText(tr("Невозможно сохранить параметр %1").arg(lls_param_name(idx)));
        return false;
    }
    t_param_value copy = entry;
    copy.set_number(number);
    if (!same_value(copy, entry)) {
        std::copy(copy.value, copy.value + t_param_value::VALUE_MAX, entry.value);
        entry.changed = 1;
    }
    emit_write(entry);
    entry.changed = 0;
    return true;
}

void LLSTab::on_btn_save_changes_clicked() {
    // Nothing read yet means nothing to compare the fields against.
    if (params.empty()) {
        pin_error_shown = false;
        prompts().information(this, tr("Информация"), tr("Данные не изменены"));
        return;
    }
    // The first pass reads every field into a copy and marks entries that differ. Nothing is sent
    // unless every field parses.
    for (auto& [idx, entry] : params) {
        t_param_value copy = entry;
        if (!take_param_from_ui(copy)) {
            // The question's event loop keeps the form's tick running: the sensor may be lost meanwhile and
            // params cleared, so the entry is looked up again afterwards rather than held across it.
            const uint8_t bad_idx = idx;
            const auto answer = prompts().question(
                this, tr("Ошибка в параметрах"),
                tr("Ошибка в параметре: %1. Установить значение по-умолчанию?").arg(lls_param_name(bad_idx)),
                QMessageBox::Yes | QMessageBox::No);
            const auto it = params.find(bad_idx);
            if (answer == QMessageBox::Yes && it != params.end())
                show_param(it->second, false);
            // Entries earlier in this pass keep their new values and changed marks, so the next
            // successful save sends them.
            return;
        }
        if (!same_value(copy, entry)) {
            std::copy(copy.value, copy.value + t_param_value::VALUE_MAX, entry.value);
            entry.changed = 1;
        }
    }
    pin_error_shown = false;
    bool sent = false;
    bool refused = false;
    // The second pass sends marked entries in index order. Periods are converted from the shown
    // frequency in a copy, so the stored entry keeps the frequency.
    for (auto& [idx, entry] : params) {
        if (!entry.changed)
            continue;
        qCDebug(lcLls).noquote() << "Changed idx: " + QString::number(idx);
        t_param_value copy = entry;
        if ((idx == LLS_P_PERIOD_MIN || idx == LLS_P_PERIOD_MAX) && !freq_to_period(copy)) {
            refused = true;
            // Stops at the first period that cannot be converted; entries after it stay marked for
            // the next save.
            break;
        }
        emit_write(copy);
        entry.changed = 0;
        sent = true;
    }
    // A refusal already says why in lbl_info; "not changed" would tell the technician otherwise.
    if (!sent && !refused)
        prompts().information(this, tr("Информация"), tr("Данные не изменены"));
}

void LLSTab::on_btn_cancel_changes_clicked() {
    // Runs without conversion, because stored period entries already hold the frequency once
    // shown, and period_min_raw and period_max_raw are left as they are.
    for (const auto& entry : params)
        show_param(entry.second, false);
}

// ---- commands ----

void LLSTab::run_dialog(QDialog* dialog, std::function<void()> accepted) {
    // The result is handled in finished, so prompts().exec_dialog may show the dialog however it
    // does. accepted runs only on Accepted.
    connect(dialog, &QDialog::finished, this, [dialog, accepted](int result) {
        if (result == QDialog::Accepted)
            accepted();
        // deleteLater, because the dialog is still emitting finished. Each accepted callback reads
        // the dialog's values before this takes effect.
        dialog->deleteLater();
    });
    prompts().exec_dialog(dialog);
}

void LLSTab::ask_calibration(uint8_t idx, const QString& title, const QString& label, int def) {
    auto* dlg = new QInputDialog(this);
    dlg->setInputMode(QInputDialog::IntInput);
    dlg->setWindowTitle(title);
    dlg->setLabelText(label);
    dlg->setIntRange(0, kCalibrationMax);
    dlg->setIntStep(1);
    dlg->setIntValue(def);
    run_dialog(dlg, [this, dlg, idx] {
        t_param_value pv;
        pv.idx = idx;
        // Two bytes, enough for the dialog's 0..65534 range.
        pv.len = 2;
        pv.set_number(static_cast<quint32>(dlg->intValue()));
        emit_write(pv);
        // The periods are read back after the command, so the frequency fields show the sensor's
        // values after calibration.
        emit get_param_value(sensor_address, LLS_P_PERIOD_MIN);
        emit get_param_value(sensor_address, LLS_P_PERIOD_MAX);
        // The calibrated flags change with it: "ДУТ ОТКАЛИБРОВАН" must follow without re-identifying.
        emit get_param_value(sensor_address, LLS_P_DEVICE_FLAGS);
    });
}

void LLSTab::on_btn_calibrate_empty_clicked() {
    ask_calibration(LLS_P_CALIBRATE_EMPTY_CMD, tr("Калибровка пустого уровня"),
                    tr("Введите значение пустого уровня:"), 0);
}

void LLSTab::on_btn_calibrate_full_clicked() {
    ask_calibration(LLS_P_CALIBRATE_FULL_CMD, tr("Калибровка полного уровня"),
                    tr("Введите значение полного уровня:"), 1000);
}

void LLSTab::on_btn_calibrate_auto_clicked() {
    ask_calibration(LLS_P_CALIBRATE_AUTO_CMD, tr("Автоматическая калибровка от 0 до полного уровня"),
                    tr("Введите значение полного уровня:"), 1000);
}

void LLSTab::on_btn_ct_add_record_clicked() {
    ui->w_calibration->on_btn_ct_add_record_clicked();
}

void LLSTab::add_ct_record(int value, int volume) {
    qCDebug(lcLls).noquote() << "CT record value: " + QString::number(value);
    qCDebug(lcLls).noquote() << "CT record volume: " + QString::number(volume);
    t_param_value pv;
    pv.idx = LLS_P_ADD_CT_REC_CMD;
    pv.len = 4;
    // The same layout decode_ct_part reads: value in bytes 0..1, volume in bytes 2..3. Ints are
    // cut to 16 bits.
    put_u16(pv.value, static_cast<uint16_t>(value));
    put_u16(pv.value + 2, static_cast<uint16_t>(volume));
    emit_write(pv);
    // Both parts are requested again, so the panel and any pouring write see the sensor's table
    // after the change.
    emit get_param_value(sensor_address, LLS_P_CT_PART1);
    emit get_param_value(sensor_address, LLS_P_CT_PART2);
}

void LLSTab::on_btn_ct_remove_record_clicked() {
    ui->w_calibration->on_btn_ct_remove_record_clicked();
}

void LLSTab::remove_ct_record(int row) {
    t_param_value pv;
    pv.idx = LLS_P_REMOVE_CT_REC_CMD;
    pv.len = 2;
    // The row number as the panel reports it, in two bytes.
    pv.set_number(static_cast<quint32>(row));
    emit_write(pv);
    emit get_param_value(sensor_address, LLS_P_CT_PART1);
    emit get_param_value(sensor_address, LLS_P_CT_PART2);
}

void LLSTab::on_btn_network_settings_clicked() {
    // Read as 4 bytes whatever the stored length. A speed not yet read gives 0, which the dialog
    // shows as 19200.
    const quint32 s = get_u32(stored(LLS_P_USART_SPEED).value);
    auto* dlg = new LLSNetworkDialog(this);
    dlg->init_values(s, sensor_address);
    run_dialog(dlg, [this, dlg, s] {
        pin_error_shown = false;
        int speed = 0;
        uint8_t address = 0;
        if (!dlg->get_values(speed, address)) {
            prompts().critical(this, tr("Ошибка в параметрах"), tr("Ошибка ввода сетевого адреса"));
            return;
        }
        if (prompts().question(this, tr("Сетевой адрес и скорость порта"),
                               tr("Изменить сетевой адрес и (или) скорость порта"),
                               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        // Speed and address go out as separate writes, speed first, and the speed only if it
        // differs.
        if (static_cast<quint32>(speed) != s)
            send_param_now(LLS_P_USART_SPEED, static_cast<quint32>(speed));
        // The tab follows the new address only when the write was sent. prev_address keeps replies
        // from the old address accepted.
        if (address != sensor_address && send_param_now(LLS_P_NET_ADDRESS, address)) {
            prev_address = sensor_address;
            sensor_address = address;
            emit on_host_command(this, HOST_CMD_RETITLE, address);
        }
    });
}

void LLSTab::on_btn_change_password_clicked() {
    auto* dlg = new LLSPINDialog(this);
    dlg->init_values(pin, QString());
    run_dialog(dlg, [this, dlg] {
        const QString old_pin = pin;
        QString current;
        QString new_pin;
        dlg->get_values(current, new_pin);
        // The typed current PIN becomes the tab's PIN for later writes, even when empty; an empty
        // one stops here.
        pin = current;
        if (pin.isEmpty())
            return;
        if (dlg->use_as_default()) {
            open_settings()->setValue(QString::fromLatin1(kPinKey), pin);
        }
        // An empty new PIN means no change, and one equal to the PIN the tab held before is not
        // sent.
        if (!new_pin.isEmpty() && new_pin != old_pin) {
            pin_error_shown = false;
            t_param_value pv = lls_pin_change_value(new_pin, pin);
            // Emitted directly rather than through emit_write, since lls_pin_change_value already
            // put the current PIN in pv.pin.
            emit save_param_value(sensor_address, &pv);
        }
    });
}

void LLSTab::on_btn_fw_update_clicked() {
    const QString file =
        prompts().get_open_file_name(this, tr("Открыть файл"), QString(), tr("bin files (*.bin)"));
    // A cancelled file dialog is a cancelled command.
    if (file.isEmpty())
        return;
    if (prompts().question(this, tr("Обновление прошивки"), tr("Обновить прошивку?"),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The tab's PIN goes along with the file and the address.
    emit on_fw_update(file, sensor_address, pin, true);
    // The data timeout now counts from the start of the update instead of from the last reply.
    last_data_time = now_ms();
}
