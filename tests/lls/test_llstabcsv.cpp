/*
 * Tests the sensor tab's calibration-table CSV export and import against a harness that records
 * every parameter write and read. Export runs the table through a scripted save dialog and
 * compares the file byte for byte. Import parses the chosen file and compares it with the sensor's
 * records. It asks a question listing removals and additions, and only after Yes sends removals,
 * then additions, then a re-read. A refused, missing or identical file, or a table that changes
 * while the question is open, must send nothing.
 */
#include "common/clock.h"
#include "lls/llstabfixture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace lltest;

namespace {
// Answers the next "save as" dialog with `path`.
void save_as(zmtest::ScriptedPrompts& prompts, const QString& path) {
    // Only a file dialog gets the path and is accepted; any other dialog is rejected, so an
    // unexpected prompt cannot pick the file.
    prompts.on_dialog = [path](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd)
            return int(QDialog::Rejected);
        fd->selectFile(path);
        return int(QDialog::Accepted);
    };
}

// Always writes "table.csv" in the temporary dir, so a second call truncates and reuses the same
// path, and error texts can quote that bare name.
QString write_file(const QTemporaryDir& dir, const QByteArray& data) {
    const QString path = dir.filePath("table.csv");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    return path;
}

// Turns each recorded write into "W<idx>@<address>:<hex bytes>" so a whole sequence of writes
// compares as one string list.
QStringList describe(const QList<Write>& writes) {
    QStringList s;
    for (const Write& w : writes)
        s << QString("W%1@%2:%3").arg(w.pv.idx).arg(w.address).arg(QString(w.bytes().toHex()));
    return s;
}
} // namespace

