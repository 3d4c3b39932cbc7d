/*
 * Builds the journal dialog (a row of filters, a read-only table, a row of buttons) and drives it
 * through ServiceJournal's asynchronous requests. Each filter change calls refresh, which sends
 * filter() to the journal and keeps the returned request id. show_entries fills the table only for
 * the answer carrying that id, so late answers to older queries are dropped. CSV export writes
 * m_shown, the last accepted answer. The passport takes the selected row's uid, asks the journal
 * for that unit's data and history, and writes the PDF in write_passport when the matching answer
 * arrives, reporting through passport_done either way.
 */
#include "journal/journalwindow.h"

#include "common/prompts.h"
#include "common/userfiles.h"
#include "common/windowsize.h"
#include "journal/journalexport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Table column order: the cells built in show_entries and the header labels in retranslate must
// follow it, and C_COUNT sizes both the table and the per-row cell array.
enum Column {
    C_TIME,
    C_TECH,
    C_KIND,
    C_ID,
    C_ADDRESS,
    C_INFO,
    C_ACTION,
    C_SUBJECT,
    C_OLD,
    C_NEW,
    C_OUTCOME,
    C_DETAIL,
    C_COUNT
};

} // namespace

JournalWindow::JournalWindow(ServiceJournal* journal, QWidget* parent) : QDialog(parent), m_journal(journal) {
    setObjectName(QStringLiteral("JournalWindow"));
    auto* top = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    le_device = new QLineEdit(this);
    le_device->setObjectName(QStringLiteral("le_device"));
    cb_action = new QComboBox(this);
    cb_action->setObjectName(QStringLiteral("cb_action"));
    le_technician = new QLineEdit(this);
    le_technician->setObjectName(QStringLiteral("le_technician"));
    cb_period = new QCheckBox(this);
    cb_period->setObjectName(QStringLiteral("cb_period"));
    // The period defaults to the last month up to today; the dates only reach the query while
    // cb_period is checked.
    de_from = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    de_from->setObjectName(QStringLiteral("de_from"));
    de_to = new QDateEdit(QDate::currentDate(), this);
    de_to->setObjectName(QStringLiteral("de_to"));
    for (QDateEdit* d : {de_from, de_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{le_device, cb_action, le_technician, cb_period, de_from, de_to})
        filters->addWidget(w);
    top->addLayout(filters);

    // No rows yet: show_entries sets the row count for each answer.
    tw_entries = new QTableWidget(0, C_COUNT, this);
    tw_entries->setObjectName(QStringLiteral("tw_entries"));
    // Read-only, whole rows, one at a time: export_passport reads the first selected item, which
    // then belongs to the single chosen entry.
    tw_entries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tw_entries->setSelectionBehavior(QAbstractItemView::SelectRows);
    tw_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    tw_entries->horizontalHeader()->setStretchLastSection(true);
    tw_entries->verticalHeader()->hide();
    top->addWidget(tw_entries);

    auto* buttons = new QHBoxLayout;
    lbl_info = new QLabel(this);
    lbl_info->setObjectName(QStringLiteral("lbl_info"));
    btn_refresh = new QPushButton(this);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    btn_csv = new QPushButton(this);
    btn_csv->setObjectName(QStringLiteral("btn_csv"));
    btn_passport = new QPushButton(this);
    btn_passport->setObjectName(QStringLiteral("btn_passport"));
    buttons->addWidget(lbl_info, 1);
    for (QPushButton* b : {btn_refresh, btn_csv, btn_passport})
        buttons->addWidget(b);
    top->addLayout(buttons);

    // Labels, placeholders, the action list and the headers are filled here and again on each
    // language change.
    retranslate();
    connect(btn_refresh, &QPushButton::clicked, this, &JournalWindow::refresh);
    connect(btn_csv, &QPushButton::clicked, this, &JournalWindow::export_csv);
    connect(btn_passport, &QPushButton::clicked, this, &JournalWindow::export_passport);
    connect(le_device, &QLineEdit::returnPressed, this, &JournalWindow::refresh);
    connect(le_technician, &QLineEdit::returnPressed, this, &JournalWindow::refresh);
    // activated fires only on the user's choice, so retranslate's refill of the combo does not
    // start a query.
    connect(cb_action, QOverload<int>::of(&QComboBox::activated), this, &JournalWindow::refresh);
    connect(cb_period, &QCheckBox::toggled, this, &JournalWindow::refresh);
    // With the period off the dates are not part of filter(), so a change would only repeat the
    // same query.
    connect(de_from, &QDateEdit::dateChanged, this, [this] {
        if (cb_period->isChecked())
            refresh();
    });
    connect(de_to, &QDateEdit::dateChanged, this, [this] {
        if (cb_period->isChecked())
            refresh();
    });
    // Both answers arrive as queued signals from the writer thread; each carries the request id to
    // be matched.
    connect(m_journal, &ServiceJournal::entries_ready, this, &JournalWindow::show_entries);
    connect(m_journal, &ServiceJournal::unit_ready, this, &JournalWindow::write_passport);
    resize(1100, 600);
    // The fixed size is the first-run default; the same key is handed to save_size in the
    // destructor.
    zm::restore_size(this, QStringLiteral("JournalWindow"));
    // The first query goes out at once; the table stays empty until its answer arrives.
    refresh();
}

JournalWindow::~JournalWindow() {
    zm::save_size(this, QStringLiteral("JournalWindow"));
}

void JournalWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(e);
}

