/*
 * Drives the adapter configuration form through a simulated HID adapter, comparing the requests it
 * writes against short request strings. A rig connects an exchanger to the simulated port,
 * attaches the form to a device holder and feeds answers back as type-11 packets through the
 * holder's dispatch, just as received packets arrive. Written reports are decoded into "R<id>" and
 * "W<id>=<value>" so a test can state the whole request sequence in one string. Time runs on a
 * manual clock moved only by tick, which makes resend and stall timing exact. Data-driven tests
 * encode sequences of ticks, answers and save presses as space-separated actions.
 */
#include "adapter/zmconfigdevice.h"
#include "common/clock.h"
#include "devices/zmdeviceholder.h"
#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace zmtest;
using namespace zmsim;

namespace {
// The configuration form on the simulated adapter; answers go in as packets through the holder.
struct ConfigRig {
    // The simulator comes before the exchanger because the exchanger is built from its port, and
    // members are constructed in declaration order.
    SimControl sim;
    tcHIDExchanger ex{sim.port()};
    ScriptedPrompts prompts;
    ZMDeviceHolder holder;
    // The form is handed to the holder in the constructor so that answers dispatched through the
    // holder reach it; tests reach it through this pointer.
    ZMConfigDevice* form = new ZMConfigDevice;

    ConfigRig() {
        // The manual clock is set before the link comes up, so every timeout the form measures
        // advances only through tick.
        zm::testing::use_manual_clock();
        ex.Connect();
        form->set_exchanger(&ex);
        form->on_hid_connect();
        holder.set_device(form);
    }
    // Switching back here keeps later tests from running on frozen time.
    ~ConfigRig() { zm::testing::use_real_clock(); }

    // A tick moves the clock by ms and then runs the form's idle handler, where it decides whether
    // to resend or start a request; 500 ms is the "t" action of the data tables.
    void tick(int ms = 500) {
        zm::testing::advance_clock(ms);
        form->on_idle_inner();
    }
    // Builds the packet the form takes as a configuration answer: byte 0 is 11, byte 1 the
    // parameter id, bytes 2..5 the value little-endian, the rest zero. For example, 57600 (0xE100)
    // gives 00 E1 00 00.
    void answer(int id, quint32 value) {
        QByteArray p(63, '\0');
        p[0] = 11;
        p[1] = static_cast<char>(id);
        for (int i = 0; i < 4; ++i)
            p[2 + i] = static_cast<char>(value >> (8 * i));
        holder.dispatch_packet(reinterpret_cast<uint8_t*>(p.data()));
    }
    // The configuration requests written since the last call: "R<id>" or "W<id>=<value>".
    QStringList requests() {
        // The last request is noted before the log is cleared, so echo can still answer it right
        // after this call has emptied the simulator's record.
        note_last_request();
        QStringList out;
        for (const Report& r : sim.written()) {
            // Only full 64-byte reports with report id 9 count. Byte 1 is 9 for a read and 10 for
            // a write, byte 2 is the id, and for a write bytes 3..6 are the value; any other type
            // shows as "?<type>" so unexpected traffic fails comparisons.
            if (r.size() != 64 || r[0] != 9)
                continue;
            if (r[1] == 9)
                out << "R" + QString::number(r[2]);
            else if (r[1] == 10)
                out << QString("W%1=%2").arg(r[2]).arg(zm::get_u32(&r[3]));
            else
                out << "?" + QString::number(r[1]);
        }
        // Clearing makes each call return only what went out since the previous call.
        sim.clear_written();
        return out;
    }
    // Answers the last configuration request as the adapter does: a write with the value written, a
    // read with 0.
    void echo() {
        note_last_request();
        QVERIFY2(!last_request.empty(), "no configuration request to answer");
        // A write is answered with the value it carried and a read with 0, so echo always confirms
        // the request it answers.
        answer(last_request[2], last_request[1] == 10 ? zm::get_u32(&last_request[3]) : 0);
    }
    Report last_request;
    // Walks the written reports from the newest backwards and keeps the first read or write
    // request; if none is present, last_request keeps whatever it held before.
    void note_last_request() {
        const auto written = sim.written();
        for (auto r = written.rbegin(); r != written.rend(); ++r)
            if (r->size() == 64 && (*r)[0] == 9 && ((*r)[1] == 9 || (*r)[1] == 10)) {
                last_request = *r;
                return;
            }
    }
    // The lookups go by object name and return null when the name is absent.
    QComboBox* box(const char* name) { return form->findChild<QComboBox*>(name); }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    QString status() { return form->findChild<QLabel*>("lbl_status")->text(); }
    // Reads every parameter the way the adapter would answer them.
    void read_all(quint32 can = 3, quint32 rs232 = 57600, quint32 rs485 = 9600) {
        // The first tick sends R0, and answering ids 0..6 in order walks the read chain to its
        // end; the closing requests() discards those reads so a test starts from an empty log with
        // R6 noted for echo.
        tick();
        // Ids 4 and 5 are the RS-232 and RS-485 speeds (save_writes_exact_bytes writes the RS-232
        // pick as W4); ids 1, 2, 3 and 6 have no box.
        const quint32 values[7] = {can, 1, 2, 3, rs232, rs485, 6};
        for (int id = 0; id < 7; ++id)
            answer(id, values[id]);
        requests();
    }
};
} // namespace

