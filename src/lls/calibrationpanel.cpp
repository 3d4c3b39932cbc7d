#include "lls/calibrationpanel.h"

#include "common/columnfit.h"
#include "common/ctfiledialogs.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/t_number_item.h"
#include "lls/ctvaluesinputdialog.h"
#include "ui_calibrationpanel.h"

#include <QDebug>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidgetItem>
#include <algorithm>

namespace {
// Each row keeps its record number (its place in the sensor's table): sorted by a column, a row's
// position on screen says nothing about which record it shows.
constexpr int kRecordRole = Qt::UserRole + 1;
} // namespace

CalibrationPanel::CalibrationPanel(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CalibrationPanel>()) {
    ui->setupUi(this);
    QTableWidget* t = ui->tw_calibration_table;
    // Both columns as wide as their headers and values at any font size, and no horizontal scroll bar
    // eating into the eight rows below.
    zm::fit_columns(t);
    // The table is what a technician works on most: room for eight points without scrolling, in rows of
    // the font in use.
    t->setMinimumHeight(t->horizontalHeader()->sizeHint().height() +
                        8 * t->verticalHeader()->defaultSectionSize() + 2 * t->frameWidth());
    // Sorted by value on a header click, not as rows arrive: a table read again shows the sensor's
    // order until the technician sorts it.
    QHeaderView* h = t->horizontalHeader();
    h->setSectionsClickable(true);
    connect(h, &QHeaderView::sectionClicked, this, [this, h](int column) {
        const Qt::SortOrder order = h->isSortIndicatorShown() && h->sortIndicatorSection() == column &&
                                            h->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        sort_by(column, order);
    });
}

void CalibrationPanel::sort_by(int column, Qt::SortOrder order) {
    QTableWidget* t = ui->tw_calibration_table;
    t->sortItems(column, order);
    t->horizontalHeader()->setSortIndicator(column, order);
    t->horizontalHeader()->setSortIndicatorShown(true);
}

CalibrationPanel::~CalibrationPanel() = default;

void CalibrationPanel::set_rows_source(RowsSource source) {
    rows_source = std::move(source);
}

void CalibrationPanel::set_buttons_enabled(bool on) {
    for (QWidget* w : {ui->btn_ct_add_record, ui->btn_ct_remove_record, ui->btn_ct_import_csv})
        w->setEnabled(on);
    if (export_switched)
        ui->btn_ct_export_csv->setEnabled(on);
}

void CalibrationPanel::set_empty_state(const QString& text) {
    ui->lbl_empty_state->setText(text);
}

void CalibrationPanel::set_full_state(const QString& text) {
    ui->lbl_full_state->setText(text);
}

void CalibrationPanel::clear_rows() {
    // Rows too, not only their texts: a table that reads back empty must not leave blank rows that could
    // be selected and "deleted".
    ui->tw_calibration_table->clearContents();
    ui->tw_calibration_table->setRowCount(0);
    ui->tw_calibration_table->horizontalHeader()->setSortIndicatorShown(false);
}

void CalibrationPanel::append_row(uint16_t reading, uint16_t volume) {
    QTableWidget* t = ui->tw_calibration_table;
    const int row = t->rowCount();
    t->setRowCount(row + 1);
    auto* reading_cell = new zm::t_number_item();
    reading_cell->set_number(reading);
    reading_cell->setData(kRecordRole, row);
    auto* volume_cell = new zm::t_number_item();
    volume_cell->set_number(volume);
    t->setItem(row, 0, reading_cell);
    t->setItem(row, 1, volume_cell);
}

int CalibrationPanel::record_of_row(int row) const {
    const QTableWidgetItem* cell = ui->tw_calibration_table->item(row, 0);
    if (!cell)
        return -1;
    bool ok = false;
    const int record = cell->data(kRecordRole).toInt(&ok);
    return ok ? record : row; // a row put in by hand (tests) is its own record
}

int CalibrationPanel::row_count() const {
    return ui->tw_calibration_table->rowCount();
}

QTableWidget* CalibrationPanel::table() const {
    return ui->tw_calibration_table;
}