void JournalWindow::retranslate() {
    // A journal opened on the demo file says so in the title, read from its config.
    setWindowTitle(m_journal->config().demo ? tr("Журнал — Демо") : tr("Журнал"));
    le_device->setPlaceholderText(tr("Устройство: номер, MAC, адрес"));
    le_technician->setPlaceholderText(tr("Техник"));
    cb_period->setText(tr("За период"));
    btn_refresh->setText(tr("Обновить"));
    btn_csv->setText(tr("Экспорт CSV"));
    btn_passport->setText(tr("Паспорт (PDF)"));
    // The selected action is kept by code, not index: the list is rebuilt with translated texts
    // and the same code is chosen again. For a code no longer listed, findData gives -1 and max
    // turns it into index 0, "all actions" with an empty code.
    const QString current = cb_action->currentData().toString();
    cb_action->clear();
    cb_action->addItem(tr("Все действия"), QString());
    for (const QString& code : zm::journal_actions())
        cb_action->addItem(zm::journal_action_text(code), code);
    cb_action->setCurrentIndex(std::max(0, cb_action->findData(current)));
    tw_entries->setHorizontalHeaderLabels({tr("Время"), tr("Техник"), tr("Устройство"), tr("Идентификатор"),
                                           tr("Адрес"), tr("Сведения"), tr("Действие"), tr("Параметр"),
                                           tr("Было"), tr("Стало"), tr("Результат"), tr("Подробности")});
}

// Empty text fields stay empty strings and add no condition. Without the period both times stay
// invalid, which means no date bounds.
t_journal_filter JournalWindow::filter() const {
    t_journal_filter f;
    f.device = le_device->text();
    f.action = cb_action->currentData().toString();
    f.technician = le_technician->text();
    if (cb_period->isChecked()) {
        // The dates are the technician's local days.
        f.from_utc = QDateTime(de_from->date(), QTime(0, 0)).toUTC();
        // The end is the last millisecond of the "to" day, so entries made on that day itself are
        // included.
        f.to_utc = QDateTime(de_to->date(), QTime(23, 59, 59, 999)).toUTC();
    }
    // Capped at ROWS_MAX rows; show_entries tells the user when the cap was reached.
    f.limit = ROWS_MAX;
    return f;
}

void JournalWindow::refresh() {
    // Each call replaces the awaited id, so only the latest query's answer will be shown.
    m_entries_request = m_journal->request_entries(filter());
}