class ConfigDeviceTest : public QObject {
    Q_OBJECT
  private slots:
    // Before any read, the speed boxes and Save are off and the firmware controls are hidden; each
    // list is checked as text/data pairs, and the CAN box carries indices 1..5 rather than rates.
    void starts_disabled_with_the_lists() {
        ConfigRig rig;
        for (const char* name : {"cb_can_speed", "cb_rs485_speed", "cb_rs232_speed"})
            QVERIFY(!rig.box(name)->isEnabled());
        QVERIFY(!rig.button("btn_save")->isEnabled());
        QVERIFY(rig.form->findChild<QWidget*>("pb_update_fw")->isHidden());
        QVERIFY(rig.form->findChild<QWidget*>("lbl_update_fw")->isHidden());
        QComboBox* rs485 = rig.box("cb_rs485_speed");
        QStringList items;
        for (int i = 0; i < rs485->count(); ++i)
            items << rs485->itemText(i) + "/" + rs485->itemData(i).toString();
        QCOMPARE(items, QStringList({"4800/4800", "9600/9600", "19200/19200", "38400/38400", "57600/57600",
                                     "115200/115200"}));
        QComboBox* can = rig.box("cb_can_speed");
        items.clear();
        for (int i = 0; i < can->count(); ++i)
            items << can->itemText(i) + "/" + can->itemData(i).toString();
        QCOMPARE(items, QStringList({"50 kbps/1", "125 kbps/2", "250 kbps/3", "500 kbps/4", "1000 kbps/5"}));
    }

