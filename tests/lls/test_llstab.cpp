/*
 * Drives the LLS fuel-sensor tab through TabHarness. h.feed and h.param inject data and parameter
 * replies, and the tests read back labels, stored params, host notifications in h.host, parameter
 * writes in h.writes, and prompts. The manual clock starts at 100000 ms and decides both the 50 ms
 * display throttle and the six-second loss timeout. The tests cover adopting a sensor from the
 * broadcast address 255, the address filter after an address change, the order of parameter
 * fetches, and period/frequency conversion against the timer frequency in index 19. They also
 * cover the save path, which writes changed fields in index order. clear_ini runs before every
 * test, so the default PIN applies unless a test stores one first.
 */
#include "common/clock.h"
#include "llstabfixture.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimer>

using namespace lltest;

class LLSTabTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        zm::testing::use_manual_clock(100000);
        clear_ini();
    }
    void cleanup() { zm::testing::use_real_clock(); }

    void fresh_tab() {
        // With no address the tab starts unidentified at 255, and controls that need parameters
        // stay disabled until loading completes.
        TabHarness h;
        QCOMPARE(h.tab.pin, QString("64027153"));
        QCOMPARE(h.text("lbl_info"), QString("Информационные сообщения"));
        QCOMPARE(h.text("lbl_fw_version"), QString("-"));
        QCOMPARE(h.text("lbl_t"), QString("--"));
        QCOMPARE(h.text("lbl_empty_state"), QString("Датчик не откалиброван на пустой"));
        QCOMPARE(h.w<QPushButton>("btn_save_changes")->text(), QString("Сохранить\nнастройки"));
        QVERIFY(!h.w<QPushButton>("btn_save_changes")->isEnabled());
        QVERIFY(!h.w<QLineEdit>("le_freq_min")->isEnabled());
        auto* tw = h.w<QTableWidget>("tw_calibration_table");
        QCOMPARE(tw->columnCount(), 2);
        QCOMPARE(tw->horizontalHeaderItem(0)->text(), QString("Показания ДУТа, ед"));
        QCOMPARE(tw->horizontalHeaderItem(1)->text(), QString("Объем, л"));
        QCOMPARE(tw->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(tw->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(h.w<QComboBox>("cb_tc_method")->itemText(2), QString("Метод 2"));
    }

    void pin_from_ini() {
        // The PIN is read when the tab is built, so the INI entry must be written before the
        // harness exists; the save then authorises its write with it.
        QSettings("zm_config_tool_qt.ini", QSettings::IniFormat).setValue("LLSFuel/pin", "1111");
        TabHarness h(7);
        QCOMPARE(h.tab.pin, QString("1111"));
        // load fills every parameter, so the edited interval is the only difference and yields
        // exactly one write.
        h.load(7);
        h.set_text("le_avg_interval", "9");
        zmtest::ScriptedPrompts prompts;
        h.tab.on_btn_save_changes_clicked();
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(h.writes[0].pv.pin, QString("1111"));
    }

    void identification_at_255() {
        TabHarness h;
        // The tab, still at 255, adopts the address of the first sensor whose data reply arrives
        // and tells the host once, with command 1 and the new address.
        h.feed(data_reply(7, QByteArray::fromHex("e71002 3412")));
        QCOMPARE(int(h.tab.sensor_address), 7);
        QVERIFY(h.tab.identified);
        QCOMPARE(h.text("lbl_info"), QString("Получены данные от датчика с номером 7"));
        QCOMPARE(h.host.size(), 1);
        QCOMPARE(h.host[0].self, static_cast<void*>(&h.tab));
        QCOMPARE(h.host[0].cmd, 1);
        QCOMPARE(h.host[0].data, 7u);
        // The same reply fills the live labels: e7 as a signed byte is -25, 1002 little-endian is
        // 0x0210 = 528, and 3412 is 0x1234 = 4660.
        QCOMPARE(h.text("lbl_t"), QString("-25"));
        QCOMPARE(h.text("lbl_n"), QString("528"));
        QCOMPARE(h.text("lbl_f_cur"), QString("4660"));
        // Another sensor on the line changes nothing now.
        zm::testing::advance_clock(1000);
        h.feed(data_reply(8, QByteArray::fromHex("0101000100")));
        QCOMPARE(int(h.tab.sensor_address), 7);
        QCOMPARE(h.text("lbl_t"), QString("-25"));
        QCOMPARE(h.host.size(), 1);
    }

    // Live values reach the screen at most every 50 ms, the newest winning, and never relayout the tab.
    void live_values_at_a_readable_rate() {
        TabHarness h(7);
        // Builds a data payload whose level field holds n in the two bytes after the first, low
        // byte first, e.g. 100 gives 64 00.
        auto level = [](int n) {
            return QByteArray::fromHex("14") + char(n & 0xFF) + char(n >> 8) + QByteArray(2, 0);
        };
        h.feed(data_reply(7, level(100)));
        QCOMPARE(h.text("lbl_n"), QString("100"));
        zm::testing::advance_clock(20);
        h.feed(data_reply(7, level(101)));
        zm::testing::advance_clock(20);
        h.feed(data_reply(7, level(102)));
        QCOMPARE(h.text("lbl_n"), QString("100")); // held back, not queued
        zm::testing::advance_clock(10);
        h.feed(data_reply(7, level(103)));
        QCOMPARE(h.text("lbl_n"), QString("103")); // 50 ms on: the newest, 101 and 102 never shown
        h.feed(data_reply(7, level(104)));
        QCOMPARE(h.text("lbl_n"), QString("103"));
        // The follow-up timer is found by object name; emitting its timeout directly shows the
        // held 104 without waiting in real time.
        auto* follow = h.tab.findChild<QTimer*>("live_timer");
        QVERIFY(follow && follow->isActive()); // the held value follows by itself when its time comes
        QVERIFY(QMetaObject::invokeMethod(follow, "timeout"));
        QCOMPARE(h.text("lbl_n"), QString("104"));
        for (const char* name : {"lbl_t", "lbl_n", "lbl_f_cur"}) {
            auto* l = h.w<QLabel>(name);
            QCOMPARE(l->minimumSize(), l->maximumSize()); // a fixed size: a new text invalidates no layout
        }
    }

    void address_filter_data() {
        QTest::addColumn<int>("tab_address");
        QTest::addColumn<int>("prev_address");
        QTest::addColumn<int>("reply_address");
        QTest::addColumn<bool>("accepted");
        // prev_address -1 means no earlier address; a reply is accepted from the tab's own address
        // or from prev_address, and from no other.
        QTest::newRow("own address 200") << 200 << -1 << 200 << true;
        QTest::newRow("other address") << 200 << -1 << 201 << false;
        QTest::newRow("previous address") << 9 << 200 << 200 << true;
        QTest::newRow("neither") << 9 << 200 << 10 << false;
    }
    void address_filter() {
        QFETCH(int, tab_address);
        QFETCH(int, prev_address);
        QFETCH(int, reply_address);
        QFETCH(bool, accepted);
        TabHarness h(static_cast<uint8_t>(tab_address));
        h.tab.prev_address = prev_address;
        // last_data_time is preset to 5, so an accepted reply shows up as a refresh to now and a
        // refused one leaves it unchanged.
        h.tab.last_data_time = 5;
        h.param(static_cast<uint8_t>(reply_address), 3, QByteArray::fromHex("2c01"));
        QCOMPARE(h.tab.params.count(3) == 1, accepted);
        QCOMPARE(h.tab.last_data_time, accepted ? zm::now_ms() : qint64(5));
        // Parameter replies never re-identify the sensor or notify the host, whether accepted or
        // refused.
        QCOMPARE(int(h.tab.sensor_address), tab_address);
        QVERIFY(h.host.isEmpty());
    }

    void parameters_are_fetched_in_order_then_controls_on() {
        TabHarness h(7);
        uint8_t idx = 99;
        // next_param_to_read yields the lowest index not yet stored: 0 on an empty tab, and 13
        // once every other index from 0 to 25 is in. It returns false when all 26 are stored, and
        // only then are the controls enabled.
        QVERIFY(h.tab.next_param_to_read(idx));
        QCOMPARE(int(idx), 0);
        for (int i = 0; i < 26; ++i)
            if (i != 13)
                h.param(7, static_cast<uint8_t>(i), default_value(i));
        QVERIFY(h.tab.next_param_to_read(idx));
        QCOMPARE(int(idx), 13);
        QVERIFY(!h.w<QPushButton>("btn_save_changes")->isEnabled());
        h.param(7, 13, default_value(13));
        QVERIFY(!h.tab.next_param_to_read(idx));
        for (const char* n :
             {"btn_save_changes", "btn_calibrate_auto", "btn_network_settings", "btn_fw_update"})
            QVERIFY2(h.w<QPushButton>(n)->isEnabled(), n);
        QVERIFY(h.w<QLineEdit>("le_freq_min")->isEnabled());
        // Never offered, whatever the state.
        QVERIFY(!h.w<QPushButton>("btn_change_password")->isEnabled());
        QVERIFY(h.w<QPushButton>("btn_change_password")->isHidden());
        QVERIFY(h.w<QLineEdit>("le_sensor_length")->isHidden());
        QVERIFY(h.w<QLabel>("lbl_freq_out_max")->isHidden());
    }

    void six_seconds_without_a_reply_restart_the_search() {
        TabHarness h;
        // The data reply adopts sensor 7 and stamps the last accepted reply; load then fills every
        // parameter, so nothing is left to read.
        h.feed(data_reply(7, QByteArray::fromHex("1900010001")));
        h.load(7);
        uint8_t idx = 0;
        zm::testing::advance_clock(5999);
        // At 5999 ms the sensor still counts as present; at 6000, one ms later, next_param_to_read
        // resets the tab and asks for index 0 again.
        QVERIFY(!h.tab.next_param_to_read(idx));
        // A reply from a stranger does not keep the sensor alive.
        h.feed(data_reply(8, QByteArray::fromHex("1900010001")));
        zm::testing::advance_clock(1);
        QVERIFY(h.tab.next_param_to_read(idx));
        QCOMPARE(int(idx), 0);
        QCOMPARE(h.text("lbl_info"), QString("Ошибка получения данных от датчика 7"));
        // The reset tells the host with command 2 and data 0, after the command 1 sent at
        // identification.
        QCOMPARE(h.host.size(), 2);
        QCOMPARE(h.host[1].cmd, 2);
        QCOMPARE(h.host[1].data, 0u);
        QVERIFY(h.tab.params.empty());
        QCOMPARE(int(h.tab.sensor_address), 255);
        QVERIFY(!h.tab.identified);
        QVERIFY(!h.w<QPushButton>("btn_save_changes")->isEnabled());
        // Whichever sensor answers next is adopted.
        h.feed(data_reply(9, QByteArray::fromHex("1900010001")));
        QCOMPARE(int(h.tab.sensor_address), 9);
        QCOMPARE(h.host.size(), 3);
        // An accepted reply restarts the six seconds.
        zm::testing::advance_clock(5000);
        h.feed(data_reply(9, QByteArray::fromHex("1900010001")));
        zm::testing::advance_clock(5000);
        // 10000 ms have passed since sensor 9 was adopted but only 5000 since its last accepted
        // reply, so check_data_timeout keeps it.
        h.tab.check_data_timeout();
        QCOMPARE(int(h.tab.sensor_address), 9);
    }

    void period_and_frequency() {
        TabHarness h(7);
        h.load(7);
        // Stored periods are shown as frequencies: 400 and 1000.
        QCOMPARE(h.text("le_freq_min"), QString("400"));
        QCOMPARE(h.text("le_freq_max"), QString("1000"));
        // 500 is written to index 4 as the period 1000000 / 500 = 2000, little-endian d007, using
        // the timer frequency 1000000 from index 19.
        h.set_text("le_freq_min", "500");
        zmtest::ScriptedPrompts prompts;
        h.tab.on_btn_save_changes_clicked();
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(h.writes[0].address, 7);
        QCOMPARE(int(h.writes[0].pv.idx), 4);
        QCOMPARE(h.writes[0].bytes(), QByteArray::fromHex("d007")); // period 2000
        QCOMPARE(h.writes[0].pv.pin, QString("64027153"));
        QVERIFY(prompts.calls.isEmpty());
        // After the write the stored value is the typed frequency with changed cleared, so the
        // second save finds nothing and prompts information once.
        QCOMPARE(h.tab.params[4].number(), qint64(500));
        QCOMPARE(int(h.tab.params[4].changed), 0);
        // Saving again finds nothing new.
        h.tab.on_btn_save_changes_clicked();
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(prompts.count("information"), 1);
    }

    void period_max_before_timer_frequency() {
        TabHarness h(7);
        // The periods arrive before the timer frequency. Without index 19 both fields stay empty;
        // once it arrives, both convert at once: c409 = 2500 gives 1000000 / 2500 = 400, and e803
        // = 1000 gives 1000.
        h.param(7, 5, QByteArray::fromHex("e803"));
        h.param(7, 4, QByteArray::fromHex("c409"));
        QCOMPARE(h.text("le_freq_max"), QString());
        QCOMPARE(h.text("le_freq_min"), QString());
        h.param(7, 19, QByteArray::fromHex("40420f00"));
        QCOMPARE(h.text("le_freq_min"), QString("400"));
        QCOMPARE(h.text("le_freq_max"), QString("1000"));
        QCOMPARE(h.tab.params[4].number(), qint64(400));
        QCOMPARE(h.tab.params[5].number(), qint64(1000));
        // An uncalibrated full level (all ones) is not turned into a frequency.
        h.param(7, 5, QByteArray::fromHex("ffffffff"));
        QCOMPARE(h.text("le_freq_max"), QString("1000"));
    }

    void cancel_shows_the_stored_frequencies() {
        TabHarness h(7);
        h.load(7);
        h.set_text("le_freq_min", "123");
        h.set_text("le_tc_value", "77");
        // Cancel refills the fields from the stored parameters, discarding the typed 123 and 77.
        h.tab.on_btn_cancel_changes_clicked();
        QCOMPARE(h.text("le_freq_min"), QString("400"));
        QCOMPARE(h.text("le_tc_value"), QString("2"));
        // What Cancel showed is a frequency, not a period: a later timer frequency still converts right.
        h.param(7, 19, QByteArray::fromHex("40420f00"));
        QCOMPARE(h.text("le_freq_min"), QString("400"));
    }

    void zero_frequency_is_refused() {
        TabHarness h(7);
        h.load(7);
        // A zero frequency gives no period, so the save writes nothing, names the parameter in
        // lbl_info and shows no information prompt.
        h.set_text("le_freq_max", "0");
        zmtest::ScriptedPrompts prompts;
        h.tab.on_btn_save_changes_clicked();
        QVERIFY(h.writes.isEmpty());
        QCOMPARE(h.text("lbl_info"), QString("Невозможно сохранить параметр period_max"));
        QCOMPARE(prompts.count("information"), 0);
    }

    void device_flags_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("empty_state");
        QTest::addColumn<QString>("full_state");
        // Index 14 flags: 3 sets both calibrated texts, 0 neither, and 2 only the full one, so
        // value 1 is the empty level and 2 the full. A value of 4 or a 3-byte value blanks the
        // empty label and shows the error text instead.
        QTest::newRow("3") << QByteArray::fromHex("03") << "ДУТ ОТКАЛИБРОВАН на пустой уровень"
                           << "ДУТ ОТКАЛИБРОВАН на полный уровень";
        QTest::newRow("0") << QByteArray::fromHex("00") << "ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень"
                           << "ДУТ НЕ ОТКАЛИБРОВАН на полный уровень";
        QTest::newRow("2 as u16") << QByteArray::fromHex("0200") << "ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень"
                                  << "ДУТ ОТКАЛИБРОВАН на полный уровень";
        QTest::newRow("4") << QByteArray::fromHex("04") << ""
                           << "Установлен флаг ошибки ДУТа";
        QTest::newRow("bad length") << QByteArray::fromHex("000000") << ""
                                    << "Установлен флаг ошибки ДУТа";
    }
    void device_flags() {
        QFETCH(QByteArray, value);
        QFETCH(QString, empty_state);
        QFETCH(QString, full_state);
        TabHarness h(7);
        h.param(7, 14, value);
        QCOMPARE(h.text("lbl_empty_state"), empty_state);
        QCOMPARE(h.text("lbl_full_state"), full_state);
    }

    void calibration_table_parts() {
        TabHarness h(7);
        auto* tw = h.w<QTableWidget>("tw_calibration_table");
        // Index 7 is the table's first part and index 8 the next; a part of all ff bytes adds no
        // rows, leaving the 3 rows of the default first part.
        h.param(7, 7, default_value(7));
        h.param(7, 8, QByteArray(32, '\xff'));
        QCOMPARE(tw->rowCount(), 3);
        QCOMPARE(h.tab.ct_rows, 3);
        QCOMPARE(tw->item(1, 0)->text(), QString("1000"));
        QCOMPARE(tw->item(1, 1)->text(), QString("300"));
        QCOMPARE(tw->item(2, 0)->text(), QString("2000"));
        // One record, 1027 = 10000 and e803 = 1000, then ff padding, adds a fourth row.
        h.param(7, 8, QByteArray::fromHex("1027e803") + QByteArray(28, '\xff'));
        QCOMPARE(tw->rowCount(), 4);
        QCOMPARE(tw->item(3, 0)->text(), QString("10000"));
        QCOMPARE(tw->item(3, 1)->text(), QString("1000"));
        // A new first part starts the table again.
        h.param(7, 7, QByteArray::fromHex("05000600") + QByteArray(28, '\xff'));
        QCOMPARE(tw->rowCount(), 1);
        // 05000600 is the record value 5, volume 6.
        QCOMPARE(tw->item(0, 1)->text(), QString("6"));
    }

    void combo_indices_out_of_range() {
        TabHarness h(7);
        // Values past the combo's items fall back to item 0 instead of selecting nothing: 5 for
        // the averaging mode, and a 3-byte value for the method.
        h.param(7, 13, QByteArray::fromHex("01"));
        QCOMPARE(h.w<QComboBox>("cb_avg_mode")->currentIndex(), 1);
        h.param(7, 13, QByteArray::fromHex("05"));
        QCOMPARE(h.w<QComboBox>("cb_avg_mode")->currentIndex(), 0);
        h.param(7, 15, QByteArray::fromHex("02"));
        QCOMPARE(h.w<QComboBox>("cb_tc_method")->currentText(), QString("Метод 2"));
        h.param(7, 15, QByteArray::fromHex("000001")); // no number
        QCOMPARE(h.w<QComboBox>("cb_tc_method")->currentIndex(), 0);
    }

    void firmware_version_label() {
        TabHarness h(7);
        // A version value of all zero bytes shows the error label instead of a version.
        h.param(7, 25, default_value(25));
        QCOMPARE(h.text("lbl_fw_version"), QString("2.5 (LLS)"));
        h.param(7, 25, QByteArray(18, '\0'));
        QCOMPARE(h.text("lbl_fw_version"), QString("Ошибка"));
    }

    void pin_error_once_per_save() {
        zmtest::LogCapture log;
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        h.load(7);
        // Both replies carry 0x55 at the PIN status byte; the error is logged twice but prompted
        // only once until the next save, after which a new rejection prompts again.
        h.param(7, 3, default_value(3), 0x55);
        h.param(7, 11, default_value(11), 0x55);
        QCOMPARE(prompts.count("critical"), 1);
        QCOMPARE(prompts.calls[0].title, QString("Ошибка"));
        QCOMPARE(prompts.calls[0].text, QString("Ошибка ПИН-кода"));
        QCOMPARE(log.count("Ошибка ПИН-кода"), 2);
        // The rejected reply still carries the value.
        QCOMPARE(h.tab.params[11].number(), qint64(5));
        h.set_text("le_avg_interval", "6");
        h.tab.on_btn_save_changes_clicked();
        h.param(7, 11, QByteArray::fromHex("05"), 0x55);
        QCOMPARE(prompts.count("critical"), 2);
        // The PIN itself never reaches the log.
        QVERIFY(!log.contains("64027153"));
    }

    void save_without_change() {
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        // Saving before anything is loaded and saving unchanged values both end in the information
        // prompt, with no write.
        h.tab.on_btn_save_changes_clicked(); // nothing loaded yet
        h.load(7);
        h.tab.on_btn_save_changes_clicked();
        QVERIFY(h.writes.isEmpty());
        QCOMPARE(prompts.count("information"), 2);
        QCOMPARE(prompts.calls[1].title, QString("Информация"));
        QCOMPARE(prompts.calls[1].text, QString("Данные не изменены"));
    }

    void save_sends_changed_fields_in_index_order() {
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        h.load(7);
        // Three fields change; the writes go out sorted by index (10, 12, 13), not in the order
        // edited, with 4095 as two bytes ff0f and the others as one byte.
        h.set_text("le_tc_value", "3");
        h.set_text("cb_level_max", "4095");
        // Item 0 differs from the loaded mode, so it counts as a change and is written.
        h.w<QComboBox>("cb_avg_mode")->setCurrentIndex(0);
        h.tab.on_btn_save_changes_clicked();
        QCOMPARE(h.writes.size(), 3);
        QCOMPARE(int(h.writes[0].pv.idx), 10);
        QCOMPARE(h.writes[0].bytes(), QByteArray::fromHex("ff0f"));
        QCOMPARE(int(h.writes[1].pv.idx), 12);
        QCOMPARE(h.writes[1].bytes(), QByteArray::fromHex("03"));
        QCOMPARE(int(h.writes[2].pv.idx), 13);
        QCOMPARE(h.writes[2].bytes(), QByteArray::fromHex("00"));
        QVERIFY(prompts.calls.isEmpty());
    }

    void save_with_a_bad_field_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("after");
        // Yes restores the loaded 5 in the field and No keeps the typed text; in both cases the
        // save stops without writing.
        QTest::newRow("abc, Yes restores") << "abc" << int(QMessageBox::Yes) << "5";
        QTest::newRow("abc, No keeps") << "abc" << int(QMessageBox::No) << "abc";
        QTest::newRow("negative") << "-1" << int(QMessageBox::Yes) << "5";
        // One byte cannot carry 300; writing its low byte would set 44.
        QTest::newRow("too big for the value") << "300" << int(QMessageBox::Yes) << "5";
    }
    void save_with_a_bad_field() {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, after);
        zmtest::ScriptedPrompts prompts;
        prompts.answers << QMessageBox::StandardButton(answer);
        TabHarness h(7);
        h.load(7);
        h.set_text("cb_level_max", "4095"); // index 10, before the bad one: compared and marked, not sent
        h.set_text("le_avg_interval", typed);
        h.tab.on_btn_save_changes_clicked();
        // The bad field stops the whole save, yet index 10 before it was already compared: its
        // stored value is 4095 and it stays marked changed for the next save.
        QVERIFY(h.writes.isEmpty());
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.calls[0].kind, QString("question"));
        QCOMPARE(prompts.calls[0].title, QString("Ошибка в параметрах"));
        QCOMPARE(prompts.calls[0].text,
                 QString("Ошибка в параметре: r_avg_stages. Установить значение по-умолчанию?"));
        QCOMPARE(h.text("le_avg_interval"), after);
        QCOMPARE(h.tab.params[10].number(), qint64(4095));
        QCOMPARE(int(h.tab.params[10].changed), 1);
    }

    // The question's event loop lets the form's tick run; a sensor lost meanwhile takes the entries away.
    void sensor_lost_while_the_bad_field_question_is_open() {
        struct LosingPrompts : zmtest::ScriptedPrompts {
            std::function<void()> meanwhile;
            QMessageBox::StandardButton question(QWidget* w, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons b) override {
                ScriptedPrompts::question(w, title, text, b);
                // Runs while the question is open, moving the clock 6000 ms so next_param_to_read
                // resets the tab in the middle of the save.
                meanwhile();
                return QMessageBox::Yes;
            }
        } prompts;
        TabHarness h(7);
        h.load(7);
        prompts.meanwhile = [&h] {
            zm::testing::advance_clock(6000);
            uint8_t idx = 0;
            QVERIFY(h.tab.next_param_to_read(idx));
        };
        h.set_text("le_avg_interval", "abc");
        h.tab.on_btn_save_changes_clicked();
        // After Yes the save finds the parameters gone and stops: no write, the lost-sensor
        // message shows, and the field keeps the typed text although Yes was answered.
        QVERIFY(h.tab.params.empty());
        QVERIFY(h.writes.isEmpty());
        QCOMPARE(h.text("lbl_info"), QString("Ошибка получения данных от датчика 7"));
        QCOMPARE(h.text("le_avg_interval"), QString("abc"));
    }

    void replies_that_do_not_fit_are_dropped() {
        zmtest::LogCapture log;
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        t_lls_data_read_reply r = param_reply(7, 3, QByteArray::fromHex("2c01"));
        // Byte 13 is the value length; 33 is over the limit, so the value is dropped and only
        // logged.
        r.raw[13] = 33;
        h.feed(r);
        QCOMPARE(h.tab.params.count(3), size_t(0));
        QVERIFY(log.contains("LLS param value too long, reply dropped. idx: 3; len: 33"));
        QVERIFY(prompts.calls.isEmpty());
        // The value is dropped, but a rejected PIN in the same reply is still reported.
        r.raw[14] = 0x55;
        h.feed(r);
        QCOMPARE(h.tab.params.count(3), size_t(0));
        QCOMPARE(prompts.count("critical"), 1);
        QCOMPARE(prompts.calls[0].text, QString("Ошибка ПИН-кода"));
        QCOMPARE(log.count("Ошибка ПИН-кода"), 1);
        // A data reply with its command byte changed to 7 goes to the unsupported-command branch
        // and is only logged, with its 9-byte length.
        t_lls_data_read_reply other = data_reply(7, QByteArray::fromHex("0000000000"));
        other.raw[2] = 0x07;
        h.feed(other);
        QVERIFY(log.contains("LLS unsupported cmd: 7; len: 9"));
    }
};

ZM_TEST(LLSTabTest)
#include "test_llstab.moc"