void JournalWindow::show_entries(int request, const QVector<t_journal_entry>& entries) {
    if (request != m_entries_request)
        return; // an older query answered late
    // Kept for the CSV export and the passport lookup, which both work from what was last shown.
    m_shown = entries;
    // Sorting stays off, so rows keep the newest-first order the journal sent and do not move
    // while the loop fills them by index.
    tw_entries->setSortingEnabled(false);
    tw_entries->setRowCount(entries.size());
    for (int r = 0; r < entries.size(); ++r) {
        const t_journal_entry& e = entries[r];
        // One text per column in Column order; coded fields (kind, action, outcome) go through
        // their display-text functions.
        const QString cells[C_COUNT] = {zm::journal_local_time(e.time_utc),
                                        e.technician,
                                        zm::journal_kind_text(e.device_kind),
                                        e.device_id,
                                        e.device_address,
                                        e.device_info,
                                        zm::journal_action_text(e.action),
                                        e.subject,
                                        e.old_value,
                                        e.new_value,
                                        zm::journal_outcome_text(e.outcome),
                                        e.detail};
        for (int c = 0; c < C_COUNT; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The entry's id goes with its row: a selection is looked up by it, not by position.
            item->setData(Qt::UserRole, e.uid);
            tw_entries->setItem(r, c, item);
        }
    }
    tw_entries->resizeColumnsToContents();
    // An answer of exactly ROWS_MAX rows is taken as cut off: with 5000 rows the label asks for a
    // narrower filter, with 4999 it just gives the count.
    lbl_info->setText(entries.size() >= ROWS_MAX
                          ? tr("Показаны последние %1 записей: уточните фильтр").arg(ROWS_MAX)
                          : tr("Записей: %1").arg(entries.size()));
    // Emitted after every accepted answer, an empty one included.
    emit refreshed();
}

void JournalWindow::export_csv() {
    const QString path =
        zm::ask_save_file_name(this, tr("Экспорт журнала"), tr("CSV (*.csv)"), QStringLiteral("csv"));
    // An empty path means the user cancelled; nothing is written.
    if (path.isEmpty())
        return;
    QString error;
    // Writes the rows as last received, not the result of a new query.
    if (!zm::write_user_file(path, zm::journal_csv(m_shown), &error)) {
        zm::prompts().critical(this, tr("Экспорт журнала"), error);
        return;
    }
    lbl_info->setText(tr("Журнал записан в файл %1").arg(QFileInfo(path).fileName()));
}

void JournalWindow::export_passport() {
    const QList<QTableWidgetItem*> selected = tw_entries->selectedItems();
    // Every cell of a row carries the entry's uid, so any selected item of the row gives it; no
    // selection gives an empty uid.
    const QString uid = selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
    const auto it = std::find_if(m_shown.begin(), m_shown.end(),
                                 [&uid](const t_journal_entry& e) { return e.uid == uid; });
    if (uid.isEmpty() || it == m_shown.end()) {
        zm::prompts().information(this, tr("Паспорт"), tr("Выберите запись об устройстве"));
        return;
    }
    const t_journal_entry unit = *it;
    m_passport_path = zm::ask_save_file_name(this, tr("Паспорт"), tr("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (m_passport_path.isEmpty()) {
        // A cancelled save still emits passport_done, with an empty path, so a waiter is not left
        // hanging.
        emit passport_done(QString());
        return;
    }
    // m_passport_path stays set until write_passport consumes it for this request.
    m_unit_request = m_journal->request_unit(unit.device_kind, unit.unit_key());
}

void JournalWindow::write_passport(int request, const t_journal_unit& unit,
                                   const QVector<t_journal_entry>& history) {
    // A stale answer, or one arriving after the path was already used, is ignored.
    if (request != m_unit_request || m_passport_path.isEmpty())
        return;
    const QString path = m_passport_path;
    // Cleared before writing, so a repeated answer to the same request cannot write a second file.
    m_passport_path.clear();
    QString error;
    if (!zm::write_passport_pdf(path, zm::passport_html(unit, history), &error)) {
        zm::prompts().critical(this, tr("Паспорт"), error);
        emit passport_done(QString());
        return;
    }
    lbl_info->setText(tr("Паспорт записан в файл %1").arg(QFileInfo(path).fileName()));
    emit passport_done(path);
}
