#pragma once
// What leaves the journal for people: the texts of its codes, the CSV export and the unit passport.
#include "journal/servicejournal.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace zm {
QString journal_kind_text(const QString& code);
QString journal_action_text(const QString& code);
QString journal_outcome_text(const QString& code);
// The entry's time as the technician reads it: local, to the second.
QString journal_local_time(const QDateTime& utc);

// UTF-8 with a byte-order mark (spreadsheets then read Cyrillic right), ';' between fields, a header line.
// A field that a spreadsheet would take for a formula (radio names and serials come from outside) is
// prefixed with an apostrophe.
QByteArray journal_csv(const QVector<t_journal_entry>& entries);

// The unit's passport as a printable document: identity, settings and calibration table as last read,
// and its history, newest first.
QString passport_html(const t_journal_unit& unit, const QVector<t_journal_entry>& history);
// Prints the document to a PDF file; false with the reason otherwise.
bool write_passport_pdf(const QString& path, const QString& html, QString* error);
} // namespace zm
