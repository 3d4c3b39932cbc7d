#pragma once
// The technician's side of a calibration table file, the same for every sensor form: choosing the file,
// reading and checking it, and confirming the change. The forms only say how they send it.
#include "common/t_calibration_csv.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

class QWidget;

namespace zm {
class t_ct_file_dialogs {
    Q_DECLARE_TR_FUNCTIONS(t_ct_file_dialogs)
  public:
    // Asks where to save `rows` and writes them; the file name written, or empty (cancelled or failed,
    // the failure shown).
    static QString export_rows(QWidget* parent, const QVector<t_ct_row>& rows);
    // Asks for a file, reads and checks it (at most max_rows rows), shows what it would change in `current`
    // and asks to go on. True with the change in *plan only when the technician confirmed it; every refusal
    // has been shown.
    static bool plan_import(QWidget* parent, int max_rows, const QVector<t_ct_row>& current,
                            t_calibration_csv::Diff* plan);
    // Shown when the sensor's table changed while the question was open.
    static void table_changed(QWidget* parent);
};
} // namespace zm
