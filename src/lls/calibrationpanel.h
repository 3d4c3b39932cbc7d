#pragma once
// A sensor's calibration table as the technician works on it: the table, the calibration state, and the
// add, remove and CSV buttons with their prompts. The LLS sensor tab and the BLE parameter dialog each
// hold one. It never sends anything: it says what the technician asked for, and its form turns that into
// its own commands.
#include "common/t_calibration_csv.h"

#include <QString>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class CalibrationPanel;
}
class QTableWidget;

class CalibrationPanel : public QWidget {
    Q_OBJECT
  public:
    // The sensor's table as the form knows it: its filled records with their record numbers. False while
    // the form does not know the table.
    using RowsSource = std::function<bool(QVector<int>* numbers, QVector<t_ct_row>* rows)>;

    explicit CalibrationPanel(QWidget* parent = nullptr);
    ~CalibrationPanel() override;

    // The most rows a file may bring for this kind of sensor.
    void set_import_rows_max(int rows) { import_rows_max = rows; }
    // Where export and import take the sensor's table from; by default the rows shown, numbered from 0.
    void set_rows_source(RowsSource source);
    // Whether set_buttons_enabled also switches the export (some forms let the shown table be saved at
    // any time).
    void set_export_switched(bool on) { export_switched = on; }

    void set_buttons_enabled(bool on);
    // The calibration state, in the words of the form's sensor.
    void set_empty_state(const QString& text);
    void set_full_state(const QString& text);

    // Filling the table: clear, then one append per filled record, in record order.
    void clear_rows();
    void append_row(uint16_t reading, uint16_t volume);
    int row_count() const;
    // The rows shown, in order.
    // The rows shown, in record order whatever the sorting on screen.
    QVector<t_ct_row> shown_rows() const;
    // The record number a row on screen shows (-1 for no row).
    int record_of_row(int row) const;
    // Sorts the rows on screen by a column's values; the records keep their numbers.
    void sort_by(int column, Qt::SortOrder order);
    QTableWidget* table() const;

  signals:
    // A point the technician entered.
    void add_requested(int value, int volume);
    // The record the technician confirmed removing (its number in the sensor's table, whatever row it
    // showed in); sent only if it still held the same point once the question was answered.
    void remove_requested(int row);
    // The table changed while the removal question was open: nothing was asked for.
    void remove_dropped(int row);
    // A confirmed file import, against the table it was planned on: the record numbers to remove (highest
    // first) and the points to add, in file order.
    void import_planned(const QVector<int>& remove, const QVector<t_ct_row>& add);
    // The table was written to this file.
    void exported(const QString& file);

  public slots:
    void on_btn_ct_add_record_clicked();
    void on_btn_ct_remove_record_clicked();
    void on_btn_ct_export_csv_clicked();
    void on_btn_ct_import_csv_clicked();

  private:
    bool current_rows(QVector<int>* numbers, QVector<t_ct_row>* rows) const;

    std::unique_ptr<Ui::CalibrationPanel> ui;
    RowsSource rows_source;
    int import_rows_max = t_calibration_csv::LLS_ROWS_MAX;
    bool export_switched = true;
};
