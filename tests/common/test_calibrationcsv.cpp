/*
 * Checks `t_calibration_csv` in three jobs: it writes a sensor table as "reading;volume" lines, it
 * reads such files back from users, and it works out how to turn the sensor's current records into
 * a wanted table. Writing adds a header and CRLF line endings. Reading accepts either separator, a
 * byte order mark, quotes, spaces, blank lines and an optional header. It refuses the whole file
 * at the first bad line with a numbered message in Russian, and honours a row limit given by the
 * caller. `diff` yields 0-based record indices to remove and rows to add, and `describe` turns
 * that into a confirmation question for the user.
 */
#include "common/t_calibration_csv.h"
#include "support/test_registry.h"

#include <QTest>

using Rows = QVector<t_ct_row>;
// Declaring `t_ct_row` as a metatype lets vectors of rows serve as QTest data columns.
Q_DECLARE_METATYPE(t_ct_row)

namespace {
// Rows are rendered as "reading;volume" joined by spaces, keeping their order, so a failed
// comparison prints readable tables.
QString show(const Rows& rows) {
    QStringList s;
    for (const t_ct_row& r : rows)
        s << QStringLiteral("%1;%2").arg(r.reading).arg(r.volume);
    return s.join(' ');
}

// The readings 0, 100, 200 and so on are all distinct, so any length up to the row limit parses.
// The volumes step by 7.
Rows ramp(int n) {
    Rows r;
    for (int i = 0; i < n; ++i)
        r.append({uint16_t(i * 100), uint16_t(i * 7)});
    return r;
}

// Lines end in LF and have no header. The caller chooses the separator.
QByteArray lines(const Rows& rows, const char* sep = ";") {
    QByteArray out;
    for (const t_ct_row& r : rows)
        out += QByteArray::number(r.reading) + sep + QByteArray::number(r.volume) + "\n";
    return out;
}
} // namespace

class CalibrationCsvTest : public QObject {
    Q_OBJECT
  private slots:
    void format_is_what_spreadsheets_read() {
        // Output begins with a header, and 65534 is the largest value written.
        QCOMPARE(t_calibration_csv::format({{0, 0}, {1024, 60}, {65534, 65534}}),
                 QByteArray("reading;volume\r\n0;0\r\n1024;60\r\n65534;65534\r\n"));
        // What was written reads back as it was, the largest LLS and BLE tables included.
        for (int n : {1, t_calibration_csv::LLS_ROWS_MAX, t_calibration_csv::BLE_ROWS_MAX}) {
            // The row limit equals the row count, so a table that exactly fills the sensor must be
            // accepted.
            const auto p = t_calibration_csv::parse(t_calibration_csv::format(ramp(n)), n);
            QVERIFY2(p.ok, qPrintable(p.message()));
            QCOMPARE(show(p.rows), show(ramp(n)));
        }
    }

