// The pouring wizard on an LLS sensor tab, against a simulated sensor standing in a horizontal
// cylindrical tank, through the form's queue.
#include "calibration/pouringwizard.h"
#include "journal/journalwait.h"
#include "lls/llsqueuerig.h"
#include "pouringdriver.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"
#include "support/while_box_open.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using llsrig::QueueRig;

namespace {
QVector<t_ct_row> sensor_table(LLSSimSensor& s) {
    QVector<t_ct_row> out;
    for (const zm::t_ct_record& r : s.ct_records())
        out << t_ct_row{r.value, r.volume};
    return out;
}

// A tank of 1000 litres whose probe reads 120 empty and 3980 full.
struct Bench {
    zmtest::InstalledJournal journal; // first in, last out: the form writes to it to the end
    zmtest::ScriptedPrompts prompts;
    QueueRig rig;
    SimTank tank{1000, 120, 3980};
    pourtest::Driver d;
    bool line_up = true;

    Bench() {
        rig.line.sensors().front().set_tank(&tank);
        d.tank = &tank;
        d.tick = [this] {
            if (line_up) {
                rig.tick();
            } else {
                // The sensor is gone: the form asks and nobody answers.
                zm::testing::advance_clock(500);
                rig.form.on_idle_inner();
                rig.wire.frames.clear();
            }
        };
    }
    LLSSimSensor& sensor() { return rig.line.sensors().front(); }
    bool open() {
        rig.tab->findChild<QPushButton*>("btn_pouring")->click();
        d.wizard = rig.tab->findChild<PouringWizard*>();
        return d.wizard != nullptr;
    }
    // Every remark shows whole in the list: wrapped within its width, never cut off at its edge.
    bool warnings_fit() const {
        auto* list = d.w<QListWidget>("lw_warnings");
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualItemRect(list->item(i));
            const QRect need = list->fontMetrics().boundingRect(QRect(0, 0, r.width(), 100000),
                                                                Qt::TextWordWrap, list->item(i)->text());
            if (r.right() >= list->viewport()->width() || need.height() > r.height())
                return false;
        }
        return list->count() > 0;
    }
    QStringList table_writes() const { return rig.sent.filter(QRegularExpression("^W2[01]@")); }
};
} // namespace

class PouringLLSTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        zm::testing::use_manual_clock();
        pourtest::forget_sessions();
    }
    void cleanup() { zm::testing::use_real_clock(); }

    // Fifteen portions fill the sensor's sixteen records. Every point lies within a unit of the tank's
    // curve, the sensor's old table goes first (removals, then additions, then the read-back) and the
    // table read back holds exactly the points.
    void full_table_follows_the_tank() {
        Bench b;
        QVERIFY(b.open());
        b.rig.recording = true;
        b.d.set_up(1000, 15);
        b.d.click("btn_start");
        QVERIFY(b.d.run_to_review());
        const QVector<t_pouring_point> pts = b.d.wizard->points();
        QCOMPARE(pts.size(), 16);
        for (const t_pouring_point& p : pts)
            QVERIFY2(
                std::abs(p.reading - b.tank.curve(p.litres)) <= 1.0,
                qPrintable(
                    QString("%1 l: %2 against %3").arg(p.litres).arg(p.reading).arg(b.tank.curve(p.litres))));
        QVERIFY(b.table_writes().isEmpty());
        QVERIFY(QFile::exists("pouring/lls_5.json"));
        QVERIFY(b.d.warnings().join("\n").contains("Замечаний нет"));
        // Saved as the CSV the tab imports: reading first, then litres.
        QTemporaryDir dir;
        const QString csv = dir.filePath("tank.csv");
        b.prompts.on_dialog = [csv](QDialog* dlg) {
            qobject_cast<QFileDialog*>(dlg)->selectFile(csv);
            return int(QDialog::Accepted);
        };
        b.d.click("btn_save_csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const t_calibration_csv::Parsed parsed =
            t_calibration_csv::parse(f.readAll(), t_calibration_csv::LLS_ROWS_MAX);
        QVERIFY2(parsed.ok, qPrintable(parsed.message()));
        QCOMPARE(parsed.rows, t_pouring_plan::rows(pts));

        b.d.click("btn_write");
        QVERIFY(b.d.wait_finished());
        QStringList expected;
        for (int i = 0; i < 5; ++i)
            expected << "W21@5";
        for (int i = 0; i < 16; ++i)
            expected << "W20@5";
        expected << "R7@5"
                 << "R8@5";
        QCOMPARE(b.rig.sent.filter(QRegularExpression("^(W2[01]|R[78])@")), expected);
        QVERIFY(t_pouring_plan::same_records(sensor_table(b.sensor()), t_pouring_plan::rows(pts)));
        QVERIFY2(b.d.text("lbl_write_state").contains("ровно эти точки (16)"),
                 qPrintable(b.d.text("lbl_write_state")));
        QVERIFY(!QFile::exists("pouring/lls_5.json"));
        // The journal: the table the sensor now holds, once, after its records' own entries.
        QString table;
        for (const t_ct_row& r : sensor_table(b.sensor()))
            table += QString("%1;%2\n").arg(r.reading).arg(r.volume);
        const QStringList rows = b.journal.rows();
        QCOMPARE(rows.filter(QRegularExpression("^ct_table\\|")), QStringList{"ct_table|ok||||" + table});
        QVERIFY2(rows.last().startsWith("ct_table|"), qPrintable(rows.last()));
    }

    // A tank that never calms down: the indicator keeps starting again and no point is taken by itself.
    void a_restless_tank_is_never_taken() {
        Bench b;
        b.tank.unrest_units = 8;
        QVERIFY(b.open());
        b.d.set_up(1000, 10);
        b.d.click("btn_start");
        auto* bar = b.d.w<QProgressBar>("pb_settle");
        int drops = 0, highest = 0, last = 0;
        for (int i = 0; i < 240; ++i) {
            b.d.tick();
            drops += bar->value() < last;
            highest = std::max(highest, bar->value());
            last = bar->value();
        }
        QVERIFY(b.d.wizard->points().isEmpty());
        QVERIFY2(drops >= 20, qPrintable(QString::number(drops)));
        QVERIFY(highest < 100);
        QVERIFY(b.d.wizard->settle_rule().restarts() >= 20);
        // The technician may still take the reading as it stands.
        b.d.click("btn_take");
        QCOMPARE(b.d.wizard->points().size(), 1);
    }

    // The sensor's table kept: its five records stay, the points join them, and only additions go out.
    void a_kept_table_gets_the_points_added() {
        Bench b;
        QVERIFY(b.open());
        b.rig.recording = true;
        b.d.set_up(1000, 3, false);
        b.d.click("btn_start");
        QVERIFY(b.d.run_to_review());
        const QVector<t_ct_row> before = sensor_table(b.sensor());
        b.d.click("btn_write");
        QVERIFY(b.d.wait_finished());
        QCOMPARE(b.table_writes(), (QStringList{"W20@5", "W20@5", "W20@5", "W20@5"}));
        QVERIFY(t_pouring_plan::same_records(sensor_table(b.sensor()),
                                             before + t_pouring_plan::rows(b.d.wizard->points())));
        QVERIFY(b.d.text("lbl_write_state").contains("ровно эти точки (4) и свои прежние записи (5)"));
    }

    // "Налито" pressed before any fuel went in: the steady reading is the previous point's, so nothing is
    // taken by itself; the technician is told, and may still take it by hand.
    void an_unchanged_reading_is_not_taken_twice() {
        Bench b;
        QVERIFY(b.open());
        b.d.set_up(1000, 4);
        b.d.click("btn_start");
        QVERIFY(b.d.wait_point());
        b.d.click("btn_poured");
        QVERIFY(!b.d.wait_point(80));
        QVERIFY2(b.d.text("lbl_settle").contains("не отличаются от предыдущей точки"),
                 qPrintable(b.d.text("lbl_settle")));
        // Poured after all: the step goes on as usual.
        b.tank.pour(250, zm::now_ms());
        QVERIFY(b.d.wait_point());
        QVERIFY(std::abs(b.d.wizard->points().last().reading - b.tank.curve(250)) <= 1.0);
    }

    // A leak between two portions: the reading falls, and the review says so at that point without
    // refusing the write.
    void a_falling_reading_is_warned_at_review() {
        Bench b;
        QVERIFY(b.open());
        b.d.set_up(1000, 3);
        b.d.click("btn_start");
        QVERIFY(b.d.wait_point());
        b.d.pour(); // 333 l
        QVERIFY(b.d.wait_point());
        b.d.drain(200);
        QVERIFY(b.d.wait_point());
        b.d.pour(); // up to 1000 l
        QVERIFY(b.d.wait_point());
        QCOMPARE(b.d.page(), int(PouringWizard::PAGE_REVIEW));
        const QStringList warnings = b.d.warnings();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith("Точка 3: показание"), qPrintable(warnings.first()));
        QVERIFY(b.d.w<QPushButton>("btn_write")->isEnabled());

        // The technician corrects the reading in the table: the warning goes. A reading the table holds
        // already cannot be written (the sensor keeps one record per reading).
        auto* table = b.d.w<QTableWidget>("tw_points");
        const int above = (b.d.wizard->points()[1].reading + b.d.wizard->points()[3].reading) / 2;
        table->item(2, 1)->setText(QString::number(above));
        QCOMPARE(b.d.wizard->points()[2].reading, above);
        QCOMPARE(b.d.warnings(), QStringList{"Замечаний нет"});
        table->item(2, 1)->setText(QString::number(b.d.wizard->points()[0].reading));
        QVERIFY(!b.d.w<QPushButton>("btn_write")->isEnabled());
        // Why it cannot be written is read in full, however long the remark.
        QVERIFY(b.d.warnings().join("\n").contains("датчик хранит одну запись на показание"));
        QVERIFY(b.warnings_fit());
        table->item(2, 1)->setText("abc");
        QCOMPARE(table->item(2, 1)->text(), QString::number(b.d.wizard->points()[0].reading));
        // Removing the point leaves three that rise.
        table->selectRow(2);
        b.d.click("btn_remove_point");
        QCOMPARE(b.d.wizard->points().size(), 3);
        QCOMPARE(b.d.warnings(), QStringList{"Замечаний нет"});
        QVERIFY(b.d.w<QPushButton>("btn_write")->isEnabled());
    }

    // The technician pours a little less than planned and says so; then redoes the step, which settles
    // again at the same level and keeps the litres given.
    void a_step_takes_the_litres_poured_and_can_be_redone() {
        Bench b;
        QVERIFY(b.open());
        b.d.set_up(1000, 4);
        b.d.click("btn_start");
        QVERIFY(b.d.wait_point());
        QCOMPARE(b.d.w<QSpinBox>("sb_litres")->value(), 250);
        b.tank.pour(240, zm::now_ms());
        b.d.w<QSpinBox>("sb_litres")->setValue(240);
        b.d.click("btn_poured");
        QVERIFY(b.d.wait_point());
        const t_pouring_point first = b.d.wizard->points().last();
        QCOMPARE(first.litres, 240);
        QVERIFY(std::abs(first.reading - b.tank.curve(240)) <= 1.0);
        QVERIFY(!b.d.w<QPushButton>("btn_take")->isEnabled()); // waits for the next portion

        b.d.click("btn_redo");
        QCOMPARE(b.d.wizard->points().size(), 1);
        QCOMPARE(b.d.w<QSpinBox>("sb_litres")->value(), 240);
        QVERIFY(b.d.w<QPushButton>("btn_poured")->isEnabled() == false);
        QVERIFY(b.d.wait_point());
        QCOMPARE(b.d.wizard->points().size(), 2);
        QCOMPARE(b.d.wizard->points().last().litres, 240);
        QVERIFY(std::abs(b.d.wizard->points().last().reading - b.tank.curve(240)) <= 1.0);
    }

    // The settle rule the technician chose is the next wizard's default; and with the sensor's table
    // kept, the plan leaves room for its records.
    void setup_remembers_the_rule_and_respects_a_kept_table() {
        Bench b;
        QVERIFY(b.open());
        QCOMPARE(b.d.w<QSpinBox>("sb_band")->value(), 2);
        QCOMPARE(b.d.w<QSpinBox>("sb_seconds")->value(), 10);
        QCOMPARE(b.d.w<QSpinBox>("sb_count")->maximum(), 15);
        b.d.w<QCheckBox>("cb_replace")->setChecked(false);
        // Five records stay: eleven points are left, the empty tank's among them.
        QCOMPARE(b.d.w<QSpinBox>("sb_count")->maximum(), 10);
        b.d.w<QRadioButton>("rb_by_portion")->setChecked(true);
        b.d.w<QSpinBox>("sb_portion")->setValue(90); // 12 portions
        QVERIFY(!b.d.w<QPushButton>("btn_start")->isEnabled());
        b.d.w<QSpinBox>("sb_portion")->setValue(100);
        QVERIFY(b.d.w<QPushButton>("btn_start")->isEnabled());
        b.d.w<QSpinBox>("sb_band")->setValue(5);
        b.d.w<QSpinBox>("sb_seconds")->setValue(20);
        b.d.click("btn_start");
        b.d.wizard->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.open());
        QCOMPARE(b.d.w<QSpinBox>("sb_band")->value(), 5);
        QCOMPARE(b.d.w<QSpinBox>("sb_seconds")->value(), 20);
    }

    // The sensor goes silent before Write: nothing reaches it, the points stay in the file, and the next
    // wizard for the same address offers them; carrying on from there ends with the table written.
    void a_lost_sensor_keeps_the_points_for_later() {
        Bench b;
        b.rig.recording = true;
        QVERIFY(b.open());
        b.d.set_up(1000, 4);
        b.d.click("btn_start");
        QVERIFY(b.d.wait_point());
        b.d.pour();
        QVERIFY(b.d.wait_point());
        b.line_up = false;
        for (int i = 0; i < 20 && !b.d.wizard->sensor_lost(); ++i)
            b.d.tick();
        QVERIFY(b.d.wizard->sensor_lost());
        QVERIFY(b.d.text("lbl_status").contains("ничего не записано"));
        QVERIFY(!b.d.w<QPushButton>("btn_poured")->isEnabled());
        b.d.wizard->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.rig.tab->findChild<PouringWizard*>() == nullptr);
        QVERIFY(QFile::exists("pouring/lls_5.json"));

        // The sensor answers again and the tab loads it anew.
        b.line_up = true;
        b.rig.settle();
        QCOMPARE(int(b.rig.tab->sensor_address), 5);
        b.prompts.answers << QMessageBox::Yes;
        QVERIFY(b.open());
        QCOMPARE(b.prompts.calls.last().kind, QString("question"));
        QVERIFY2(b.prompts.calls.last().text.contains("взято точек 2 из 5"),
                 qPrintable(b.prompts.calls.last().text));
        QCOMPARE(b.d.wizard->points().size(), 2);
        QCOMPARE(b.d.page(), int(PouringWizard::PAGE_POUR));
        QVERIFY(b.table_writes().isEmpty());
        // The tank kept its 250 litres meanwhile; the next portion goes on from there.
        while (b.d.page() == PouringWizard::PAGE_POUR) {
            b.d.pour();
            QVERIFY(b.d.wait_point());
        }
        QCOMPARE(b.d.wizard->points().size(), 5);
        b.d.click("btn_write");
        QVERIFY(b.d.wait_finished());
        QVERIFY(t_pouring_plan::same_records(sensor_table(b.sensor()),
                                             t_pouring_plan::rows(b.d.wizard->points())));
        QVERIFY(b.d.text("lbl_write_state").contains("ровно эти точки (5)"));
    }

    // The sensor goes silent while the technician is asked whether to carry on: the wizard that opens
    // says so at once instead of waiting for readings that will not come.
    void a_sensor_lost_while_resumption_is_asked_is_reported() {
        Bench b;
        QVERIFY(
            pourtest::leave_session("pouring/lls_5.json", {0, 250, 500, 750, 1000}, {{0, 120}, {250, 1500}}));
        zmtest::WhileBoxOpen box(b.prompts);
        box.action = [&b] {
            b.line_up = false;
            for (int i = 0; i < 40 && b.rig.tab->sensor_address == 5; ++i)
                b.d.tick();
        };
        b.prompts.answers << QMessageBox::Yes;
        QVERIFY(b.open());
        QCOMPARE(b.prompts.count("question"), 1);
        QVERIFY(b.rig.tab->sensor_address != 5);
        QVERIFY(b.d.wizard->sensor_lost());
        QVERIFY2(b.d.text("lbl_status").contains("ничего не записано"), qPrintable(b.d.text("lbl_status")));
        QVERIFY(!b.d.w<QPushButton>("btn_take")->isEnabled());
    }

    // Points that the table the form read already holds still go through a read-back: the sensor may have
    // changed since (here it lost a record), and only what it answers now says it holds them.
    void nothing_to_change_is_still_read_back() {
        Bench b;
        QVector<t_pouring_point> points;
        QVector<int> plan;
        for (const t_ct_row& r : sensor_table(b.sensor())) {
            points << t_pouring_point{r.volume, r.reading};
            plan << r.volume;
        }
        QVERIFY(points.size() >= 2);
        QVERIFY(pourtest::leave_session("pouring/lls_5.json", plan, points));
        b.prompts.answers << QMessageBox::Yes;
        QVERIFY(b.open());
        QCOMPARE(b.d.page(), int(PouringWizard::PAGE_REVIEW));
        // Behind the form's back, the sensor's first record goes.
        t_param_value pv;
        pv.idx = zm::LLS_P_REMOVE_CT_REC_CMD;
        pv.len = 2;
        pv.set_number(0);
        pv.pin = QString::fromLatin1(LLSSimSensor::DEFAULT_PIN);
        b.rig.line.feed(zm::build_lls_write_param(5, pv), zm::now_ms());
        QCOMPARE(int(b.sensor().ct_records().size()), points.size() - 1);

        b.rig.recording = true;
        b.d.click("btn_write");
        QVERIFY(b.d.wait_finished());
        QVERIFY(b.table_writes().isEmpty());
        QCOMPARE(b.rig.sent.filter(QRegularExpression("^R[78]@")), (QStringList{"R7@5", "R8@5"}));
        const QString state = b.d.text("lbl_write_state");
        QVERIFY2(state.contains("отличается от записанной") && state.contains("Нет точек"),
                 qPrintable(state));
        QVERIFY(QFile::exists("pouring/lls_5.json"));
    }
};

ZM_TEST(PouringLLSTest)
#include "test_pouring_lls.moc"