QVector<t_ct_row> CalibrationPanel::shown_rows() const {
    // In record order, however the table is sorted on screen.
    QVector<std::pair<int, t_ct_row>> numbered;
    const QTableWidget* t = ui->tw_calibration_table;
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem* reading = t->item(r, 0);
        const QTableWidgetItem* volume = t->item(r, 1);
        if (reading && volume)
            numbered.append({record_of_row(r),
                             {static_cast<uint16_t>(reading->text().toUInt()),
                              static_cast<uint16_t>(volume->text().toUInt())}});
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<t_ct_row> rows;
    for (const auto& n : numbered)
        rows.append(n.second);
    return rows;
}

bool CalibrationPanel::current_rows(QVector<int>* numbers, QVector<t_ct_row>* rows) const {
    if (rows_source)
        return rows_source(numbers, rows);
    *rows = shown_rows();
    numbers->clear();
    for (int i = 0; i < rows->size(); ++i)
        numbers->append(i);
    return true;
}

void CalibrationPanel::on_btn_ct_add_record_clicked() {
    auto* dlg = new CTValuesInputDialog(this);
    // A dialog says it was accepted through finished() or through the result of running it, and a real
    // one through both: the point is taken once, from whichever comes first.
    auto taken = std::make_shared<bool>(false);
    auto take = [this, dlg, taken] {
        if (*taken)
            return;
        *taken = true;
        int value = 0;
        int volume = 0;
        if (dlg->get_values(value, volume))
            emit add_requested(value, volume);
    };
    connect(dlg, &QDialog::finished, this, [dlg, take](int result) {
        if (result == QDialog::Accepted)
            take();
        dlg->deleteLater();
    });
    // Closing the form inside the dialog's loop deletes the panel, and the dialog with it.
    const QPointer<CTValuesInputDialog> guard(dlg);
    const int result = zm::prompts().exec_dialog(dlg);
    if (!guard)
        return;
    if (result == QDialog::Accepted)
        take();
    if (!guard->isVisible())
        guard->deleteLater();
}

void CalibrationPanel::on_btn_ct_remove_record_clicked() {
    const QModelIndexList selected = ui->tw_calibration_table->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = record_of_row(selected.first().row());
    if (row < 0)
        return;
    // The point the technician is asked about, by record number and values: a table read again while the
    // question is open may hold another point under that number.
    const QVector<t_ct_row> before = shown_rows();
    const QPointer<CalibrationPanel> self(this);
    const auto answer = zm::prompts().question(this, tr("Удаление записи калибровочной таблицы"),
                                               tr("Удалить запись №%1 в калибровочной таблице?").arg(row + 1),
                                               QMessageBox::Yes | QMessageBox::No);
    if (!self || answer != QMessageBox::Yes)
        return;
    const QVector<t_ct_row> after = shown_rows();
    if (row >= before.size() || row >= after.size() || !(after.at(row) == before.at(row))) {
        qCDebug(lcLls) << "CT remove: the table changed while asking; nothing sent";
        emit remove_dropped(row);
        return;
    }
    emit remove_requested(row);
}

void CalibrationPanel::on_btn_ct_export_csv_clicked() {
    QVector<int> numbers;
    QVector<t_ct_row> rows;
    if (!current_rows(&numbers, &rows))
        return;
    const QPointer<CalibrationPanel> self(this);
    const QString file = zm::t_ct_file_dialogs::export_rows(this, rows);
    if (self && !file.isEmpty())
        emit exported(file);
}

void CalibrationPanel::on_btn_ct_import_csv_clicked() {
    QVector<int> numbers;
    QVector<t_ct_row> current;
    if (!current_rows(&numbers, &current))
        return;
    const QPointer<CalibrationPanel> self(this);
    t_calibration_csv::Diff d;
    if (!zm::t_ct_file_dialogs::plan_import(this, import_rows_max, current, &d) || !self)
        return;
    // The question's event loop keeps the form polling: the sensor may have been lost, or its table read
    // again, in the meantime. Record numbers are only good for the table they were taken from.
    QVector<int> numbers_now;
    QVector<t_ct_row> current_now;
    if (!current_rows(&numbers_now, &current_now) || numbers_now != numbers || !(current_now == current)) {
        zm::t_ct_file_dialogs::table_changed(this);
        return;
    }
    QVector<int> remove;
    for (int i : d.remove)
        remove.append(numbers.at(i));
    emit import_planned(remove, d.add);
}