    void accepted_files_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("rows");
        QTest::newRow("comma, no header") << QByteArray("10,100\n20,200\n") << "10;100 20;200";
        // The byte order mark is stripped before the header is recognised.
        QTest::newRow("byte order mark and CRLF")
            << QByteArray("\xEF\xBB\xBFreading;volume\r\n10;100\r\n") << "10;100";
        // Titles that contain commas are still taken for a header. The file is split on ';', and
        // its last line needs no newline.
        QTest::newRow("column titles with commas as header")
            << QByteArray("Показания ДУТа, ед;Объем, л\n5;6") << "5;6";
        // Spaces and quotes are trimmed from values, a trailing separator adds no third value, and
        // blank lines are skipped.
        QTest::newRow("blank lines, spaces, quotes, closing separator")
            << QByteArray("\n  \"10\" ; 100 ;\n\n20;\"200\"\n\n") << "10;100 20;200";
        // The rows are not sorted: file order is kept.
        QTest::newRow("file order kept") << QByteArray("30;3\n10;1\n") << "30;3 10;1";
    }
    void accepted_files() {
        QFETCH(QByteArray, file);
        QFETCH(QString, rows);
        const auto p = t_calibration_csv::parse(file, t_calibration_csv::LLS_ROWS_MAX);
        QVERIFY2(p.ok, qPrintable(p.message()));
        QCOMPARE(show(p.rows), rows);
    }

    // A bad file is refused as a whole, with the line and the problem named.
    void refused_files_data() {
        // Line numbers in the messages count every line of the file, headers and blank lines
        // included, starting at 1.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << QByteArray("reading;volume\n10;100\nabc;5\n") << 16
                                      << "Строка 3: показания \"abc\" не целое число от 0 до 65534";
        // With a ';' present, "1,5" stays one field and fails as a non-integer volume instead of
        // being split on the comma.
        QTest::newRow("decimal volume")
            << QByteArray("10;1,5\n") << 16 << "Строка 1: объем \"1,5\" не целое число от 0 до 65534";
        QTest::newRow("negative") << QByteArray("-1;5\n") << 16
                                  << "Строка 1: показания \"-1\" не целое число от 0 до 65534";
        // 65535 marks an empty record on the sensor: it cannot be a reading.
        QTest::newRow("65535") << QByteArray("10;1\n65535;5\n") << 16
                               << "Строка 2: показания \"65535\" не целое число от 0 до 65534";
        QTest::newRow("volume too large")
            << QByteArray("10;70000\n") << 16 << "Строка 1: объем \"70000\" не целое число от 0 до 65534";
        QTest::newRow("reading twice")
            << QByteArray("h;v\n10;1\n\n20;2\n10;3\n") << 16 << "Строка 5: показания 10 уже есть в строке 2";
        QTest::newRow("three values") << QByteArray("10;1;2\n") << 16
                                      << "Строка 1: ожидаются два значения (показания и объем) через "
                                         "\";\" или \",\"";
        QTest::newRow("one value") << QByteArray("10;1\n20\n") << 16
                                   << "Строка 2: ожидаются два значения (показания и объем) через "
                                      "\";\" или \",\"";
        // Only the first line may be a header. A second one is read as data and fails as a number.
        QTest::newRow("a second header") << QByteArray("reading;volume\nreading;volume\n") << 16
                                         << "Строка 2: показания \"reading\" не целое число от 0 до 65534";
        // The message names the first line past the limit, here the 17th data line.
        QTest::newRow("17 rows for a sensor of 16")
            << lines(ramp(17)) << 16 << "Строка 17: в таблице не может быть больше 16 строк";
        QTest::newRow("29 rows for a sensor of 28")
            << QByteArray("reading;volume\n") + lines(ramp(29), ",") << 28
            << "Строка 30: в таблице не может быть больше 28 строк";
        QTest::newRow("header only") << QByteArray("reading;volume\r\n") << 16
                                     << "В файле нет строк калибровочной таблицы";
        QTest::newRow("empty") << QByteArray() << 16 << "В файле нет строк калибровочной таблицы";
        // An oversized file is refused by its length, before any line is read.
        QTest::newRow("far too large") << QByteArray(t_calibration_csv::FILE_MAX + 1, '1') << 16
                                       << "Файл слишком большой для калибровочной таблицы";
    }
    void refused_files() {
        QFETCH(QByteArray, file);
        QFETCH(int, max);
        QFETCH(QString, message);
        const auto p = t_calibration_csv::parse(file, max);
        // A refused file yields no rows at all, not the ones read before the error.
        QVERIFY(!p.ok);
        QCOMPARE(p.message(), message);
        QVERIFY(p.rows.isEmpty());
    }

    // `remove` holds 0-based indices into the current records. `add` holds the wanted rows that
    // are missing from the current table, in wanted order.
    void diff_data() {
        QTest::addColumn<Rows>("current");
        QTest::addColumn<Rows>("wanted");
        QTest::addColumn<QVector<int>>("remove");
        QTest::addColumn<QString>("add");
        QTest::newRow("same rows, other order")
            << Rows{{10, 1}, {20, 2}} << Rows{{20, 2}, {10, 1}} << QVector<int>{} << "";
        // A changed volume means removing the old record and adding the new row, since the
        // sensor's records are not edited in place.
        QTest::newRow("one volume changed") << Rows{{10, 1}, {20, 2}, {30, 3}}
                                            << Rows{{10, 1}, {20, 5}, {30, 3}} << QVector<int>{1} << "20;5";
        // Removals from the highest record down: each leaves the numbers of those still to go as they were.
        QTest::newRow("all replaced") << Rows{{10, 1}, {20, 2}, {30, 3}} << Rows{{40, 4}, {50, 5}}
                                      << QVector<int>{2, 1, 0} << "40;4 50;5";
        // An empty current table needs no removals, only additions.
        QTest::newRow("onto an empty table") << Rows{} << Rows{{1, 1}} << QVector<int>{} << "1;1";
        // One of the two identical records is dropped, index 1, so the table keeps a single copy
        // and nothing is added.
        QTest::newRow("a row the sensor holds twice")
            << Rows{{10, 1}, {10, 1}, {20, 2}} << Rows{{10, 1}, {20, 2}} << QVector<int>{1} << "";
    }
    void diff() {
        QFETCH(Rows, current);
        QFETCH(Rows, wanted);
        QFETCH(QVector<int>, remove);
        QFETCH(QString, add);
        const auto d = t_calibration_csv::diff(current, wanted);
        QCOMPARE(d.remove, remove);
        QCOMPARE(show(d.add), add);
    }

    // `describe` numbers records from 1, so index 1 shows as №2. It lists removals in ascending
    // order even though `diff` removes from the top down, then asks whether to write the table.
    void describe_names_rows_to_remove_and_add() {
        const Rows current{{10, 1}, {20, 2}, {30, 3}};
        const auto d = t_calibration_csv::diff(current, {{10, 1}, {25, 9}});
        QCOMPARE(t_calibration_csv::describe(d, current),
                 QString("Будут удалены записи: №2 (20;2), №3 (30;3)\n"
                         "Будут добавлены записи: 25;9\n"
                         "Записать калибровочную таблицу в датчик?"));
    }
};

ZM_TEST(CalibrationCsvTest)
#include "test_calibrationcsv.moc"
