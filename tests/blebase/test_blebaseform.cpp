// The base station form opened as the main window opens it, with the simulated adapter playing a base
// station on RS485 that answers in receive packets of a few bytes.
#include "blebase/zmblebasedevice485.h"
#include "common/clock.h"
#include "simlib/sim_ble.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "support/while_box_open.h"
#include "support/window_rig.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace zmtest;
using namespace zmsim;

namespace {
// Builds a simulated peer with RSSI, update count, frequency and battery fixed at -60, 12, 10000
// and 55, which is why those texts recur in the expected rows and log lines. The MAC is given as
// hex in the order the station sends it, and the table shows it reversed.
SimPeer peer(const char* mac_hex, int16_t tmp, bool bound, uint8_t address, uint16_t lvl) {
    SimPeer p;
    p.mac = QByteArray::fromHex(mac_hex);
    p.rssi = -60;
    p.upd = 12;
    p.bound = bound;
    p.address = address;
    p.lvl = lvl;
    p.freq = 10000;
    p.tmp = tmp;
    p.battery = 55;
    return p;
}

// Opens the form through the main window with a simulated adapter that answers as one base
// station. Tests edit the station's peer list between ticks, then read back the RS485 requests it
// logged, the table and the log list.
struct Bench {
    WindowRig rig;
    ScriptedPrompts& prompts = rig.prompts;
    SimBle ble{rig.sim};
    // The adapter shares this station from the constructor on, so editing its peers changes what
    // the next poll is answered with.
    std::shared_ptr<SimBaseStation> station = std::make_shared<SimBaseStation>();
    // Stays null, along with table and log, if the button opens no form.
    ZMBLEBaseDevice485* form = nullptr;
    QTableWidget* table = nullptr;
    QListWidget* log = nullptr;

    Bench() {
        ble.station = station;
        // Each reply reaches the form across several receive packets, so every test here also
        // exercises reassembly of a peer record.
        ble.rs485_chunk = 7; // a 25-byte reply in four packets
        rig.connect_link();
        form = rig.open<ZMBLEBaseDevice485>("btn_ble_base_device");
        if (form) {
            table = form->findChild<QTableWidget*>("tw_device_list");
            log = form->findChild<QListWidget*>("lv_ble_data");
        }
        prompts.calls.clear(); // the holder's own run
    }
    void pump() { rig.pump(); }
    // Each tick moves the manual clock 500 ms, runs the form's idle step once and lets the event
    // loop deliver the station's answer. In these tests one tick yields one peer request, so 3000
    // ticks give 3000 entries in asked().
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            zm::testing::advance_clock(500);
            form->on_idle_inner();
            pump();
        }
    }
    // Peer indices asked for, in order.
    QList<int> asked() const {
        QList<int> out;
        // Only 5-byte frames with command F8 count, so the 48-byte bind and unbind frames in the
        // same request list are left out. Byte 3 is the peer index.
        for (const QByteArray& f : station->rs485_requests)
            if (f.size() == 5 && uint8_t(f[2]) == 0xF8)
                out << uint8_t(f[3]);
        return out;
    }
    // Bind and unbind frames are the only 48-byte requests, so their count tells whether a dialog
    // led to a send.
    QList<QByteArray> param_frames() const {
        QList<QByteArray> out;
        for (const QByteArray& f : station->rs485_requests)
            if (f.size() == 48)
                out << f;
        return out;
    }
    // Texts of every column of one row, in column order, as shown after any sorting.
    QStringList row(int r) const {
        QStringList out;
        for (int c = 0; c < table->columnCount(); ++c)
            out << table->item(r, c)->text();
        return out;
    }
    // Looks a peer up by the MAC text in column 0, which is in reversed byte order, and returns -1
    // when absent. Tests call it again after ticks because a sorted table can move the row.
    int row_of(const QString& mac) const {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == mac)
                return r;
        return -1;
    }
};
} // namespace

class BLEBaseFormTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    // Checks the holder's title, the nine column headers, sorting with single-row selection, and
    // the two button texts as the form sets them up.
    void opens_from_the_main_window() {
        Bench b;
        QVERIFY(b.form);
        QCOMPARE(b.rig.win->holder()->windowTitle(), QString("Базовая станция BLE (интерфейс RS485)"));
        QStringList headers;
        for (int c = 0; c < b.table->columnCount(); ++c)
            headers << b.table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"MAC", "Имя", "RSSI", "Уровень топлива", "Частота генератора",
                                       "Температура", "Батарея, %", "Обновление", "Адрес"}));
        QVERIFY(b.table->isSortingEnabled());
        QCOMPARE(b.table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(b.table->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(b.form->findChild<QPushButton*>("btn_bind")->text(), QString("Привязать датчик"));
        QCOMPARE(b.form->findChild<QPushButton*>("btn_unbind")->text(), QString("Отвязать датчик"));
    }

    void cycles_through_the_peer_list() {
        Bench b;
        b.station->peers = {peer("112233445566", -2, true, 7, 100), peer("a1a2a3a4a5a6", 20, false, 0, 200),
                            peer("b1b2b3b4b5b6", 21, false, 0, 300)};
        LogCapture cap;
        b.tick(5);
        // The first request asks 0 with no count known. Peer 0's reply reports 3, so the cursor
        // runs 1, 2, wraps to 0 and asks 1.
        QCOMPARE(b.asked(), (QList<int>{0, 1, 2, 0, 1}));
        QVERIFY(cap.contains("ZMBLEBaseDevice485 Request command data len: f8; cmd_id: f8"));
        // The station loses two peers: index 2 goes unanswered, the next reply says 1 and polling wraps.
        b.station->peers = {b.station->peers[0]};
        // Trace: the last reported count is still 3, so the cursor asks 2, which the station no
        // longer answers. It then wraps to 0, whose reply reports 1, so every later request asks
        // 0: the tail reads 2, 0, 0, 0.
        b.tick(4);
        QCOMPARE(b.asked(), (QList<int>{0, 1, 2, 0, 1, 2, 0, 0, 0}));
        QCOMPARE(b.form->peers(), 1);
    }

    void shows_each_peer_in_one_row() {
        Bench b;
        b.station->peers = {peer("112233445566", -2, true, 7, 100), peer("a1a2a3a4a5a6", 20, false, 0, 200)};
        b.tick(2);
        QCOMPARE(b.table->rowCount(), 2);
        // Rows are found by MAC rather than by position because the table sorts. Both the shown
        // MAC and the name's hex reverse the received bytes 11..66.
        const int bound = b.row_of("66:55:44:33:22:11");
        QVERIFY(bound >= 0);
        QCOMPARE(b.row(bound), (QStringList{"66:55:44:33:22:11", "BLE_BASE_665544332211", "-60", "100",
                                            "10000", "-2", "55", "12", "7"}));
        // Column 0 keeps the MAC in received order under UserRole, beside the reversed text.
        QCOMPARE(b.table->item(bound, 0)->data(Qt::UserRole).toByteArray(),
                 QByteArray::fromHex("112233445566"));
        // The address column stores an int for a bound peer and the string "--" for a free one;
        // numbers_sort_by_value shows "--" sorting before every address.
        QCOMPARE(b.table->item(bound, 8)->data(Qt::UserRole).userType(), int(QMetaType::Int));
        QCOMPARE(b.table->item(bound, 8)->data(Qt::UserRole).toInt(), 7);
        const int free = b.row_of("A6:A5:A4:A3:A2:A1");
        QCOMPARE(b.table->item(free, 8)->text(), QString("--"));
        QCOMPARE(b.table->item(free, 8)->data(Qt::UserRole).toString(), QString("--"));

        // The log list: newest first, the MAC as received.
        QCOMPARE(b.log->count(), 2);
        // Newest first: peer 1 was polled last, so its line is on top.
        QCOMPARE(b.log->item(0)->text(),
                 QString("idx: 1/2; mac: A1:A2:A3:A4:A5:A6; rssi: -60; upd: 12; type: 0; "
                         "lvl: 200; freq: 10000; tmp: 20; battery: 55"));

        // New readings update the same row; a new MAC appends one.
        b.station->peers[0].lvl = 150;
        b.station->peers << peer("c1c2c3c4c5c6", 0, false, 0, 50);
        // After two ticks the cursor has wrapped to 0. That reply reports 3, so three ticks ask 0,
        // 1, 2 and reach the new peer.
        b.tick(3);
        QCOMPARE(b.table->rowCount(), 3);
        QCOMPARE(b.table->item(b.row_of("66:55:44:33:22:11"), 3)->text(), QString("150"));
        QVERIFY(b.row_of("C6:C5:C4:C3:C2:C1") >= 0);
    }

    void a_sorted_table_keeps_each_peer_in_one_row() {
        Bench b;
        b.station->peers = {peer("112233445566", 1, false, 0, 100), peer("a1a2a3a4a5a6", 2, false, 0, 200)};
        b.tick(2);
        b.table->sortItems(3, Qt::AscendingOrder); // by level
        // Both levels change so that the order flips while the rows are rewritten; so do the readings after
        // the level column.
        b.station->peers[0].lvl = 900;
        b.station->peers[0].tmp = 11;
        b.station->peers[1].lvl = 5;
        b.station->peers[1].tmp = 22;
        // Peer 0 goes from level 100 to 900 and peer 1 from 200 to 5, so rewriting the rows
        // re-sorts them. The loop checks that each row's name, level and temperature still belong
        // to the MAC in its column 0.
        b.tick(2);
        QCOMPARE(b.table->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            const QString mac = b.table->item(r, 0)->text();
            const bool first = mac == "66:55:44:33:22:11";
            QCOMPARE(b.table->item(r, 1)->text(),
                     first ? QString("BLE_BASE_665544332211") : QString("BLE_BASE_A6A5A4A3A2A1"));
            QCOMPARE(b.table->item(r, 3)->text(), first ? QString("900") : QString("5"));
            QCOMPARE(b.table->item(r, 5)->text(), first ? QString("11") : QString("22"));
        }
        QCOMPARE(b.table->item(0, 3)->text(), QString("5")); // still sorted
    }

    void a_station_without_peers_makes_no_row() {
        Bench b;
        b.tick(2);
        // With no peers the station still answers index 0, with count 0 and a zero MAC. The cursor
        // stays at 0, and each record reaches the log list but not the table.
        QCOMPARE(b.asked(), (QList<int>{0, 0}));
        QCOMPARE(b.table->rowCount(), 0);
        QCOMPARE(b.log->count(), 2);
        QVERIFY(b.log->item(0)->text().startsWith("idx: 0/0; mac: 00:00:00:00:00:00"));
    }

    // A whole day of polling: the log list keeps its newest 1,000 lines and says once that it drops.
    void the_log_list_keeps_the_newest_lines() {
        Bench b;
        b.ble.rs485_chunk = 25;
        b.station->peers = {peer("112233445566", 20, false, 0, 100)};
        LogCapture cap;
        // A chunk of 25 delivers each reply whole, with upd set to the loop index. Of 3000 log
        // lines the list keeps upd 2999 down to 2000, while the table keeps one row updated in
        // place.
        for (int i = 0; i < 3000; ++i) {
            b.station->peers[0].upd = static_cast<uint16_t>(i);
            b.tick();
        }
        QCOMPARE(b.asked().size(), 3000);
        QCOMPARE(b.log->count(), 1000);
        QVERIFY2(b.log->item(0)->text().contains("; upd: 2999;"), qPrintable(b.log->item(0)->text()));
        QVERIFY2(b.log->item(999)->text().contains("; upd: 2000;"), qPrintable(b.log->item(999)->text()));
        // The drop notice appears once, not once for each line removed.
        QCOMPARE(cap.count("Base station log list holds its 1000 newest lines"), 1);
        QCOMPARE(b.table->rowCount(), 1);
        QCOMPARE(b.table->item(0, 7)->text(), QString("2999"));
    }

    void binds_the_selected_peer() {
        Bench b;
        b.station->peers = {peer("112233445566", -2, false, 0, 100)};
        b.tick();
        LogCapture cap;

        // No row selected: nothing asked, nothing sent.
        b.form->findChild<QPushButton*>("btn_bind")->click();
        QVERIFY(b.prompts.calls.isEmpty());

        // Cancelled: nothing sent.
        b.table->selectRow(0);
        b.form->findChild<QPushButton*>("btn_bind")->click();
        QCOMPARE(b.prompts.calls.size(), 1);
        QCOMPARE(b.prompts.calls[0].kind, QString("int"));
        QCOMPARE(b.prompts.calls[0].title, QString("Привязка датчика"));
        QCOMPARE(b.prompts.calls[0].text, QString("Введите адрес (1-254):"));
        // These are the recorded arguments of the int prompt; its bounds match the 1-254 in its
        // text.
        QCOMPARE(b.prompts.int_args[0], (QList<int>{1, 1, 254, 1}));
        // No answer is queued, so the prompt counts as cancelled. Pumping lets any send arrive
        // before checking that none went out.
        b.pump();
        QVERIFY(b.param_frames().isEmpty());

        // Queuing 7 answers the next int prompt.
        b.prompts.ints << 7;
        b.form->findChild<QPushButton*>("btn_bind")->click();
        b.pump();
        QCOMPARE(b.param_frames().size(), 1);
        const QByteArray f = b.param_frames()[0];
        QCOMPARE(f.left(3).toHex(), QByteArray("3100f0"));
        // Byte 12 carries parameter 4 for bind. Bytes 15..21 hold the MAC in received order and
        // then the address.
        QCOMPARE(int(f[12]), 4);
        QCOMPARE(f.mid(15, 7).toHex(), QByteArray("11223344556607"));
        QVERIFY(cap.contains("Bind MAC 66:55:44:33:22:11 to address: 7"));
        // The station's answer goes to the form's log; the next record shows the binding.
        QCOMPARE(b.log->item(0)->text(),
                 QString("Ответ станции на привязку датчика 66:55:44:33:22:11 к адресу 7, "
                         "статус: 0x00"));
        // The simulated station now reports the peer bound to 7, so one more poll fills the
        // address column.
        b.tick();
        QCOMPARE(b.table->item(0, 8)->text(), QString("7"));
    }

    // The peer bound is the one selected when "Привязать датчик" was pressed, even when polling moves it
    // to another row of the sorted table while the address is asked for.
    void binds_the_peer_chosen_before_the_box_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("change"); // what the station reports anew while the box is open
        QTest::newRow("sorted by level") << int(ZMBLEBaseDevice485::COL_LEVEL) << "lvl";
        QTest::newRow("sorted by RSSI") << int(ZMBLEBaseDevice485::COL_RSSI) << "rssi";
    }
    void binds_the_peer_chosen_before_the_box() {
        QFETCH(int, column);
        QFETCH(QString, change);
        Bench b;
        b.station->peers = {peer("112233445566", 1, false, 0, 100), peer("a1a2a3a4a5a6", 2, false, 0, 200)};
        // With peer 1 at -50, peer 0 (-60) sorts first by RSSI, as it does by level (100 before
        // 200).
        b.station->peers[1].rssi = -50;
        b.tick(2);
        b.table->sortItems(column, Qt::AscendingOrder);
        b.table->selectRow(b.row_of("66:55:44:33:22:11"));
        QCOMPARE(b.row_of("66:55:44:33:22:11"), 0);
        // The action runs while the address box is open and before 7 is entered. It changes peer 0
        // so that its row sorts last, then polls twice.
        WhileBoxOpen box(b.prompts);
        box.action = [&] {
            if (change == "lvl")
                b.station->peers[0].lvl = 900;
            else
                b.station->peers[0].rssi = -10;
            b.tick(2);
        };
        b.prompts.ints << 7;
        b.form->findChild<QPushButton*>("btn_bind")->click();
        b.pump();
        QCOMPARE(b.row_of("66:55:44:33:22:11"), 1); // it did move
        QCOMPARE(b.param_frames().size(), 1);
        // The frame carries peer 0's MAC although row 0 now holds the other peer.
        QCOMPARE(b.param_frames()[0].mid(15, 7).toHex(), QByteArray("11223344556607"));
    }

    // Numbers sort by value, not as text; unbound peers ("--") come before every address.
    void numbers_sort_by_value_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order"); // the column's texts, ascending
        // Each order differs from a text sort. As text, -100 sorts before -5 and -60, 1000 before
        // 200 and 30, -2 before 10 and 9, and the address 12 before 7.
        QTest::newRow("RSSI") << int(ZMBLEBaseDevice485::COL_RSSI) << QStringList{"-100", "-60", "-5"};
        QTest::newRow("level") << int(ZMBLEBaseDevice485::COL_LEVEL) << QStringList{"30", "200", "1000"};
        QTest::newRow("temperature") << int(ZMBLEBaseDevice485::COL_TEMP) << QStringList{"-2", "9", "10"};
        QTest::newRow("address") << int(ZMBLEBaseDevice485::COL_ADDRESS) << QStringList{"--", "7", "12"};
    }
    void numbers_sort_by_value() {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        Bench b;
        b.station->peers = {peer("112233445566", -2, true, 12, 1000), peer("a1a2a3a4a5a6", 10, false, 0, 30),
                            peer("b1b2b3b4b5b6", 9, true, 7, 200)};
        b.station->peers[0].rssi = -5;
        b.station->peers[1].rssi = -100;
        // Three ticks ask 0, 1 and 2, so every peer has a row before sorting.
        b.tick(3);
        b.table->sortItems(column, Qt::AscendingOrder);
        QStringList shown;
        for (int r = 0; r < b.table->rowCount(); ++r)
            shown << b.table->item(r, column)->text();
        QCOMPARE(shown, order);
    }

    void unbinds_only_a_bound_peer() {
        Bench b;
        b.station->peers = {peer("112233445566", -2, true, 7, 100), peer("a1a2a3a4a5a6", 0, false, 0, 200)};
        b.tick(2);

        // A free peer gets an error box and no confirmation.
        b.table->selectRow(b.row_of("A6:A5:A4:A3:A2:A1"));
        b.form->findChild<QPushButton*>("btn_unbind")->click();
        QCOMPARE(b.prompts.calls.size(), 1);
        QCOMPARE(b.prompts.calls[0].kind, QString("critical"));
        QCOMPARE(b.prompts.calls[0].title, QString("Ошибка датчика"));
        QCOMPARE(b.prompts.calls[0].text, QString("Данный датчик не привязан к адресу"));

        b.prompts.calls.clear();
        b.table->selectRow(b.row_of("66:55:44:33:22:11"));
        b.form->findChild<QPushButton*>("btn_unbind")->click(); // answered No
        QCOMPARE(b.prompts.calls.size(), 1);
        QCOMPARE(b.prompts.calls[0].title, QString("Отвязка датчика"));
        QCOMPARE(b.prompts.calls[0].text, QString("Отвязать датчик 66:55:44:33:22:11 от адреса 7?"));
        b.pump();
        QVERIFY(b.param_frames().isEmpty());

        // Yes is queued for the confirmation, so this click sends the unbind frame with parameter
        // 5 in byte 12.
        b.prompts.answers << QMessageBox::Yes;
        b.form->findChild<QPushButton*>("btn_unbind")->click();
        b.pump();
        QCOMPARE(b.param_frames().size(), 1);
        QCOMPARE(int(b.param_frames()[0][12]), 5);
        QCOMPARE(b.param_frames()[0].mid(15, 7).toHex(), QByteArray("11223344556607"));
        QCOMPARE(b.log->item(0)->text(),
                 QString("Ответ станции на отвязку датчика 66:55:44:33:22:11 от адреса 7, "
                         "статус: 0x00"));
        // The station now reports the peer unbound, so its address column goes back to "--".
        b.tick(2);
        QCOMPARE(b.table->item(b.row_of("66:55:44:33:22:11"), 8)->text(), QString("--"));
    }
};
ZM_TEST(BLEBaseFormTest)
#include "test_blebaseform.moc"
