/*
 * Drives an LLS tab through its buttons and dialogs against a QueueRig and its simulated line.
 * With rig.recording on, the rig collects sent frames in rig.sent as "W<index>@<address>" for
 * writes and "R<index>@<address>" for reads. act and table_act play technician actions. add_noise
 * makes the line drop requests or replies, and sensor_table and shown_table render the sensor's
 * and the tab's calibration tables as "value/volume" strings. The tests check that actions close
 * together reach the sensor in the order caused, that a lost table reply is resent only when a
 * readback shows no effect, and that calibration refreshes the state label. init switches to the
 * manual clock and cleanup switches back.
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
        rig.tab->on_btn_calibrate_empty_clicked();
        auto* d = rig.dialog<QInputDialog>();
        QVERIFY(d);
        // Answers the calibration dialog with 100. In order_of_frames this gives a write of index
        // 16 followed by reads of 4, 5 and 14.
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
        tw->selectRow(0);
        prompts.answers << QMessageBox::Yes;
        rig.tab->on_btn_ct_remove_record_clicked();
    } else if (action == "save") {
        auto* le = rig.tab->findChild<QLineEdit*>("le_freq_min");
        // Lowering le_freq_min by 500 guarantees a change to save, which the expected frames show
        // as a write of index 4.
        le->setText(QString::number(le->text().toInt() - 500));
        rig.tab->on_btn_save_changes_clicked();
    } else if (action == "network") {
        rig.tab->on_btn_network_settings_clicked();
        auto* d = rig.dialog<LLSNetworkDialog>();
        QVERIFY(d);
        // Port speed 9600 and address 6, confirmed with Yes. The expected frames write indexes 0
        // and 1 at address 5, and later frames go to address 6.
        d->findChild<QComboBox*>("cb_port_speed")->setCurrentText("9600");
        d->findChild<QLineEdit*>("le_net_address")->setText("6");
        prompts.answers << QMessageBox::Yes;
        d->accept();
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}
// A calibration-table action with the exact record: "add 120/35" adds (120, 35), "remove 1" removes the
// record in row 1 of the tab's table.
void table_act(QueueRig& rig, ScriptedPrompts& prompts, const QString& action) {
    // "add V/W" splits words[1] at '/' into reading and volume. Any other first word removes the
    // table row given by words[1].
    const QStringList words = action.split(' ');
    if (words.value(0) == "add") {
        rig.tab->on_btn_ct_add_record_clicked();
        auto* d = rig.dialog<CTValuesInputDialog>();
        QVERIFY(d);
        d->findChild<QLineEdit*>("le_dut_value")->setText(words.value(1).section('/', 0, 0));
        d->findChild<QLineEdit*>("le_dut_volume")->setText(words.value(1).section('/', 1, 1));
        d->accept();
    } else {
        auto* tw = rig.tab->findChild<QTableWidget*>("tw_calibration_table");
        tw->selectRow(words.value(1).toInt());
        // The Yes answer is queued before the click because the removal asks for confirmation, and
        // ScriptedPrompts answers from this list.
        prompts.answers << QMessageBox::Yes;
        rig.tab->on_btn_ct_remove_record_clicked();
    }
}

// "reply 20 x2": the replies to the next two writes of parameter 20 are lost; "request 21": the next
// write of parameter 21 never reaches the sensor.
void add_noise(LLSSimSensor::Line& line, const QString& noise) {
    const QStringList words = noise.split(' ');
    // An optional "xN" third word sets the count: "x2" gives 2. Without it, one frame is lost.
    const int times = words.size() > 2 ? words[2].mid(1).toInt() : 1;
    line.add_noise(words[0] == "reply" ? LLSSimSensor::Line::Loss::Reply : LLSSimSensor::Line::Loss::Request,
                   uint8_t(words[1].toInt()), times);
}

// Lists the simulated sensor's records in its own order, e.g. "0/0 1024/60".
QString sensor_table(LLSSimSensor& s) {
    QStringList out;
    for (const zm::t_ct_record& r : s.ct_records())
        out << QString("%1/%2").arg(r.value).arg(r.volume);
    return out.join(' ');
}

// Reads columns 0 and 1 of every row as "value/volume", so it compares directly with sensor_table.
QString shown_table(LLSTab* tab) {
    auto* tw = tab->findChild<QTableWidget*>("tw_calibration_table");
    QStringList out;
    for (int r = 0; r < tw->rowCount(); ++r)
        out << tw->item(r, 0)->text() + "/" + tw->item(r, 1)->text();
    return out.join(' ');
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
        // setup actions are played and settled before recording starts. The actions are then
        // played with no settle between them, so their commands queue up together. A calibration
        // re-reads 4, 5 and 14, and adds and removes re-read 7 and 8. The network change writes 0
        // then 1, and anything after it goes to the new address 6.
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
        // The count is taken after setup, so the final check allows only the adds and removes of
        // this row.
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

    // A calibration-table command whose reply was lost is sent again only when the table read back shows
    // it did not take effect; the sensor ends with exactly the table the technician asked for. The
    // simulated sensor starts with 0/0 1024/60 2048/125 3072/190 4095/250.
    void lost_table_reply_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("noise");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("boxes");
        // reread is the normal refresh after a confirmed table write. readback, which starts with
        // index 6, is the read that decides whether a write with a lost reply or request took
        // effect.
        const QStringList reread{"R7@5", "R8@5"};
        const QStringList readback{"R6@5", "R7@5", "R8@5"};
        QTest::newRow("lost reply to an add") << QStringList{"add 120/35"} << QStringList{"reply 20"}
                                              << QStringList{"W20@5"} + readback + reread
                                              << "0/0 120/35 1024/60 2048/125 3072/190 4095/250" << 0;
        QTest::newRow("lost reply to a remove")
            << QStringList{"remove 1"} << QStringList{"reply 21"} << QStringList{"W21@5"} + readback + reread
            << "0/0 2048/125 3072/190 4095/250" << 0;
        QTest::newRow("lost replies to an add and then a remove")
            << QStringList{"add 120/35", "remove 2"} << QStringList{"reply 20", "reply 21"}
            << QStringList{"W20@5"} + readback + reread + QStringList{"W21@5"} + readback + reread
            << "0/0 120/35 2048/125 3072/190 4095/250" << 0;
        QTest::newRow("replies to two removes lost")
            << QStringList{"remove 1", "remove 1"} << QStringList{"reply 21 x2"}
            << QStringList{"W21@5"} + readback + reread + QStringList{"W21@5"} + readback + reread
            << "0/0 3072/190 4095/250" << 0;
        // The first write is lost, so readback shows no change and the write is sent again. Its
        // reply is lost too, so a second readback shows the record is there and only the normal
        // reread follows.
        QTest::newRow("add not heard, then its reply lost")
            << QStringList{"add 120/35"} << QStringList{"request 20", "reply 20"}
            << QStringList{"W20@5"} + readback + QStringList{"W20@5"} + readback + reread
            << "0/0 120/35 1024/60 2048/125 3072/190 4095/250" << 0;
        // The second send is answered, so no readback follows it, only the normal reread.
        QTest::newRow("remove not heard: sent again")
            << QStringList{"remove 1"} << QStringList{"request 21"}
            << QStringList{"W21@5"} + readback + QStringList{"W21@5"} + reread
            << "0/0 2048/125 3072/190 4095/250" << 0;
        // Ten unheard writes, each checked by a readback, and then the critical message. The table
        // keeps its starting records.
        QStringList never;
        for (int i = 0; i < 10; ++i)
            never << QStringList{"W21@5"} + readback;
        QTest::newRow("remove never heard: ten sends, then the error")
            << QStringList{"remove 1"} << QStringList{"request 21 x10"} << never + reread
            << "0/0 1024/60 2048/125 3072/190 4095/250" << 1;
    }
    void lost_table_reply() {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, noise);
        QFETCH(QStringList, frames);
        QFETCH(QString, table);
        QFETCH(int, boxes);
        ScriptedPrompts prompts;
        QueueRig rig;
        // Noise is set before recording, and each action is settled before the next. So every
        // sequence in frames belongs to one action at a time.
        for (const QString& n : noise)
            add_noise(rig.line, n);
        rig.recording = true;
        for (const QString& a : actions) {
            table_act(rig, prompts, a);
            rig.settle();
        }
        QCOMPARE(rig.sent, frames);
        QVERIFY(rig.form.queue().isEmpty());
        QCOMPARE(sensor_table(rig.line.sensors().front()), table);
        QCOMPARE(shown_table(rig.tab), table);
        QCOMPARE(prompts.count("critical"), boxes);
        if (boxes)
            QCOMPARE(prompts.calls.last().text, QString("Ошибка отправки команды на датчик 5"));
    }

    // After a calibration the tab learns the sensor's new flags without re-identifying it.
    void calibration_rereads_the_flags() {
        ScriptedPrompts prompts;
        QueueRig rig;
        // The label reflects the calibration state the tab last read. After calibrating and
        // settling it must show the new state without the sensor being searched for again.
        auto* state = rig.tab->findChild<QLabel*>("lbl_empty_state");
        QCOMPARE(state->text(), QString("ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень"));
        act(rig, prompts, "cal");
        rig.settle();
        QCOMPARE(state->text(), QString("ДУТ ОТКАЛИБРОВАН на пустой уровень"));
    }
};

ZM_TEST(LLSQueueTest)
#include "test_llsqueue.moc"