    // What goes out for a sequence of ticks, answers and save presses, in order.
    // Actions: "t" a 500 ms tick, "a<id>" an answer, "sy"/"sn" save answered Yes/No.
    void chain_order_data() {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("sent");
        // Each 500 ms tick resends R0 while parameter 0 is unanswered; after a0 the chain asks R1,
        // and the last tick adds nothing because R1 is only 500 ms old.
        QTest::newRow("parameter 0 asked every tick until it answers") << "t t t a0 t"
                                                                       << "R0 R0 R0 R1";
        QTest::newRow("read chain one request per answer") << "t a0 a1 a2 a3 a4 a5 a6 t t"
                                                           << "R0 R1 R2 R3 R4 R5 R6";
        // Both R0 requests get an answer, and the row expects each answer to move the chain on, so
        // seven answers cover R1 to R6.
        QTest::newRow("answers to both early requests each move the chain") << "t t a0 a0 a1 a2 a3 a4 a5"
                                                                            << "R0 R0 R1 R2 R3 R4 R5 R6";
        QTest::newRow("an answer after the end starts nothing") << "t a0 a1 a2 a3 a4 a5 a6 a6 a0"
                                                                << "R0 R1 R2 R3 R4 R5 R6";
        QTest::newRow("save No sends nothing") << "t a0 a1 a2 a3 a4 a5 a6 sn t"
                                               << "R0 R1 R2 R3 R4 R5 R6";
        // The save writes ids 0, 4 and 5 from the boxes, re-reads ids 1..3 which have no box, and
        // writes 85 to id 6; W0=3, W4 and W5 carry the values just read.
        QTest::newRow("save chain writes and re-reads")
            << "t a0 a1 a2 a3 a4 a5 a6 sy a0 a1 a2 a3 a4 a5 a6 t"
            << "R0 R1 R2 R3 R4 R5 R6 W0=3 R1 R2 R3 W4=57600 W5=9600 W6=85";
        // A 500 ms tick does not resend the open W0; the first a0 (value 3) confirms it and brings
        // R1, and the second a0 changes nothing.
        QTest::newRow("tick during a save leaves the write alone") << "t a0 a1 a2 a3 a4 a5 a6 sy t a0 a0"
                                                                   << "R0 R1 R2 R3 R4 R5 R6 W0=3 R1";
        // A save pressed while the read chain is at parameter 2 sends no write, and the chain goes
        // on with R3 and R4.
        QTest::newRow("save pressed mid-read is refused") << "t a0 a1 sy a2 a3"
                                                          << "R0 R1 R2 R3 R4";
    }
    void chain_order() {
        QFETCH(QString, actions);
        QFETCH(QString, sent);
        ConfigRig rig;
        // Answer values are looked up by id; 3, 57600 and 9600 are what the form later writes back
        // as W0, W4 and W5.
        const quint32 values[7] = {3, 11, 12, 13, 57600, 9600, 16};
        for (const QString& a : actions.split(' ')) {
            if (a == "t")
                rig.tick();
            else if (a == "sy" || a == "sn") {
                // The prompt answer is queued before the click so the scripted prompts have it
                // ready when the form asks its question.
                rig.prompts.answers << (a == "sy" ? QMessageBox::Yes : QMessageBox::No);
                rig.form->on_btn_save_clicked();
            } else {
                const int id = a.mid(1).toInt();
                rig.answer(id, values[id]);
            }
        }
        // Requests are collected once, after all actions, so the table gives the whole sequence in
        // order.
        QCOMPARE(rig.requests().join(' '), sent);
    }

    // Each answer is taken only by the request it answers (same parameter; for a write, the value
    // written): "Данные сохранены" means every write was confirmed, and Save needs every box read.
    // Actions as in chain_order, plus "e" the adapter's answer to the last request, "a<id>=<value>" an
    // answer, "T" a tick 2 s on. `sent` lists what went out after the first full read.
    void answers_matched_to_requests_data() {
        QTest::addColumn<bool>("read_first");
        QTest::addColumn<QString>("actions");
        // sent only covers what went out after read_all, which clears the log.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("save_enabled");
        // The echo confirms W0=3 and brings R1; a0=3 then answers a write no longer open and
        // starts nothing, so the save never finishes.
        QTest::newRow("late answer to the previous write") << true << "sy e a0=3"
                                                           << "W0=3 R1" << false << true;
        // Six echoes reach the final W6=85; an answer for id 5 while W6 is open is not taken, so
        // no "Данные сохранены".
        QTest::newRow("duplicate answer while the final write is open")
            << true << "sy e e e e e e a5=9600"
            << "W0=3 R1 R2 R3 W4=57600 W5=9600 W6=85" << false << true;
        // After four echoes W4 is open; a3=0 answers a parameter already done, so the 2 s tick
        // resends W4.
        QTest::newRow("lost write covered by a late answer")
            << true << "sy e e e e a3=0 T"
            << "W0=3 R1 R2 R3 W4=57600 W4=57600" << false << true;
        // An answer of 2 does not confirm a write of 3, so the write stays open and the 2 s tick
        // sends W0=3 again.
        QTest::newRow("write answered with another value") << true << "sy a0=2 T"
                                                           << "W0=3 W0=3" << false << true;
        // Four 500 ms ticks add up to 2 s, which resends the unanswered first write.
        QTest::newRow("lost first write sent again") << true << "sy t t t t"
                                                     << "W0=3 W0=3" << false << true;
        // Repeated a0 answers after the first are dropped, a1..a3 bring the chain to R4, and
        // answers for id 6 do not match R4; with the speeds never read, the save sends nothing and
        // Save stays disabled.
        QTest::newRow("speeds never read: Save stays off")
            << false << "t t t a0=3 a0=3 a0=3 a1=0 a2=0 a3=0 a6=0 a6=0 a6=0 sy"
            << "R0 R0 R0 R1 R2 R3 R4" << false << false;
    }
    void answers_matched_to_requests() {
        QFETCH(bool, read_first);
        QFETCH(QString, actions);
        QFETCH(QString, sent);
        QFETCH(bool, saved);
        QFETCH(bool, save_enabled);
        ConfigRig rig;
        if (read_first)
            rig.read_all();
        LogCapture log;
        QStringList out;
        // Requests are gathered after each action so the order of what went out is checked against
        // the actions that caused it.
        for (const QString& a : actions.split(' ')) {
            if (a == "t" || a == "T") {
                rig.tick(a == "t" ? 500 : 2000);
            } else if (a == "sy") {
                rig.prompts.answers << QMessageBox::Yes;
                rig.form->on_btn_save_clicked();
            } else if (a == "e") {
                rig.echo();
            } else {
                rig.answer(a.mid(1).section('=', 0, 0).toInt(), a.section('=', 1).toUInt());
            }
            out << rig.requests();
        }
        QCOMPARE(out.join(' '), sent);
        // The save's end is checked both in the log and on the status label.
        QCOMPARE(log.contains("Данные сохранены"), saved);
        QCOMPARE(rig.status() == "Данные сохранены", saved);
        QCOMPARE(rig.button("btn_save")->isEnabled(), save_enabled);
    }

