/*
 * Drives the sensor tab through its buttons and scripted dialogs against a simulated sensor and
 * checks the frames the form's queue sends. act() plays one named technician action.
 * order_of_frames runs any setup actions one at a time, each settled, then fires the actions under
 * test back to back with no settling between them. It settles once and compares the recorded
 * frames with the expected list. It also checks that the queue drained, that no critical box came
 * up, and that the record counts on the sensor and in the tab agree with the adds and removes
 * asked for.
 */
#include "common/clock.h"
#include "link/tcbaseexchanger.h"
#include "lls/ctvaluesinputdialog.h"
#include "lls/llsnetworkdialog.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "llsqueuerig.h"
#include "simlib/llssimsensor.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace zmtest;

namespace {
using llsrig::QueueRig;

// One technician action on the tab, played through its buttons and dialogs.
void act(QueueRig& rig, ScriptedPrompts& prompts, const QString& action) {
    if (action == "cal") {
        // The calibration asks for its value through an integer input dialog; 100 is entered and
        // accepted.
        rig.tab->on_btn_calibrate_empty_clicked();
        auto* d = rig.dialog<QInputDialog>();
        QVERIFY(d);
        d->setIntValue(100);
        d->accept();
    } else if (action == "add") {
        rig.tab->on_btn_ct_add_record_clicked();
        auto* d = rig.dialog<CTValuesInputDialog>();
        QVERIFY(d);
        // A reading the sensor's table does not hold yet: each add is a new record.
        static int next_reading = 30000;
        d->findChild<QLineEdit*>("le_dut_value")->setText(QString::number(next_reading += 10));
        d->findChild<QLineEdit*>("le_dut_volume")->setText("35");
        d->accept();
    } else if (action == "remove") {
        auto* tw = rig.tab->findChild<QTableWidget*>("tw_calibration_table");
        QVERIFY(tw->rowCount() > 0);
        // Row 0 is selected so the remove has a record to act on; the Yes queued next answers the
        // tab's confirmation question.
        tw->selectRow(0);
        prompts.answers << QMessageBox::Yes;
        rig.tab->on_btn_ct_remove_record_clicked();
    } else if (action == "save") {
        auto* le = rig.tab->findChild<QLineEdit*>("le_freq_min");
        // Lowering the field by 500 from whatever the tab last showed guarantees a changed value
        // to save.
        le->setText(QString::number(le->text().toInt() - 500));
        rig.tab->on_btn_save_changes_clicked();
    } else if (action == "network") {
        rig.tab->on_btn_network_settings_clicked();
        auto* d = rig.dialog<LLSNetworkDialog>();
        QVERIFY(d);
        d->findChild<QComboBox*>("cb_port_speed")->setCurrentText("9600");
        // Address 6 is the one the later frames of "move the sensor, then add" carry.
        d->findChild<QLineEdit*>("le_net_address")->setText("6");
        prompts.answers << QMessageBox::Yes;
        d->accept();
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}
} // namespace

class LLSQueueTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    // Actions close together (no tick between them) reach the sensor in the order they were caused, every
    // write is sent, and each action's re-reads follow its write.
    void order_of_frames_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("calibrate, then add a record")
            << QStringList{} << QStringList{"cal", "add"}
            << QStringList{"W16@5", "R4@5", "R5@5", "R14@5", "W20@5", "R7@5", "R8@5"};
        QTest::newRow("calibrate, then edit and save")
            << QStringList{} << QStringList{"cal", "save"}
            << QStringList{"W16@5", "R4@5", "R5@5", "R14@5", "W4@5"};
        QTest::newRow("save, then calibrate") << QStringList{} << QStringList{"save", "cal"}
                                              << QStringList{"W4@5", "W16@5", "R4@5", "R5@5", "R14@5"};
        QTest::newRow("add twice") << QStringList{} << QStringList{"add", "add"}
                                   << QStringList{"W20@5", "R7@5", "R8@5", "W20@5", "R7@5", "R8@5"};
        QTest::newRow("remove twice") << QStringList{"add", "add"} << QStringList{"remove", "remove"}
                                      << QStringList{"W21@5", "R7@5", "R8@5", "W21@5", "R7@5", "R8@5"};
        QTest::newRow("remove, then add") << QStringList{"add"} << QStringList{"remove", "add"}
                                          << QStringList{"W21@5", "R7@5", "R8@5", "W20@5", "R7@5", "R8@5"};
        QTest::newRow("add, then move the sensor") << QStringList{} << QStringList{"add", "network"}
                                                   << QStringList{"W20@5", "R7@5", "R8@5", "W0@5", "W1@5"};
        QTest::newRow("move the sensor, then add") << QStringList{} << QStringList{"network", "add"}
                                                   << QStringList{"W0@5", "W1@5", "W20@6", "R7@6", "R8@6"};
    }
    void order_of_frames() {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, expected);
        ScriptedPrompts prompts;
        QueueRig rig;
        for (const QString& a : setup) {
            act(rig, prompts, a);
            rig.settle();
        }
        // Counted after setup so the final checks only account for the actions under test;
        // "remove, then add" after one setup add ends with the count it started from.
        const int records_before = int(rig.line.sensors().front().ct_records().size());
        rig.recording = true;
        for (const QString& a : actions)
            act(rig, prompts, a);
        rig.settle();
        QCOMPARE(rig.sent, expected);
        QVERIFY(rig.form.queue().isEmpty());
        QCOMPARE(prompts.count("critical"), 0);
        // What the sensor holds agrees with what was asked of it.
        const int adds = int(actions.count("add")), removes = int(actions.count("remove"));
        QCOMPARE(int(rig.line.sensors().front().ct_records().size()), records_before + adds - removes);
        // and the tab shows the sensor's table, not a stale one.
        QCOMPARE(rig.tab->findChild<QTableWidget*>("tw_calibration_table")->rowCount(),
                 records_before + adds - removes);
    }

    // After a calibration the tab learns the sensor's new flags without re-identifying it.
    void calibration_rereads_the_flags() {
        ScriptedPrompts prompts;
        QueueRig rig;
        auto* state = rig.tab->findChild<QLabel*>("lbl_empty_state");
        // Before any calibration the label reports the sensor as not calibrated for the empty
        // level; after "cal" settles it must report it calibrated, which needs the flags to have
        // been read again.
        QCOMPARE(state->text(), QString("ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень"));
        act(rig, prompts, "cal");
        rig.settle();
        QCOMPARE(state->text(), QString("ДУТ ОТКАЛИБРОВАН на пустой уровень"));
    }
};

ZM_TEST(LLSQueueTest)
#include "test_llsqueue.moc"
