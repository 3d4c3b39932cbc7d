/*
 * Checks that importing a CSV calibration table through the sensor tab sends the simulated sensor
 * the right write frames in the right order. It then checks that the sensor and the tab's table
 * widget both hold exactly the file's rows. Each data row gives the file, the frames the rig must
 * record and the resulting table. The two table_of overloads turn the sensor's records and the
 * widget's rows into the same "value;volume" strings so they compare directly.
 */
#include "llsqueuerig.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using llsrig::QueueRig;

namespace {
// Writes data to a new file in the temporary directory and returns its full path, for the scripted
// file prompt to hand to the tab.
QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    return path;
}

QStringList table_of(const LLSSimSensor& s) {
    QStringList out;
    for (const zm::t_ct_record& r : s.ct_records())
        out << QString("%1;%2").arg(r.value).arg(r.volume);
    return out;
}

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
        // Against the starting table, 2048 and 3072 are not in the file and go (two W21 frames)
        // and 1500 is new (one W20), while 0, 1024 and 4095 already match; this file has a header
        // and semicolons, the next one commas and no header.
        QTest::newRow("two out, one in") << QByteArray("reading;volume\n0;0\n1024;60\n1500;100\n4095;250\n")
                                         << QStringList{"W21@5", "W21@5", "W20@5", "R7@5", "R8@5"}
                                         << QStringList{"0;0", "1024;60", "1500;100", "4095;250"};
        // A full table of 16 rows only fits once the old rows are gone: removals must come first.
        QByteArray full;
        QStringList full_table;
        for (int i = 0; i < 16; ++i) {
            // Readings 100, 300 ... 3100 match none of the five starting readings, so all five are
            // removed before the sixteen are written.
            full += QByteArray::number(100 + i * 200) + "," + QByteArray::number(i * 10) + "\n";
            full_table << QString("%1;%2").arg(100 + i * 200).arg(i * 10);
        }
        QStringList frames(5, "W21@5");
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
        // Recording starts only now, so rig.sent holds the import's frames alone.
        rig.recording = true;
        prompts.files << write_file(dir, "t.csv", file);
        prompts.answers << QMessageBox::Yes;
        rig.tab->on_btn_ct_import_csv_clicked();
        rig.settle();
        QCOMPARE(rig.sent, frames);
        QVERIFY(rig.form.queue().isEmpty());
        QCOMPARE(table_of(rig.line.sensors().front()), table);
        QCOMPARE(table_of(rig.tab->findChild<QTableWidget*>("tw_calibration_table")), table);
        QCOMPARE(prompts.count("critical"), 0);
    }
};

ZM_TEST(LLSFilesE2ETest)
#include "test_llsfiles_e2e.moc"
