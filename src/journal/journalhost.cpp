/*
 * Puts a technician field and a journal button into the main window's status bar, and owns the
 * service journal that the forms write to. The constructor reads the journal settings, creates the
 * journal, registers it with zm::set_service_journal, and reports any settings error or warning
 * through say. When editing ends, the technician name goes to both the journal and the settings.
 * use_demo_journal switches once to a separate demo journal beside the real file. open_window
 * shows a single journal window, refreshing it when it already exists.
 */
#include "journal/journalhost.h"

#include "common/applog.h"
#include "common/logcategories.h"
#include "common/settings.h"
#include "journal/journalwindow.h"
#include "journal/servicejournal.h"

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

namespace {
constexpr int kMessageMs = 15000;
constexpr int kTechnicianMax = 80;
} // namespace

// Widgets are created before retranslate, which sets their texts. The host is added as a permanent
// status bar widget, so the temporary messages from say do not hide it.
JournalHost::JournalHost(QMainWindow* window) : QWidget(window), m_main(window) {
    setObjectName(QStringLiteral("journal_host"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    lbl_technician = new QLabel(this);
    le_technician = new QLineEdit(this);
    le_technician->setObjectName(QStringLiteral("le_technician"));
    le_technician->setMaxLength(kTechnicianMax);
    btn_journal = new QPushButton(this);
    btn_journal->setObjectName(QStringLiteral("btn_journal"));
    row->addWidget(lbl_technician);
    row->addWidget(le_technician);
    row->addWidget(btn_journal);
    retranslate();

    const t_journal_settings s = journal_settings_from_ini();
    m_journal = new ServiceJournal(s.config, this);
    m_journal->set_technician(s.technician);
    // The field and the journal start from the same saved name, so save_technician sees no change
    // until the user edits it.
    le_technician->setText(s.technician);
    zm::set_service_journal(m_journal);
    connect(le_technician, &QLineEdit::editingFinished, this, &JournalHost::save_technician);
    connect(btn_journal, &QPushButton::clicked, this, &JournalHost::open_window);
    connect(m_journal, &ServiceJournal::error, this, &JournalHost::say);
    connect(m_journal, &ServiceJournal::recovered, this, &JournalHost::say);
    window->statusBar()->addPermanentWidget(this);

    // Only the server text is logged, escaped for the log.
    if (s.config.has_server())
        qCDebug(lcApp).noquote() << "Journal server " + zm::log_escape(s.config.server_text());
    if (!s.error.isEmpty())
        say(s.error);
    if (!s.warning.isEmpty())
        say(s.warning);
}

JournalHost::~JournalHost() {
    // The window's parent is the main window, not this host, so it is deleted here explicitly.
    delete m_window;
    // The forms are gone by now; the journal (a child) writes what is queued, closes, and stops being the
    // one the forms write to.
}

void JournalHost::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(e);
}

void JournalHost::retranslate() {
    lbl_technician->setText(tr("Техник:"));
    le_technician->setPlaceholderText(tr("фамилия"));
    btn_journal->setText(tr("Журнал"));
}

void JournalHost::say(const QString& text) {
    zm::StringToLog(text);
    m_main->statusBar()->showMessage(text, kMessageMs);
}

// simplified trims the name and collapses inner whitespace, so "  A  B " and "A B" count as the
// same name. An unchanged name writes nothing.
void JournalHost::save_technician() {
    const QString name = le_technician->text().simplified();
    if (name == m_journal->technician())
        return;
    m_journal->set_technician(name);
    zm::open_settings(QStringLiteral("Journal"))->setValue(QStringLiteral("technician"), name);
}

void JournalHost::use_demo_journal() {
    if (m_demo)
        return;
    m_demo = true;
    t_journal_config demo;
    demo.demo = true;
    const QFileInfo real(m_journal->config().sqlite_path);
    demo.sqlite_path =
        real.dir().filePath(real.completeBaseName() + QStringLiteral("_demo.") +
                            (real.suffix().isEmpty() ? QStringLiteral("sqlite") : real.suffix()));
    auto* journal = new ServiceJournal(demo, this);
    journal->set_technician(m_journal->technician());
    connect(journal, &ServiceJournal::error, this, &JournalHost::say);
    connect(journal, &ServiceJournal::recovered, this, &JournalHost::say);
    // A window open on the workshop's journal closes; the button opens the demo's from now on.
    if (m_window)
        m_window->close();
    // Cleared, so the next open_window builds a new window on the demo journal.
    m_window = nullptr;
    m_journal = journal;
    zm::set_service_journal(journal);
    qCDebug(lcApp).noquote() << "Demo journal " + zm::log_escape(demo.sqlite_path);
}

// The first call makes the window, parented to the main window and deleting itself when closed.
// While it exists, later calls refresh it instead of building another, then bring it to the front.
void JournalHost::open_window() {
    if (!m_window) {
        m_window = new JournalWindow(m_journal, m_main);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        m_window->refresh();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
