#pragma once
// A tank calibration table as a CSV file, the way spreadsheets keep it: "reading;volume" rows under a
// header line. Pure: bytes in, rows or a reason out; the sensor forms decide what to send.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVector>
#include <cstdint>

struct t_ct_row {
    uint16_t reading = 0; // sensor reading, units
    uint16_t volume = 0;  // litres
    bool operator==(const t_ct_row& o) const { return reading == o.reading && volume == o.volume; }
};

class t_calibration_csv {
    Q_DECLARE_TR_FUNCTIONS(t_calibration_csv)
  public:
    // 0xFFFF marks an empty record on the sensors, so the largest value a row may carry is one less.
    static constexpr int VALUE_MAX = 65534;
    static constexpr int LLS_ROWS_MAX = 16;
    static constexpr int BLE_ROWS_MAX = 28;
    // A calibration table file is a few hundred bytes; anything far larger is not one.
    static constexpr qint64 FILE_MAX = 64 * 1024;

    // Header line and one "reading;volume" line per row, UTF-8, "\r\n" line ends (what spreadsheets
    // expect on every platform).
    static QByteArray format(const QVector<t_ct_row>& rows);

    struct Parsed {
        bool ok = false;
        QVector<t_ct_row> rows; // in file order
        int line = 0;           // 1-based line of the problem; 0 = the file as a whole
        QString problem;        // translated
        // "Строка N: problem", or the problem alone for the whole file.
        QString message() const;
    };
    // ';' or ',' between the two values, an optional header line (a first line without any number), blank
    // lines ignored. Every row is checked: two whole numbers 0..VALUE_MAX, no reading twice, at most
    // max_rows rows, at least one.
    static Parsed parse(const QByteArray& data, int max_rows);

    // What turns the table `current` into `wanted`: rows of current to remove (indices into current,
    // highest first, so that each removal leaves the numbers of the ones still to come unchanged) and rows
    // of wanted to add (in wanted's order). A row present in both, reading and volume alike, stays.
    struct Diff {
        QVector<int> remove;
        QVector<t_ct_row> add;
        bool empty() const { return remove.isEmpty() && add.isEmpty(); }
    };
    static Diff diff(const QVector<t_ct_row>& current, const QVector<t_ct_row>& wanted);

    // The question shown before an import writes anything: the rows to remove and the rows to add.
    static QString describe(const Diff& d, const QVector<t_ct_row>& current);
};
