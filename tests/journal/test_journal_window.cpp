// The "Журнал" window: it shows what the journal holds newest first, narrows it with its filters, exports
// exactly what it shows, and prints the passport of the unit whose entry is selected, even after the table
// was refilled under the selection.
#include "journal/journalwait.h"
#include "journal/journalwindow.h"
#include "journal/servicejournal.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zmtest;

namespace {
t_journal_entry entry(const char* uid, int minute, const char* id, const char* action, const char* tech) {
    t_journal_entry e;
    e.uid = uid;
    e.time_utc = QDateTime(QDate(2026, 4, 1), QTime(9, minute), Qt::UTC);
    e.device_kind = zm::journal_kind::LLS;
    e.device_id = id;
    e.device_address = "3";
    e.action = action;
    e.outcome = zm::journal_outcome::OK;
    e.technician = tech;
    return e;
}

struct Rig {
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    ServiceJournal journal{[this] {
        t_journal_config c;
        c.sqlite_path = dir.filePath("j.sqlite");
        return c;
    }()};
    std::unique_ptr<JournalWindow> window;

    Rig() {
        journal.record(entry("a", 1, "SN1", "param_write", "Петров"));
        journal.record(entry("b", 2, "SN2", "calibrate_full", "Сидоров"));
        journal.record(entry("c", 3, "SN1", "calibrate_full", "Петров"));
        t_journal_unit u;
        u.device_kind = "lls";
        u.unit_key = "SN1";
        u.settings = "r_avg_stages = 25\n";
        journal.update_unit(u);
        window = std::make_unique<JournalWindow>(&journal);
        QSignalSpy refreshed(window.get(), &JournalWindow::refreshed);
        refreshed.wait(10000);
    }
    QTableWidget* table() { return window->findChild<QTableWidget*>("tw_entries"); }
    // The identity column of every row, top to bottom.
    QStringList ids() {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r)
            out << table()->item(r, 3)->text();
        return out;
    }
    bool refreshed_after(const std::function<void()>& change) {
        QSignalSpy refreshed(window.get(), &JournalWindow::refreshed);
        change();
        return refreshed.wait(10000);
    }
    void answer_save(const QString& path) {
        prompts.on_dialog = [path](QDialog* d) {
            qobject_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        };
    }
};
} // namespace

class JournalWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void shows_filters_and_exports_what_it_shows() {
        Rig r;
        QCOMPARE(r.ids(), (QStringList{"SN1", "SN2", "SN1"}));
        auto* action = r.window->findChild<QComboBox*>("cb_action");
        QVERIFY(r.refreshed_after([&] {
            action->setCurrentIndex(action->findData(QString("calibrate_full")));
            emit action->activated(action->currentIndex());
        }));
        QCOMPARE(r.ids(), (QStringList{"SN1", "SN2"}));
        auto* tech = r.window->findChild<QLineEdit*>("le_technician");
        QVERIFY(r.refreshed_after([&] {
            tech->setText("Сидор");
            emit tech->returnPressed();
        }));
        QCOMPARE(r.ids(), QStringList{"SN2"});

        const QString path = r.dir.filePath("journal.csv");
        r.answer_save(path);
        r.window->export_csv();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2); // the header and the one entry shown
        QVERIFY(lines[1].contains(";SN2;"));
    }

    void passport_goes_by_the_selected_entry_not_its_row() {
        Rig r;
        r.table()->selectRow(1); // SN2's entry
        // While the file dialog is open a newer entry of another unit arrives and the table is refilled:
        // the selected row then holds an entry of SN1.
        const QString path = r.dir.filePath("sn2.pdf");
        r.prompts.on_dialog = [&](QDialog* d) {
            r.journal.record(entry("d", 4, "SN9", "param_write", "Петров"));
            r.refreshed_after([&] { r.window->refresh(); });
            qobject_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        };
        QSignalSpy unit(&r.journal, &ServiceJournal::unit_ready);
        QSignalSpy done(r.window.get(), &JournalWindow::passport_done);
        r.window->export_passport();
        QVERIFY(done.wait(10000));
        QCOMPARE(r.ids().value(1), QString("SN1"));
        QCOMPARE(unit.size(), 1);
        QCOMPARE(unit[0][1].value<t_journal_unit>().unit_key, QString("SN2"));
        QCOMPARE(done[0][0].toString(), path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        // Nothing selected: the technician is told what to do, and no file dialog opens.
        r.table()->clearSelection();
        r.prompts.calls.clear();
        r.window->export_passport();
        QCOMPARE(r.prompts.calls.size(), 1);
        QCOMPARE(r.prompts.calls[0].kind, QString("information"));
    }
};

ZM_TEST(JournalWindowTest)
#include "test_journal_window.moc"
