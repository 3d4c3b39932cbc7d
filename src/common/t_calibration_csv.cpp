/*
 * Turns calibration rows into CSV bytes and back, and works out which rows to remove and which to
 * add to change one table into another. parse splits each non-blank line with split_fields and
 * skips a first line that holds no number. It checks every other line in turn and stops at the
 * first bad one, returning that line's number and an empty row list. diff pairs equal rows of the
 * two tables one to one. describe turns that result into the confirmation text, reading removed
 * rows back out of the same current table the indices point into.
 */
#include "common/t_calibration_csv.h"

#include <QStringList>
#include <algorithm>

namespace {
const char kHeader[] = "reading;volume";

QString unquote(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2).trimmed();
    return s;
}

QStringList split_fields(const QString& line) {
    // One separator per line: ';' when the line has any, else ','. So "10;1,5" gives "10" and
    // "1,5", and value_of then rejects the second.
    const QChar sep = line.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QStringList f = line.split(sep);
    for (QString& s : f)
        s = unquote(s);
    // Spreadsheets like to close a row with a separator: trailing empty cells are not values.
    while (!f.isEmpty() && f.last().isEmpty())
        f.removeLast();
    return f;
}

// A whole number 0..VALUE_MAX; -1 otherwise.
int value_of(const QString& s) {
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, 10);
    // Parsing into qlonglong before the range check makes "70000" give -1 instead of wrapping when
    // narrowed to int or uint16_t; "-5" parses but fails the range.
    return ok && v >= 0 && v <= t_calibration_csv::VALUE_MAX ? int(v) : -1;
}

// Any whole number of any size or sign counts; parse uses this only to tell a header line from a
// data line.
bool has_number(const QStringList& fields) {
    for (const QString& s : fields) {
        bool ok = false;
        s.toLongLong(&ok, 10);
        if (ok)
            return true;
    }
    return false;
}

QString row_text(const t_ct_row& r) {
    return QStringLiteral("%1;%2").arg(r.reading).arg(r.volume);
}
} // namespace

// Rows are written as given, without checks; an empty vector gives the header line alone, which
// parse would reject as having no rows.
QByteArray t_calibration_csv::format(const QVector<t_ct_row>& rows) {
    QByteArray out(kHeader);
    out += "\r\n";
    for (const t_ct_row& r : rows)
        out += row_text(r).toUtf8() + "\r\n";
    return out;
}

QString t_calibration_csv::Parsed::message() const {
    return line > 0 ? tr("Строка %1: %2").arg(line).arg(problem) : problem;
}

t_calibration_csv::Parsed t_calibration_csv::parse(const QByteArray& data, int max_rows) {
    Parsed p;
    // Clears the rows so that a failed parse never carries a partial table, and returns p by value
    // so each failure can be a one-line return.
    const auto fail = [&p](int line, const QString& problem) {
        p.ok = false;
        p.line = line;
        p.problem = problem;
        p.rows.clear();
        return p;
    };
    // Checked before decoding, so an oversized input is never turned into a QString.
    if (data.size() > FILE_MAX)
        return fail(0, tr("Файл слишком большой для калибровочной таблицы"));
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF))) // byte order mark written by some spreadsheets
        text.remove(0, 1);
    // Splitting on '\n' alone still handles "\r\n" files, because trimmed() below drops the '\r';
    // line numbers then count physical lines.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVector<int> line_of; // line of each row, for "appears twice" messages
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        const QString l = lines[i].trimmed();
        if (l.isEmpty())
            continue;
        const QStringList f = split_fields(l);
        // Only the first non-blank line can be a header, and only when none of its fields is a
        // number. "reading;volume" is skipped, while "Показания;10" is checked as data and fails
        // on its first value.
        const bool header = first && !has_number(f);
        first = false;
        if (header)
            continue;
        // Counted after trailing empty cells are dropped: "10;20;" passes with two fields, while
        // "10;;20" has three and fails.
        if (f.size() != 2)
            return fail(line, tr("ожидаются два значения (показания и объем) через \";\" или \",\""));
        const int reading = value_of(f[0]);
        if (reading < 0)
            return fail(line, tr("показания \"%1\" не целое число от 0 до %2").arg(f[0]).arg(VALUE_MAX));
        const int volume = value_of(f[1]);
        if (volume < 0)
            return fail(line, tr("объем \"%1\" не целое число от 0 до %2").arg(f[1]).arg(VALUE_MAX));
        // Only readings must be unique; volumes may repeat. line_of[k] holds the file line of
        // rows[k], since blank and header lines make the two numberings differ.
        for (int k = 0; k < p.rows.size(); ++k)
            if (p.rows[k].reading == reading)
                return fail(line, tr("показания %1 уже есть в строке %2").arg(reading).arg(line_of[k]));
        // Checked after the duplicate test: with max_rows 16, a 17th row that repeats a reading is
        // reported as a duplicate, and any other 17th row as one too many.
        if (p.rows.size() >= max_rows)
            return fail(line, tr("в таблице не может быть больше %1 строк").arg(max_rows));
        p.rows.append({uint16_t(reading), uint16_t(volume)});
        line_of.append(line);
    }
    if (p.rows.isEmpty())
        return fail(0, tr("В файле нет строк калибровочной таблицы"));
    p.ok = true;
    return p;
}

t_calibration_csv::Diff t_calibration_csv::diff(const QVector<t_ct_row>& current,
                                                const QVector<t_ct_row>& wanted) {
    Diff d;
    // kept[k] marks a wanted row already paired, so duplicates pair one to one: current [A, A]
    // against wanted [A] keeps current[0] and removes index 1.
    QVector<bool> kept(wanted.size(), false);
    for (int i = 0; i < current.size(); ++i) {
        int match = -1;
        for (int k = 0; k < wanted.size() && match < 0; ++k)
            if (!kept[k] && wanted[k] == current[i])
                match = k;
        if (match >= 0)
            kept[match] = true;
        else
            d.remove.append(i);
    }
    // Indices were collected in ascending order; reversing puts the highest first.
    std::reverse(d.remove.begin(), d.remove.end());
    for (int k = 0; k < wanted.size(); ++k)
        if (!kept[k])
            d.add.append(wanted[k]);
    return d;
}

QString t_calibration_csv::describe(const Diff& d, const QVector<t_ct_row>& current) {
    QStringList out;
    if (!d.remove.isEmpty()) {
        // Copied because d is const, and sorted ascending for display; shown numbers are 1-based,
        // and an index outside current shows as "0;0" through value().
        QVector<int> rows = d.remove;
        std::sort(rows.begin(), rows.end());
        QStringList items;
        for (int i : rows)
            items << tr("№%1 (%2)").arg(i + 1).arg(row_text(current.value(i)));
        out << tr("Будут удалены записи: %1").arg(items.join(QStringLiteral(", ")));
    }
    if (!d.add.isEmpty()) {
        QStringList items;
        for (const t_ct_row& r : d.add)
            items << row_text(r);
        out << tr("Будут добавлены записи: %1").arg(items.join(QStringLiteral(", ")));
    }
    // The question is added even when the diff is empty.
    out << tr("Записать калибровочную таблицу в датчик?");
    return out.join(QLatin1Char('\n'));
}
