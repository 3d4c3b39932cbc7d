/*
 * Drives the sensor tab's CSV import and profile save and apply end to end against a simulated
 * sensor through the form's command queue, then compares the frames sent, the sensor's records and
 * the tab's widgets. Each test builds a QueueRig, turns on recording to collect the frames, hands
 * file choices and Yes answers to ScriptedPrompts, calls the tab's button slot, and settles the
 * rig before expecting an empty queue. init and cleanup switch to the manual clock and back around
 * every test.
 */
#include "llsqueuerig.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using llsrig::QueueRig;

namespace {
// Writes data to a file in the temporary directory and returns its path, which the tests hand to
// the prompts as the chosen file.
QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    return path;
}

// Renders the simulated sensor's calibration records as value;volume strings so they compare
// directly with the widget table below.
QStringList table_of(const LLSSimSensor& s) {
    QStringList out;
    for (const zm::t_ct_record& r : s.ct_records())
        out << QString("%1;%2").arg(r.value).arg(r.volume);
    return out;
}

// Builds the same value;volume strings from the first two columns of the calibration table widget;
// each cell in those columns has to exist.
QStringList table_of(QTableWidget* tw) {
    QStringList out;
    for (int r = 0; r < tw->rowCount(); ++r)
        out << tw->item(r, 0)->text() + ";" + tw->item(r, 1)->text();
    return out;
}
} // namespace

// File commands of the sensor tab against a simulated sensor, through the form's queue.
class LLSFilesE2ETest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    // The simulated sensor starts with 0;0 1024;60 2048;125 3072;190 4095;250 (records 0..4).
    void import_replaces_the_table_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("table");
        // The sensor's 2048;125 and 3072;190 are absent from the file and 1500;100 is new, so two
        // W21 frames precede the single W20; the header line does not become a row.
        QTest::newRow("two out, one in") << QByteArray("reading;volume\n0;0\n1024;60\n1500;100\n4095;250\n")
                                         << QStringList{"W21@5", "W21@5", "W20@5", "R7@5", "R8@5"}
                                         << QStringList{"0;0", "1024;60", "1500;100", "4095;250"};
        // A full table of 16 rows only fits once the old rows are gone: removals must come first.
        QByteArray full;
        QStringList full_table;
        for (int i = 0; i < 16; ++i) {
            // Comma-separated rows 100,0 up to 3100,150, none equal to an existing record, so all
            // five old rows go out as W21 before the sixteen W20.
            full += QByteArray::number(100 + i * 200) + "," + QByteArray::number(i * 10) + "\n";
            full_table << QString("%1;%2").arg(100 + i * 200).arg(i * 10);
        }
        QStringList frames;
        for (int i = 0; i < 5; ++i)
            frames << "W21@5";
        for (int i = 0; i < 16; ++i)
            frames << "W20@5";
        frames << "R7@5"
               << "R8@5";
        QTest::newRow("sixteen new rows") << full << frames << full_table;
    }
    void import_replaces_the_table() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, frames);
        QFETCH(QStringList, table);
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        QueueRig rig;
        // Recording is switched on before the import so its frames appear in rig.sent.
        rig.recording = true;
        prompts.files << write_file(dir, "t.csv", file);
        // The Yes answers the question the import asks before changing the table.
        prompts.answers << QMessageBox::Yes;
        rig.tab->on_btn_ct_import_csv_clicked();
        rig.settle();
        QCOMPARE(rig.sent, frames);
        QVERIFY(rig.form.queue().isEmpty());
        QCOMPARE(table_of(rig.line.sensors().front()), table);
        // The tab's widget table must show the same rows as the sensor once the queue has drained.
        QCOMPARE(table_of(rig.tab->findChild<QTableWidget*>("tw_calibration_table")), table);
        QCOMPARE(prompts.count("critical"), 0);
    }

    // A depot's story: one sensor set up and saved as a profile, the profile applied to a sensor with other
    // values. Exactly the parameters that differ are written, and afterwards the second sensor holds the
    // first one's settings.
    void profile_sends_exactly_the_differences() {
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        const QString path = dir.filePath("depot.json");
        QueueRig first;
        // Three settings are changed and written to the first sensor before its profile is saved,
        // giving the second rig's sensor values to differ from.
        first.tab->findChild<QComboBox*>("cb_level_max")->setEditText("1023");
        first.tab->findChild<QComboBox*>("cb_avg_mode")->setCurrentIndex(1);
        first.tab->findChild<QLineEdit*>("le_freq_max")->setText("16000");
        first.tab->on_btn_save_changes_clicked();
        first.settle();
        // The save dialog is answered by selecting the temporary path and accepting, and the
        // file's existence confirms it was written.
        prompts.on_dialog = [path](QDialog* d) {
            qobject_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        };
        first.tab->on_btn_profile_save_clicked();
        QVERIFY(QFile::exists(path));

        QueueRig second;
        second.recording = true;
        prompts.files << path;
        prompts.answers << QMessageBox::Yes;
        second.tab->on_btn_profile_apply_clicked();
        second.settle();
        QCOMPARE(second.sent, (QStringList{"W5@5", "W10@5", "W13@5"}));
        QVERIFY(second.form.queue().isEmpty());
        const LLSSimSensor& a = first.line.sensors().front();
        const LLSSimSensor& b = second.line.sensors().front();
        // Every parameter the profile covers must match the first sensor afterwards, not only the
        // three that were written.
        for (uint8_t idx : t_lls_profile::indices())
            QCOMPARE(b.param(idx).number(), a.param(idx).number());
        QCOMPARE(b.param(zm::LLS_P_PERIOD_MAX).number(), qint64(1000)); // 16000000 / 16000
        QCOMPARE(second.tab->findChild<QLineEdit*>("le_freq_max")->text(), QString("16000"));
        QCOMPARE(prompts.count("critical"), 0);
    }
};

ZM_TEST(LLSFilesE2ETest)
#include "test_llsfiles_e2e.moc"