    void read_chain_fills_the_form() {
        ConfigRig rig;
        LogCapture log;
        rig.tick();
        const quint32 values[7] = {3, 1, 2, 3, 57600, 9600, 6};
        for (int id = 0; id < 7; ++id) {
            // Save stays disabled until the seventh answer completes the read.
            QVERIFY(!rig.button("btn_save")->isEnabled());
            rig.answer(id, values[id]);
        }
        QVERIFY(rig.button("btn_save")->isEnabled());
        // CAN value 3 selects the item whose data is 3, "250 kbps".
        QCOMPARE(rig.box("cb_can_speed")->currentText(), QString("250 kbps"));
        QCOMPARE(rig.box("cb_rs232_speed")->currentText(), QString("57600"));
        QCOMPARE(rig.box("cb_rs485_speed")->currentText(), QString("9600"));
        for (const char* name : {"cb_can_speed", "cb_rs485_speed", "cb_rs232_speed"})
            QVERIFY(rig.box(name)->isEnabled());
        QVERIFY(log.lines().contains("Got config value. id: 4; value: 57600"));
        // The form logs a skip for each parameter it has no box for.
        QCOMPARE(
            log.lines().filter("Skipping param idx: ").join('|'),
            QString(
                "Skipping param idx: 1|Skipping param idx: 2|Skipping param idx: 3|Skipping param idx: 6"));
    }

