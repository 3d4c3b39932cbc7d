// The per-device CSV logs: their own folder, a size cap with one old file kept, and a limit on the new
// files of a run. The limits are made small here; the form uses the real ones.
#include "ble/t_ble_csv_logs.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

using namespace zmtest;

namespace {
QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<none>");
}
} // namespace

class BLECsvLogsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { QDir("csv-test").removeRecursively(); }
    void cleanup() { QDir("csv-test").removeRecursively(); }

    // Lines of 10 bytes (9 and the line end) into a 25-byte cap: two fit, the third starts a new file and
    // the full one becomes ".1"; the next rotation replaces that old file.
    void a_full_file_becomes_the_old_one() {
        zm::t_ble_csv_logs logs("csv-test", 25, 10);
        QVERIFY(!QDir("csv-test").exists());
        for (const char* l : {"line-0001", "line-0002", "line-0003"})
            QVERIFY(logs.append("A_1.log", l));
        logs.flush();
        QCOMPARE(read("csv-test/A_1.log.1"), QString("line-0001\nline-0002\n"));
        QCOMPARE(read("csv-test/A_1.log"), QString("line-0003\n"));
        for (const char* l : {"line-0004", "line-0005"})
            QVERIFY(logs.append("A_1.log", l));
        logs.flush();
        QCOMPARE(read("csv-test/A_1.log.1"), QString("line-0003\nline-0004\n"));
        QCOMPARE(read("csv-test/A_1.log"), QString("line-0005\n"));
        QCOMPARE(QDir("csv-test").entryList(QDir::Files), (QStringList{"A_1.log", "A_1.log.1"}));
        QCOMPARE(logs.new_files(), 1); // a rotated file is no new device
    }

    // A line longer than the cap still goes into an empty file rather than being lost.
    void a_long_line_fits_an_empty_file() {
        zm::t_ble_csv_logs logs("csv-test", 5, 10);
        QVERIFY(logs.append("B.log", "0123456789"));
        QVERIFY(logs.append("B.log", "abcdefghij"));
        logs.flush();
        QCOMPARE(read("csv-test/B.log"), QString("abcdefghij\n"));
        QCOMPARE(read("csv-test/B.log.1"), QString("0123456789\n"));
    }

    // Past the run's limit no new file is made and it is said once; files already there (made in this
    // run or found from an earlier one) still get their lines.
    void new_files_stop_at_the_limit() {
        QDir().mkpath("csv-test");
        QFile old("csv-test/OLD.log");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier run\n");
        old.close();
        zm::t_ble_csv_logs logs("csv-test", 1000, 3);
        LogCapture cap;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(logs.append(QString("D%1.log").arg(i), "x"), i < 3);
        QVERIFY(logs.append("D0.log", "y"));
        QVERIFY(logs.append("OLD.log", "z"));
        QVERIFY(!logs.append("D4.log", "x"));
        logs.flush();
        QCOMPARE(QDir("csv-test").entryList(QDir::Files),
                 (QStringList{"D0.log", "D1.log", "D2.log", "OLD.log"}));
        QCOMPARE(read("csv-test/D0.log"), QString("x\ny\n"));
        QCOMPARE(read("csv-test/OLD.log"), QString("earlier run\nz\n"));
        QCOMPARE(cap.count("BLE device logs: 3 new files made in this run; no more are made"), 1);
    }

    // Lines are gathered, and no more than the allowed number of files is open at once: interleaved
    // lines for five files through a set of two come out in each file in their order, byte for byte,
    // whether a file was closed on the way (its lines written then) or is still open at flush().
    void gathered_lines_reach_their_files_in_order() {
        zm::t_ble_csv_logs logs("csv-test", 1000, 10, 2);
        QMap<QString, QByteArray> expected;
        for (int round = 0; round < 3; ++round) {
            for (int dev = 0; dev < 5; ++dev) {
                const QString name = QString("F%1.log").arg(dev);
                const QString line =
                    QString("13.12.2026 07:0%1:00;%2;Уровень;-5%3").arg(round).arg(dev).arg(round);
                QVERIFY(logs.append(name, line));
                expected[name] += line.toUtf8() + '\n';
                QVERIFY(logs.open_files() <= 2);
            }
        }
        logs.flush();
        QVERIFY(!logs.has_pending());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QFile f("csv-test/" + it.key());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), it.value());
        }
        QCOMPARE(logs.new_files(), 5); // a file closed and opened again is no new one
    }

    // What is gathered when the logs go (at exit) is written, not lost.
    void gathered_lines_are_written_at_the_end() {
        {
            zm::t_ble_csv_logs logs("csv-test", 1000, 10);
            QVERIFY(logs.append("G.log", "last;1"));
            QVERIFY(logs.append("H.log", "last;2"));
        }
        QCOMPARE(read("csv-test/G.log"), QString("last;1\n"));
        QCOMPARE(read("csv-test/H.log"), QString("last;2\n"));
    }

    void an_unopenable_file_is_said_and_not_counted() {
        QDir().mkpath("csv-test/E.log"); // a folder where the file should be
        zm::t_ble_csv_logs logs("csv-test", 1000, 1);
        LogCapture cap;
        QVERIFY(!logs.append("E.log", "x"));
        QVERIFY(cap.contains("Error open log file: csv-test/E.log"));
        QVERIFY(logs.append("F.log", "x"));
    }
};
ZM_TEST(BLECsvLogsTest)
#include "test_blecsvlogs.moc"