// The sensor tab's calibration table files. The loaded sensor holds (10,100), (1000,300), (2000,600) as
// records 0..2 (the fixture's defaults).
class LLSTabCsvTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // Each test starts on a manual clock and an emptied INI; cleanup restores the real clock
        // so later tests see normal timing.
        zm::testing::use_manual_clock(100000);
        clear_ini();
    }
    void cleanup() { zm::testing::use_real_clock(); }

    void export_writes_the_sensor_table() {
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        const QString path = dir.filePath("tank");
        save_as(prompts, path);
        h.w<QPushButton>("btn_ct_export_csv")->click();
        QFile f(path + ".csv"); // the suffix comes with the dialog
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The export has a "reading;volume" header, semicolon-separated records in record order,
        // and CRLF line ends, and exporting writes nothing to the sensor.
        QCOMPARE(f.readAll(), QByteArray("reading;volume\r\n10;100\r\n1000;300\r\n2000;600\r\n"));
        QCOMPARE(prompts.count("critical"), 0);
        QVERIFY(h.writes.isEmpty());

        // Cancelled: nothing is written.
        prompts.on_dialog = [](QDialog*) { return int(QDialog::Rejected); };
        QVERIFY(QFile::remove(path + ".csv"));
        h.w<QPushButton>("btn_ct_export_csv")->click();
        QVERIFY(!QFile::exists(path + ".csv"));
    }

    void export_to_a_folder_that_is_not_there_says_so() {
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        save_as(prompts, dir.filePath("missing/tank.csv"));
        // Calls the slot directly instead of clicking; the dialog answer is still scripted by
        // save_as.
        h.tab.on_btn_ct_export_csv_clicked();
        QCOMPARE(prompts.count("critical"), 1);
        // Only the start of the critical text is compared.
        QVERIFY(prompts.calls.last().text.startsWith("Не удалось записать файл"));
    }

    // The buttons work only once the sensor's table is known.
    void buttons_follow_the_other_controls() {
        TabHarness h(7);
        // Before load the sensor's table is unknown, so both buttons stay disabled.
        QVERIFY(!h.w<QPushButton>("btn_ct_export_csv")->isEnabled());
        QVERIFY(!h.w<QPushButton>("btn_ct_import_csv")->isEnabled());
        h.load(7);
        QVERIFY(h.w<QPushButton>("btn_ct_export_csv")->isEnabled());
        QVERIFY(h.w<QPushButton>("btn_ct_import_csv")->isEnabled());
    }

    void import_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("writes");
        // Removals from the highest record down, then the additions in file order, then the re-read.
        QTest::newRow("replace two rows")
            << QByteArray("reading;volume\n10;100\n1500;450\n3000;900\n")
            << "Будут удалены записи: №2 (1000;300), №3 (2000;600)\n"
               "Будут добавлены записи: 1500;450, 3000;900\n"
               "Записать калибровочную таблицу в датчик?"
            << QStringList{"W21@7:0200", "W21@7:0100", "W20@7:dc05c201", "W20@7:b80b8403"};
        // A headerless, comma-separated file is accepted too; only the row whose volume changed is
        // removed and added again, and the other two cause no writes.
        QTest::newRow("a changed volume only") << QByteArray("10,100\n1000,301\n2000,600\n")
                                               << "Будут удалены записи: №2 (1000;300)\n"
                                                  "Будут добавлены записи: 1000;301\n"
                                                  "Записать калибровочную таблицу в датчик?"
                                               << QStringList{"W21@7:0100", "W20@7:e8032d01"};
    }
    void import() {
        QFETCH(QByteArray, file);
        QFETCH(QString, question);
        QFETCH(QStringList, writes);
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        h.reads.clear();
        // Declined first: nothing goes out.
        prompts.files << write_file(dir, file);
        h.tab.on_btn_ct_import_csv_clicked();
        QCOMPARE(prompts.calls.last().kind, QString("question"));
        QCOMPARE(prompts.calls.last().text, question);
        QVERIFY(h.writes.isEmpty());
        QVERIFY(h.reads.isEmpty());

        // The file is queued again because the first click consumed it; this time Yes is queued.
        prompts.files << write_file(dir, file);
        prompts.answers << QMessageBox::Yes;
        h.tab.on_btn_ct_import_csv_clicked();
        QCOMPARE(describe(h.writes), writes);
        for (const Write& w : h.writes)
            QCOMPARE(w.pv.pin, QString("64027153"));
        // The two reads after the writes are the re-read; reads were cleared after load so only
        // these remain.
        QCOMPARE(h.reads, (QList<QPair<int, int>>{{7, 7}, {7, 8}}));
    }

    void bad_file_writes_nothing() {
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        prompts.files << write_file(dir, "reading;volume\n10;100\n10;200\n");
        prompts.answers << QMessageBox::Yes;
        h.tab.on_btn_ct_import_csv_clicked();
        QCOMPARE(prompts.count("question"), 0);
        QCOMPARE(prompts.count("critical"), 1);
        QCOMPARE(prompts.calls.last().title, QString("Импорт CSV"));
        QCOMPARE(prompts.calls.last().text, QString("Файл table.csv не принят, в датчик ничего не записано.\n"
                                                    "Строка 3: показания 10 уже есть в строке 2"));
        QVERIFY(h.writes.isEmpty());

        // A file that is not there, and one with the sensor's own table: nothing to write either.
        prompts.files << dir.filePath("none.csv") << write_file(dir, "10;100\n1000;300\n2000;600\n");
        h.tab.on_btn_ct_import_csv_clicked();
        QVERIFY(prompts.calls.last().text.startsWith("Не удалось открыть файл"));
        h.tab.on_btn_ct_import_csv_clicked();
        QCOMPARE(prompts.calls.last().kind, QString("information"));
        QCOMPARE(prompts.calls.last().text, QString("Таблица в файле совпадает с таблицей датчика"));
        QVERIFY(h.writes.isEmpty());
        QVERIFY(h.reads.isEmpty());
    }

    // While the question is open the form keeps polling: a sensor lost meanwhile, or a table re-read with
    // other records, must not receive removals numbered for the table that was shown.
    void table_changed_while_asking_data() {
        QTest::addColumn<bool>("lose_sensor");
        QTest::newRow("sensor lost") << true;
        QTest::newRow("table re-read") << false;
    }
    void table_changed_while_asking() {
        QFETCH(bool, lose_sensor);
        // Overrides question so `during` runs while the question is "open", then answers as usual
        // from the queued Yes.
        struct AskingPrompts : zmtest::ScriptedPrompts {
            std::function<void()> during;
            QMessageBox::StandardButton question(QWidget* p, const QString& t, const QString& x,
                                                 QMessageBox::StandardButtons b) override {
                during();
                return ScriptedPrompts::question(p, t, x, b);
            }
        } prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        h.reads.clear();
        prompts.during = [&] {
            if (lose_sensor) {
                // Advancing by the tab's data timeout and then asking for the next parameter to
                // poll is how this row loses the sensor mid-question.
                zm::testing::advance_clock(LLSTab::DATA_TIMEOUT_MS);
                uint8_t idx = 0;
                h.tab.next_param_to_read(idx);
            } else {
                // Feeds a fresh reply for address 7, parameter 7, with records other than the
                // shown ones; the 24 0xff bytes follow them in the reply.
                h.param(7, 7, QByteArray::fromHex("0a006400d0075802") + QByteArray(24, '\xff'));
            }
        };
        prompts.files << write_file(dir, "10;100\n");
        prompts.answers << QMessageBox::Yes;
        h.tab.on_btn_ct_import_csv_clicked();
        // Even with Yes queued, the changed table is reported as critical, and neither writes nor
        // the re-read go out.
        QCOMPARE(prompts.calls.last().kind, QString("critical"));
        QCOMPARE(prompts.calls.last().text,
                 QString("Калибровочная таблица датчика изменилась, в датчик ничего не записано"));
        QVERIFY(h.writes.isEmpty());
        QVERIFY(h.reads.isEmpty());
    }
};

ZM_TEST(LLSTabCsvTest)
#include "test_llstabcsv.moc"