    // What a value the adapter holds shows, and what a save then writes back.
    void shown_and_saved_values_data() {
        QTest::addColumn<quint32>("can");
        QTest::addColumn<quint32>("rs485");
        QTest::addColumn<QString>("canShown");
        QTest::addColumn<QString>("rs485Shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("listed") << 5u << 115200u << "1000 kbps"
                                << "115200"
                                << "W0=5 W5=115200";
        // An RS-485 speed of 14400 is not listed, so the box shows 19200, and the save writes what
        // the box shows rather than what was read.
        QTest::newRow("unknown speed shows 19200") << 1u << 14400u << "50 kbps"
                                                   << "19200"
                                                   << "W0=1 W5=19200";
        // A CAN index with no item gets an extra "? (n)" item and is written back unchanged;
        // 0x80000001 is shown in decimal as 2147483649.
        QTest::newRow("CAN index above the list kept") << 9u << 4800u << "? (9)"
                                                       << "4800"
                                                       << "W0=9 W5=4800";
        QTest::newRow("CAN index 0 kept") << 0u << 4800u << "? (0)"
                                          << "4800"
                                          << "W0=0 W5=4800";
        QTest::newRow("CAN index far out kept") << 0x80000001u << 4800u << "? (2147483649)"
                                                << "4800"
                                                << "W0=2147483649 W5=4800";
    }
    void shown_and_saved_values() {
        QFETCH(quint32, can);
        QFETCH(quint32, rs485);
        QFETCH(QString, canShown);
        QFETCH(QString, rs485Shown);
        QFETCH(QString, saved);
        ConfigRig rig;
        rig.read_all(can, 57600, rs485);
        QCOMPARE(rig.box("cb_can_speed")->currentText(), canShown);
        QCOMPARE(rig.box("cb_rs485_speed")->currentText(), rs485Shown);
        rig.prompts.answers << QMessageBox::Yes;
        rig.form->on_btn_save_clicked();
        // Seven echoes confirm every step of the save chain, and then only the W0 and W5 writes
        // are compared.
        for (int id = 0; id < 7; ++id)
            rig.echo();
        QCOMPARE(rig.requests().filter(QRegularExpression("^W[05]=")).join(' '), saved);
    }

    // A second read that brings a listed index drops the extra item; the technician's pick is saved.
    void unknown_can_index_replaced_by_a_pick() {
        ConfigRig rig;
        rig.read_all(7);
        QComboBox* can = rig.box("cb_can_speed");
        // The unlisted index 7 adds a sixth item; picking item 3, whose data is 4, makes the save
        // write W0=4, and no echo follows, so only the first write is seen.
        QCOMPARE(can->count(), 6);
        can->setCurrentIndex(3); // "500 kbps"
        rig.prompts.answers << QMessageBox::Yes;
        rig.form->on_btn_save_clicked();
        QCOMPARE(rig.requests(), QStringList{"W0=4"});
    }

    // The save writes byte for byte, with the question asked first and the end logged.
    void save_writes_exact_bytes() {
        ConfigRig rig;
        rig.read_all();
        rig.box("cb_can_speed")->setCurrentIndex(3);   // 500 kbps
        rig.box("cb_rs232_speed")->setCurrentIndex(5); // 115200
        rig.box("cb_rs485_speed")->setCurrentIndex(0); // 4800
        LogCapture log;
        rig.prompts.answers << QMessageBox::Yes;
        rig.button("btn_save")->click();
        QCOMPARE(rig.prompts.calls.size(), 1);
        QCOMPARE(rig.prompts.calls[0].kind, QString("question"));
        QCOMPARE(rig.prompts.calls[0].title, QString("Сохранение данных"));
        QCOMPARE(rig.prompts.calls[0].text, QString("Сохранить данные?"));
        // The save is not logged as done until the seventh echo confirms W6.
        for (int id = 0; id < 7; ++id) {
            QVERIFY(!log.contains("Данные сохранены"));
            rig.echo();
        }
        QVERIFY(log.contains("Данные сохранены"));
        QCOMPARE(rig.status(), QString("Данные сохранены"));
        QVERIFY(log.contains("BTN save pressed"));

        // Each report is 09, then 0a for a write or 09 for a read, the id, and for a write the
        // value little-endian: 115200 is 00 c2 01 00, 4800 is c0 12 00 00 and 85 is 55; each is
        // padded with zeros to 64 bytes.
        const QList<QByteArray> expected = {
            QByteArray::fromHex("090a0004000000"), QByteArray::fromHex("090901"),
            QByteArray::fromHex("090902"),         QByteArray::fromHex("090903"),
            QByteArray::fromHex("090a0400c20100"), QByteArray::fromHex("090a05c0120000"),
            QByteArray::fromHex("090a0655000000"),
        };
        const auto written = rig.sim.written();
        QCOMPARE(int(written.size()), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QByteArray want = expected[i];
            want.append(QByteArray(64 - want.size(), '\0'));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(written[size_t(i)].data()), 64), want);
        }
    }

    // A request in the middle of a chain unanswered for 2 s goes again, three times at most; then the
    // form says so and keeps what it read.
    void stalled_read_chain() {
        ConfigRig rig;
        LogCapture log;
        // R0 is answered with 2 and R1 with 0, which leaves R2 open at the current time.
        rig.tick();
        rig.answer(0, 2);
        rig.answer(1, 0);
        QCOMPARE(rig.requests(), (QStringList{"R0", "R1", "R2"}));
        // 1999 ms sends nothing and one more ms resends, so the limit is reached at exactly 2000
        // ms; this happens three times.
        for (int resend = 1; resend <= 3; ++resend) {
            rig.tick(1999);
            QCOMPARE(rig.requests(), QStringList());
            rig.tick(1);
            QCOMPARE(rig.requests(), QStringList{"R2"});
        }
        QVERIFY(rig.status().isEmpty());
        // The fourth timeout gives up instead of resending.
        rig.tick(2000);
        QCOMPARE(rig.requests(), QStringList());
        QVERIFY(rig.form->is_stalled());
        QVERIFY(log.contains("Config chain stalled at param idx: 2"));
        QCOMPARE(rig.status(), QString("Адаптер не ответил на запрос параметра 2. Показаны прочитанные "
                                       "значения, сохранение недоступно."));
        // Parameter 0 was read, so the CAN box is enabled and shows value 2, "125 kbps"; RS-232
        // was never read and stays disabled.
        QVERIFY(rig.box("cb_can_speed")->isEnabled());
        QCOMPARE(rig.box("cb_can_speed")->currentText(), QString("125 kbps"));
        QVERIFY(!rig.box("cb_rs232_speed")->isEnabled());
        QVERIFY(!rig.button("btn_save")->isEnabled());
        for (int i = 0; i < 20; ++i)
            rig.tick();
        QCOMPARE(rig.requests(), QStringList()); // given up: silent on the bus

        // A late answer still moves the chain on and clears the notice.
        rig.answer(2, 0);
        QCOMPARE(rig.requests(), QStringList{"R3"});
        QVERIFY(rig.status().isEmpty());
    }

    // Each answer restarts the limit and the resend count.
    void answer_resets_the_limit() {
        ConfigRig rig;
        // R0 is answered at 500 ms; each of the two 2 s ticks then resends R1.
        rig.tick();
        rig.answer(0, 2);
        rig.tick(2000);
        rig.tick(2000);
        QCOMPARE(rig.requests(), (QStringList{"R0", "R1", "R1", "R1"}));
        rig.answer(1, 0);
        // After the answer the 1999 ms tick resends nothing, so only the new R2 is seen.
        rig.tick(1999);
        QCOMPARE(rig.requests(), QStringList{"R2"});
        // Three timeouts give three resends and no stall because the count restarted with the
        // answer.
        for (int i = 0; i < 3; ++i)
            rig.tick(2000);
        QCOMPARE(rig.requests(), (QStringList{"R2", "R2", "R2"}));
        QVERIFY(!rig.form->is_stalled());
    }

    void stalled_save_chain() {
        ConfigRig rig;
        rig.read_all();
        rig.prompts.answers << QMessageBox::Yes;
        rig.form->on_btn_save_clicked();
        // Four echoes confirm W0 and R1..R3 and leave W4 open.
        for (int id = 0; id < 4; ++id)
            rig.echo();
        QCOMPARE(rig.requests(), (QStringList{"W0=3", "R1", "R2", "R3", "W4=57600"}));
        // Three 2 s ticks resend W4, and the fourth stalls the save with its own notice, leaving
        // Save enabled.
        for (int i = 0; i < 4; ++i)
            rig.tick(2000);
        QCOMPARE(rig.requests(), (QStringList{"W4=57600", "W4=57600", "W4=57600"}));
        QCOMPARE(rig.status(), QString("Адаптер не ответил на запрос параметра 4. Сохранение не завершено."));
        QVERIFY(rig.button("btn_save")->isEnabled()); // the technician may try again
    }

    void link_down_keeps_asking_for_parameter_0() {
        ConfigRig rig;
        LogCapture log;
        // With the link down each tick sends nothing and logs "hid NOT connected", and no prompt
        // is shown; after reconnecting, the next tick asks for parameter 0.
        rig.form->on_hid_disconnect();
        rig.tick();
        rig.tick();
        QCOMPARE(rig.requests(), QStringList());
        QCOMPARE(log.count("hid NOT connected"), 2);
        rig.form->on_hid_connect();
        rig.tick();
        QCOMPARE(rig.requests(), QStringList{"R0"});
        QVERIFY(rig.prompts.calls.isEmpty());
    }
};
ZM_TEST(ConfigDeviceTest)
#include "test_configdevice.moc"
