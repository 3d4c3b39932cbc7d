#include "lls/calibrationpanel.h"
#include "support/looping_prompts.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Everything the panel asked of its form, in order: "add:120,35", "remove:2", "dropped:2",
// "import:-3,-1|+250/15".
struct Asked {
    QStringList said;
    explicit Asked(CalibrationPanel* p) {
        QObject::connect(p, &CalibrationPanel::add_requested, p, [this](int value, int volume) {
            said << QString("add:%1,%2").arg(value).arg(volume);
        });
        QObject::connect(p, &CalibrationPanel::remove_requested, p,
                         [this](int row) { said << QString("remove:%1").arg(row); });
        QObject::connect(p, &CalibrationPanel::remove_dropped, p,
                         [this](int row) { said << QString("dropped:%1").arg(row); });
        QObject::connect(p, &CalibrationPanel::import_planned, p,
                         [this](const QVector<int>& remove, const QVector<t_ct_row>& add) {
                             QStringList r;
                             for (int n : remove)
                                 r << QString("-%1").arg(n);
                             QStringList a;
                             for (const t_ct_row& row : add)
                                 a << QString("+%1/%2").arg(row.reading).arg(row.volume);
                             said << "import:" + r.join(',') + "|" + a.join(',');
                         });
    }
};

// Readings 100, 200, 300 with volumes 0, 10, 20.
void fill(CalibrationPanel& p, const QList<QPair<int, int>>& rows = {{100, 0}, {200, 10}, {300, 20}}) {
    p.clear_rows();
    for (const auto& r : rows)
        p.append_row(uint16_t(r.first), uint16_t(r.second));
}

void click(CalibrationPanel& p, const char* name) {
    p.findChild<QPushButton*>(name)->click();
}

// A question that lets the test change the table while it is open.
struct AskingPrompts : zmtest::ScriptedPrompts {
    std::function<void()> during;
    QMessageBox::StandardButton question(QWidget* p, const QString& t, const QString& x,
                                         QMessageBox::StandardButtons b) override {
        if (during)
            during();
        return ScriptedPrompts::question(p, t, x, b);
    }
};
} // namespace

