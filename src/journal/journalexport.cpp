/*
 * Turns journal codes into display texts and renders entries in two forms. journal_csv builds a
 * spreadsheet file with one line per entry, in a fixed column order that matches its header line.
 * passport_html builds an HTML document for one unit, which write_passport_pdf prints to an A4 PDF
 * through QTextDocument. The text lookups return unknown codes unchanged, so an entry with a code
 * missing from the lists still exports.
 */
#include "journal/journalexport.h"

#include "journal/journaltext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>

namespace {
// Two steps, in this order. A leading '=', '+', '-', '@', tab or CR gets an apostrophe in front;
// then a field holding ';', '"', a line feed or a CR is wrapped in quotes, with inner quotes
// doubled. "-5" becomes '-5, and a"b;c becomes "a""b;c". Because the apostrophe is added first, it
// ends up inside any quotes.
QString csv_field(QString s) {
    if (!s.isEmpty() && QStringLiteral("=+-@\t\r").contains(s.front()))
        s.prepend(QLatin1Char('\''));
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
        s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

// Escapes for HTML first and then turns line feeds into <br>, so a multi-line detail such as a
// journalled table keeps its lines; the other order would escape the tags.
QString cell(const QString& s) {
    return QStringLiteral("<td>") + s.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) +
           QStringLiteral("</td>");
}
} // namespace

