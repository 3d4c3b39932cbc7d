#pragma once
// A table cell that sorts by the number it shows. Text sorts "-10" before "-90" and "100" before "20";
// the technician who sorts by RSSI or by level expects the strongest or the fullest at one end. Cells
// without a number (a tag's text, an unbound address "--") sort before every number, then by text.
#include <QTableWidgetItem>

namespace zm {
class t_number_item : public QTableWidgetItem {
  public:
    t_number_item() = default;

    // The number first, then the text: a table sorted by this column moves the row once, on the text's
    // change, with the new number already in place.
    void set_number(double value, const QString& text);
    void set_number(qint64 value) { set_number(double(value), QString::number(value)); }
    // Shows text that is not a number (it sorts before the numbers).
    void set_text_only(const QString& text);

    bool operator<(const QTableWidgetItem& other) const override;

  private:
    double number = 0;
    bool has_number = false;
};

// For cells that the table made or that may be plain items: the number when the cell can keep it.
void show_number(QTableWidgetItem* item, qint64 value);
} // namespace zm