// The calibration table panel on its own: what it asks of its form for each technician step. It never
// sends anything, so everything it does shows in its signals and its prompts.
class CalibrationPanelTest : public QObject {
    Q_OBJECT
  private slots:
    // The point dialog says "accepted" by finished() (a dialog closed later), by its result (a dialog run
    // to the end), or by both (a real modal dialog): the point is asked for exactly once.
    void add_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("closed later") << "later"
                                      << "35" << QStringList{"add:120,35"};
        QTest::newRow("result only") << "result"
                                     << "35" << QStringList{"add:120,35"};
        QTest::newRow("finished and result") << "both"
                                             << "35" << QStringList{"add:120,35"};
        QTest::newRow("volume out of range") << "both"
                                             << "65535" << QStringList{};
        QTest::newRow("cancelled") << "cancel"
                                   << "35" << QStringList{};
    }
    void add() {
        QFETCH(QString, how);
        QFETCH(QString, volume);
        QFETCH(QStringList, said);
        zmtest::ScriptedPrompts prompts;
        CalibrationPanel p;
        Asked asked(&p);
        auto fill_in = [volume](QDialog* d) {
            d->findChild<QLineEdit*>("le_dut_value")->setText("120");
            d->findChild<QLineEdit*>("le_dut_volume")->setText(volume);
        };
        if (how != "later")
            prompts.on_dialog = [how, fill_in](QDialog* d) {
                fill_in(d);
                if (how == "cancel")
                    return int(QDialog::Rejected);
                if (how == "both")
                    d->accept();
                return int(QDialog::Accepted);
            };
        click(p, "btn_ct_add_record");
        if (how == "later") {
            QDialog* d = p.findChild<QDialog*>();
            QVERIFY(d && d->isVisible());
            fill_in(d);
            d->accept();
        }
        QCOMPARE(asked.said, said);
        QCOMPARE(prompts.count("dialog"), 1);
    }

    // Removing asks about the selected row by its number from 1 and, once answered, names it only if it
    // still holds the point asked about.
    void remove_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("third row") << 2 << true << "" << QStringList{"remove:2"};
        QTest::newRow("answered no") << 2 << false << "" << QStringList{};
        QTest::newRow("no row selected") << -1 << true << "" << QStringList{};
        QTest::newRow("same table read again") << 1 << true << "same" << QStringList{"remove:1"};
        QTest::newRow("another point under the number") << 1 << true << "other" << QStringList{"dropped:1"};
        QTest::newRow("table shorter now") << 2 << true << "shorter" << QStringList{"dropped:2"};
        QTest::newRow("table emptied") << 0 << true << "empty" << QStringList{"dropped:0"};
    }
    void remove() {
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, said);
        AskingPrompts prompts;
        CalibrationPanel p;
        fill(p);
        Asked asked(&p);
        if (row >= 0)
            p.table()->selectRow(row);
        prompts.answers << (yes ? QMessageBox::Yes : QMessageBox::No);
        prompts.during = [&] {
            if (meanwhile == "same")
                fill(p);
            else if (meanwhile == "other")
                fill(p, {{100, 0}, {250, 15}, {300, 20}});
            else if (meanwhile == "shorter")
                fill(p, {{100, 0}, {200, 10}});
            else if (meanwhile == "empty")
                fill(p, {});
        };
        click(p, "btn_ct_remove_record");
        QCOMPARE(asked.said, said);
        if (row < 0) {
            QVERIFY(prompts.calls.isEmpty());
            return;
        }
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.calls[0].title, QString("Удаление записи калибровочной таблицы"));
        QCOMPARE(prompts.calls[0].text, QString("Удалить запись №%1 в калибровочной таблице?").arg(row + 1));
    }

    // The question runs a real event loop, in which the form goes on taking replies: a table read again
    // there, with another point under the asked number, gets nothing removed.
    void remove_with_the_table_read_again_inside_the_question() {
        zmtest::LoopingPrompts prompts;
        CalibrationPanel p;
        fill(p);
        Asked asked(&p);
        p.table()->selectRow(1);
        prompts.inside_kind = "question";
        prompts.inside = [&p] {
            QTimer::singleShot(0, &p, [&p] { fill(p, {{100, 0}, {250, 15}, {300, 20}}); });
        };
        click(p, "btn_ct_remove_record");
        QCOMPARE(prompts.boxes.size(), 1);
        QVERIFY(prompts.boxes[0].ended_itself);
        QCOMPARE(p.table()->item(1, 0)->text(), QString("250"));
        QCOMPARE(asked.said, QStringList{"dropped:1"});
    }

    // An import is planned against the form's own record numbers (a table with gaps), and only for the
    // table the technician saw when confirming it.
    void import_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("last_prompt");
        QTest::newRow("one changed, one added")
            << QByteArray("reading;volume\n100;0\n250;15\n300;20\n400;30\n") << ""
            << QStringList{"import:-3|+250/15,+400/30"} << "question";
        QTest::newRow("two removed") << QByteArray("300;20\n") << "" << QStringList{"import:-3,-0|"}
                                     << "question";
        QTest::newRow("table read again with other points")
            << QByteArray("100;0\n") << "other" << QStringList{} << "critical";
        QTest::newRow("form lost the table")
            << QByteArray("100;0\n") << "lost" << QStringList{} << "critical";
        QTest::newRow("too many rows for this sensor")
            << QByteArray("1;1\n2;2\n3;3\n4;4\n5;5\n") << "" << QStringList{} << "critical";
    }
    void import() {
        QFETCH(QByteArray, file);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, said);
        QFETCH(QString, last_prompt);
        QTemporaryDir dir;
        const QString path = dir.filePath("table.csv");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        AskingPrompts prompts;
        CalibrationPanel p;
        p.set_import_rows_max(4);
        // The form's table: records 0, 3 and 5 filled.
        QVector<int> numbers{0, 3, 5};
        QVector<t_ct_row> rows{{100, 0}, {200, 10}, {300, 20}};
        bool known = true;
        p.set_rows_source([&](QVector<int>* n, QVector<t_ct_row>* r) {
            *n = numbers;
            *r = rows;
            return known;
        });
        Asked asked(&p);
        prompts.files << path;
        prompts.answers << QMessageBox::Yes;
        prompts.during = [&] {
            if (meanwhile == "other")
                rows[1] = {200, 11};
            else if (meanwhile == "lost")
                known = false;
        };
        click(p, "btn_ct_import_csv");
        QCOMPARE(asked.said, said);
        QCOMPARE(prompts.calls.last().kind, last_prompt);
    }

    // Without a table known to the form nothing is asked at all.
    // Sorted by a header click, the rows follow the numbers (not their text: 2000 after 300); whatever
    // the order on screen, a removal names the record the row shows and the table reads back in record
    // order.
    void sorted_by_value_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks"); // 1: ascending, 2: descending
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("removed"); // selecting the first row on screen
        QTest::newRow("reading, ascending") << 0 << 1 << "40 300 2000"
                                            << "remove:2";
        QTest::newRow("reading, descending") << 0 << 2 << "2000 300 40"
                                             << "remove:0";
        QTest::newRow("volume, ascending") << 1 << 1 << "300 2000 40"
                                           << "remove:1";
        QTest::newRow("volume, descending") << 1 << 2 << "40 2000 300"
                                            << "remove:2";
    }
    void sorted_by_value() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QString, shown);
        QFETCH(QString, removed);
        zmtest::ScriptedPrompts prompts;
        prompts.answers << QMessageBox::Yes;
        CalibrationPanel p;
        Asked asked(&p);
        fill(p, {{2000, 50}, {300, 5}, {40, 100}});
        auto* t = p.findChild<QTableWidget*>("tw_calibration_table");
        for (int i = 0; i < clicks; ++i)
            emit t->horizontalHeader()->sectionClicked(column);
        QStringList readings;
        for (int r = 0; r < t->rowCount(); ++r)
            readings << t->item(r, 0)->text();
        QCOMPARE(readings.join(' '), shown);
        QCOMPARE(p.shown_rows().size(), 3);
        QCOMPARE(p.shown_rows().first().reading, uint16_t(2000)); // record order kept
        t->selectRow(0);
        click(p, "btn_ct_remove_record");
        QCOMPARE(asked.said, QStringList{removed});
        // A table read again shows the sensor's order until it is sorted again.
        fill(p, {{2000, 50}, {300, 5}});
        QCOMPARE(t->item(0, 0)->text(), QString("2000"));
        QVERIFY(!t->horizontalHeader()->isSortIndicatorShown());
    }

    void import_and_export_need_a_known_table() {
        zmtest::ScriptedPrompts prompts;
        CalibrationPanel p;
        fill(p);
        p.set_rows_source([](QVector<int>*, QVector<t_ct_row>*) { return false; });
        Asked asked(&p);
        click(p, "btn_ct_import_csv");
        click(p, "btn_ct_export_csv");
        QVERIFY(prompts.calls.isEmpty());
        QVERIFY(asked.said.isEmpty());
    }
};

ZM_TEST(CalibrationPanelTest)
#include "test_calibrationpanel.moc"