namespace zm {
QString journal_kind_text(const QString& code) {
    using namespace journal_kind;
    if (code == QLatin1String(LLS))
        return JournalText::tr("ДУТ LLS");
    if (code == QLatin1String(BLE))
        return JournalText::tr("BLE-устройство");
    if (code == QLatin1String(BLE_BASE))
        return JournalText::tr("Базовая станция BLE");
    if (code == QLatin1String(FLOW_METER))
        return JournalText::tr("Расходомер");
    if (code == QLatin1String(ADAPTER))
        return JournalText::tr("Адаптер");
    return code;
}

QString journal_action_text(const QString& code) {
    using namespace journal_action;
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools under the JournalText
    // context; they are translated at lookup time through JournalText::tr.
    static const struct {
        const char* code;
        const char* text;
    } names[] = {
        {PARAM_WRITE, QT_TRANSLATE_NOOP("JournalText", "Запись параметра")},
        {CALIBRATE_EMPTY, QT_TRANSLATE_NOOP("JournalText", "Калибровка пустого")},
        {CALIBRATE_FULL, QT_TRANSLATE_NOOP("JournalText", "Калибровка полного")},
        {CALIBRATE_AUTO, QT_TRANSLATE_NOOP("JournalText", "Автокалибровка")},
        {CT_ADD, QT_TRANSLATE_NOOP("JournalText", "Запись калибровочной таблицы добавлена")},
        {CT_REMOVE, QT_TRANSLATE_NOOP("JournalText", "Запись калибровочной таблицы удалена")},
        {CT_TABLE, QT_TRANSLATE_NOOP("JournalText", "Калибровочная таблица")},
        {NET_MOVE, QT_TRANSLATE_NOOP("JournalText", "Смена сетевого адреса или скорости")},
        {PIN_CHANGE, QT_TRANSLATE_NOOP("JournalText", "Смена ПИН-кода")},
        {PASSWORD_CHANGE, QT_TRANSLATE_NOOP("JournalText", "Смена пароля")},
        {FW_UPDATE, QT_TRANSLATE_NOOP("JournalText", "Обновление прошивки")},
        {BIND, QT_TRANSLATE_NOOP("JournalText", "Привязка")},
        {UNBIND, QT_TRANSLATE_NOOP("JournalText", "Отвязка")},
        {SETTINGS_SAVE, QT_TRANSLATE_NOOP("JournalText", "Сохранение настроек")},
        {COMMAND, QT_TRANSLATE_NOOP("JournalText", "Команда")},
    };
    // Linear search over the table; a code not found comes back as it is.
    for (const auto& n : names)
        if (code == QLatin1String(n.code))
            return JournalText::tr(n.text);
    return code;
}

QString journal_outcome_text(const QString& code) {
    using namespace journal_outcome;
    if (code == QLatin1String(OK))
        return JournalText::tr("выполнено");
    if (code == QLatin1String(REFUSED))
        return JournalText::tr("отклонено устройством");
    if (code == QLatin1String(FAILED))
        return JournalText::tr("не выполнено");
    return code;
}

// Converted with the local time zone of the machine doing the export, so the same entry may show a
// different hour elsewhere.
QString journal_local_time(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The header has 14 columns and each entry 14 fields, in the same order. A column added to one
// list must go into the other at the same position. Kind, action and outcome are written as
// translated texts, not codes.
QByteArray journal_csv(const QVector<t_journal_entry>& entries) {
    QStringList lines;
    lines << QStringList{JournalText::tr("Время"),         JournalText::tr("Техник"),
                         JournalText::tr("Рабочее место"), JournalText::tr("Устройство"),
                         JournalText::tr("Идентификатор"), JournalText::tr("Адрес"),
                         JournalText::tr("Сведения"),      JournalText::tr("Действие"),
                         JournalText::tr("Параметр"),      JournalText::tr("Было"),
                         JournalText::tr("Стало"),         JournalText::tr("Результат"),
                         JournalText::tr("Подробности"),   JournalText::tr("Код записи")}
                 .join(QLatin1Char(';'));
    for (const t_journal_entry& e : entries) {
        const QStringList fields = {journal_local_time(e.time_utc),
                                    e.technician,
                                    e.desk,
                                    journal_kind_text(e.device_kind),
                                    e.device_id,
                                    e.device_address,
                                    e.device_info,
                                    journal_action_text(e.action),
                                    e.subject,
                                    e.old_value,
                                    e.new_value,
                                    journal_outcome_text(e.outcome),
                                    e.detail,
                                    e.uid};
        QStringList out;
        for (const QString& f : fields)
            out << csv_field(f);
        lines << out.join(QLatin1Char(';'));
    }
    // Every line, the last one included, ends in CR LF. The mark is prepended to the bytes that
    // are already encoded.
    return QByteArray("\xEF\xBB\xBF") +
           (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// History is written in the order given and is not sorted here. A section with no data shows a
// short paragraph instead of an empty table.
QString passport_html(const t_journal_unit& unit, const QVector<t_journal_entry>& history) {
    QString h;
    h += QStringLiteral("<html><body><h2>%1</h2>").arg(JournalText::tr("Паспорт устройства").toHtmlEscaped());
    h += QStringLiteral("<table cellspacing=0 cellpadding=2>");
    const auto row = [&h](const QString& k, const QString& v) {
        h += QStringLiteral("<tr><td><b>") + k.toHtmlEscaped() + QStringLiteral("</b></td>") + cell(v) +
             QStringLiteral("</tr>");
    };
    row(JournalText::tr("Устройство"), journal_kind_text(unit.device_kind));
    row(JournalText::tr("Идентификатор"), unit.unit_key);
    if (!unit.device_info.isEmpty())
        row(JournalText::tr("Сведения"), unit.device_info);
    row(JournalText::tr("Настройки прочитаны"),
        unit.updated_utc.isValid() ? journal_local_time(unit.updated_utc) : JournalText::tr("не прочитаны"));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h3>%1</h3>").arg(JournalText::tr("Настройки").toHtmlEscaped());
    if (unit.settings.isEmpty()) {
        h += QStringLiteral("<p>%1</p>").arg(JournalText::tr("нет данных").toHtmlEscaped());
    } else {
        h += QStringLiteral("<table border=1 cellspacing=0 cellpadding=2>");
        // Each line is split at the first " = ": "Speed = 9600" gives the cells "Speed" and
        // "9600". A line without it fills the first cell and leaves the second empty, and empty
        // lines are skipped.
        for (const QString& line : unit.settings.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int eq = line.indexOf(QLatin1String(" = "));
            h += QStringLiteral("<tr>") + cell(eq < 0 ? line : line.left(eq)) +
                 cell(eq < 0 ? QString() : line.mid(eq + 3)) + QStringLiteral("</tr>");
        }
        h += QStringLiteral("</table>");
    }

    h += QStringLiteral("<h3>%1</h3>").arg(JournalText::tr("Калибровочная таблица").toHtmlEscaped());
    const QStringList ct = unit.ctable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (ct.isEmpty()) {
        h += QStringLiteral("<p>%1</p>").arg(JournalText::tr("нет данных").toHtmlEscaped());
    } else {
        h += QStringLiteral(
                 "<table border=1 cellspacing=0 cellpadding=2><tr><th>№</th><th>%1</th><th>%2</th></tr>")
                 .arg(JournalText::tr("Значение").toHtmlEscaped(),
                      JournalText::tr("Объём, л").toHtmlEscaped());
        int n = 1;
        // Table lines are split at ';' and numbered from 1. A missing volume gives an empty cell,
        // and any parts after the second are dropped.
        for (const QString& line : ct) {
            const QStringList p = line.split(QLatin1Char(';'));
            h += QStringLiteral("<tr>") + cell(QString::number(n++)) + cell(p.value(0)) + cell(p.value(1)) +
                 QStringLiteral("</tr>");
        }
        h += QStringLiteral("</table>");
    }

    h += QStringLiteral("<h3>%1</h3>").arg(JournalText::tr("История").toHtmlEscaped());
    if (history.isEmpty()) {
        h += QStringLiteral("<p>%1</p>").arg(JournalText::tr("нет записей").toHtmlEscaped());
    } else {
        h += QStringLiteral("<table border=1 cellspacing=0 cellpadding=2><tr>");
        for (const QString& t :
             {JournalText::tr("Время"), JournalText::tr("Техник"), JournalText::tr("Действие"),
              JournalText::tr("Параметр"), JournalText::tr("Было"), JournalText::tr("Стало"),
              JournalText::tr("Результат"), JournalText::tr("Подробности")})
            h += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
        h += QStringLiteral("</tr>");
        for (const t_journal_entry& e : history) {
            h += QStringLiteral("<tr>") + cell(journal_local_time(e.time_utc)) + cell(e.technician) +
                 cell(journal_action_text(e.action)) + cell(e.subject) + cell(e.old_value) +
                 cell(e.new_value) + cell(journal_outcome_text(e.outcome)) + cell(e.detail) +
                 QStringLiteral("</tr>");
        }
        h += QStringLiteral("</table>");
    }
    h += QStringLiteral("</body></html>");
    return h;
}

// print reports nothing back, so the result is judged from the file afterwards: a missing or empty
// file counts as failure. error may be null.
bool write_passport_pdf(const QString& path, const QString& html, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QTextDocument doc;
    doc.setHtml(html);
    doc.print(&printer);
    const QFileInfo fi(path);
    if (!fi.exists() || fi.size() == 0) {
        if (error)
            *error = JournalText::tr("Не удалось записать файл %1").arg(fi.fileName());
        return false;
    }
    return true;
}
} // namespace zm
