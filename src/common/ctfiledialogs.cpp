/*
 * Implements the calibration table file dialogs shared by the sensor forms. Export asks for a file
 * name, writes the rows as CSV and shows any write error in a box. Import reads the chosen file up
 * to FILE_MAX bytes, parses at most max_rows rows, compares them with the sensor's current table
 * and asks the technician to confirm. A cancel returns quietly; every other refusal is shown
 * before false is returned. All boxes go through prompts(), so tests can answer them.
 */
#include "common/ctfiledialogs.h"

#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/userfiles.h"

#include <QDebug>
#include <QFileInfo>

namespace zm {
QString t_ct_file_dialogs::export_rows(QWidget* parent, const QVector<t_ct_row>& rows) {
    const QString file = ask_save_file_name(parent, tr("Экспорт калибровочной таблицы"),
                                            tr("Файлы CSV (*.csv)"), QStringLiteral("csv"));
    if (file.isEmpty())
        return {};
    QString error;
    // The error text filled in by write_user_file is shown as it is; an empty file name is
    // returned so the caller knows nothing was written.
    if (!write_user_file(file, t_calibration_csv::format(rows), &error)) {
        prompts().critical(parent, tr("Экспорт CSV"), error);
        return {};
    }
    qCDebug(lcApp).noquote() << "CT exported, rows: " + QString::number(rows.size());
    return file;
}

bool t_ct_file_dialogs::plan_import(QWidget* parent, int max_rows, const QVector<t_ct_row>& current,
                                    t_calibration_csv::Diff* plan) {
    const QString file = prompts().get_open_file_name(parent, tr("Импорт калибровочной таблицы"), QString(),
                                                      tr("Файлы CSV (*.csv);;Все файлы (*)"));
    if (file.isEmpty())
        return false;
    QByteArray data;
    QString error;
    // The size cap applies before parsing, so an oversized file is refused without being read
    // whole.
    if (!read_user_file(file, t_calibration_csv::FILE_MAX, &data, &error)) {
        prompts().critical(parent, tr("Импорт CSV"), error);
        return false;
    }
    const t_calibration_csv::Parsed parsed = t_calibration_csv::parse(data, max_rows);
    if (!parsed.ok) {
        qCDebug(lcApp).noquote() << "CT import refused: " + parsed.message();
        // The box names the file and states that nothing reached the sensor, followed by the
        // parser's reason.
        prompts().critical(parent, tr("Импорт CSV"),
                           tr("Файл %1 не принят, в датчик ничего не записано.\n%2")
                               .arg(QFileInfo(file).fileName(), parsed.message()));
        return false;
    }
    *plan = t_calibration_csv::diff(current, parsed.rows);
    if (plan->empty()) {
        prompts().information(parent, tr("Импорт CSV"), tr("Таблица в файле совпадает с таблицей датчика"));
        return false;
    }
    // Only Yes counts as confirmation; No or closing the box returns false.
    return prompts().question(parent, tr("Импорт CSV"), t_calibration_csv::describe(*plan, current),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void t_ct_file_dialogs::table_changed(QWidget* parent) {
    prompts().critical(parent, tr("Импорт CSV"),
                       tr("Калибровочная таблица датчика изменилась, в датчик ничего не записано"));
}
} // namespace zm
