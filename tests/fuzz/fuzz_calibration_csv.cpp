// A calibration table CSV file as the LLS tab and the BLE dialog import it. Accepted rows are whole
// numbers the sensors can hold, no reading twice, within the row limit; they format to a file that reads
// back the same; and the plan to turn a sensor's table into them (removals, then additions) ends with
// exactly their rows.
#include "common/t_calibration_csv.h"
#include "fuzz_support.h"

#include <algorithm>

namespace {
QVector<t_ct_row> sorted(QVector<t_ct_row> rows) {
    std::sort(rows.begin(), rows.end(), [](const t_ct_row& a, const t_ct_row& b) {
        return a.reading != b.reading ? a.reading < b.reading : a.volume < b.volume;
    });
    return rows;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    fuzz::Input in(data, size);
    // First the table the sensor holds (up to 8 rows, any values), then the file.
    const uint8_t head = in.byte();
    const int max_rows = head & 0x80 ? t_calibration_csv::BLE_ROWS_MAX : t_calibration_csv::LLS_ROWS_MAX;
    QVector<t_ct_row> current;
    for (int i = 0; i < (head & 7); ++i)
        current.append({in.u16(), in.u16()});
    const QByteArray file = fuzz::bytes(in.rest());

    const t_calibration_csv::Parsed p = t_calibration_csv::parse(file, max_rows);
    if (!p.ok) {
        FUZZ_CHECK(!p.problem.isEmpty() && !p.message().isEmpty());
        return 0;
    }
    FUZZ_CHECK(!p.rows.isEmpty() && p.rows.size() <= max_rows);
    for (int i = 0; i < p.rows.size(); ++i) {
        FUZZ_CHECK(p.rows[i].reading <= t_calibration_csv::VALUE_MAX &&
                   p.rows[i].volume <= t_calibration_csv::VALUE_MAX);
        for (int j = 0; j < i; ++j)
            FUZZ_CHECK(p.rows[j].reading != p.rows[i].reading);
    }

    const t_calibration_csv::Parsed again =
        t_calibration_csv::parse(t_calibration_csv::format(p.rows), max_rows);
    FUZZ_CHECK(again.ok && again.rows == p.rows);

    const t_calibration_csv::Diff d = t_calibration_csv::diff(current, p.rows);
    QVector<t_ct_row> table = current;
    int last = INT32_MAX;
    for (int idx : d.remove) {
        FUZZ_CHECK(idx >= 0 && idx < table.size() && idx < last); // highest first, each still in range
        table.remove(idx);
        last = idx;
    }
    table += d.add;
    FUZZ_CHECK(sorted(table) == sorted(p.rows));
    (void)t_calibration_csv::describe(d, current);
    return 0;
}
