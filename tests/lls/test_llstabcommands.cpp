/*
 * Checks the tab's command buttons through TabHarness. Each calibration slot opens an integer
 * dialog, writes the entry to its index, then reads back indices 4, 5 and 14. The
 * calibration-table buttons write a record or a row number and re-read indices 7 and 8. The
 * network dialog writes a new address or speed, the PIN dialog may write a new PIN and store the
 * current one, and the firmware button hands a chosen file on with address and PIN. Dialogs are
 * reached through h.dialog and completed with accept or reject, while ScriptedPrompts answers
 * message boxes and file choices in the order given.
 */
#include "common/clock.h"
#include "lls/ctvaluesinputdialog.h"
#include "lls/llsnetworkdialog.h"
#include "lls/llspindialog.h"
#include "llstabfixture.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QTest>

using namespace lltest;

class LLSTabCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        zm::testing::use_manual_clock(100000);
        clear_ini();
    }
    void cleanup() { zm::testing::use_real_clock(); }

    void calibration_data() {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("idx");
        // def is the dialog's preset value and idx the parameter written: 16 for the empty level,
        // 17 for the full level, 18 for automatic calibration.
        QTest::newRow("empty") << "on_btn_calibrate_empty_clicked"
                               << "Калибровка пустого уровня"
                               << "Введите значение пустого уровня:" << 0 << 16;
        QTest::newRow("full") << "on_btn_calibrate_full_clicked"
                              << "Калибровка полного уровня"
                              << "Введите значение полного уровня:" << 1000 << 17;
        QTest::newRow("auto") << "on_btn_calibrate_auto_clicked"
                              << "Автоматическая калибровка от 0 до полного уровня"
                              << "Введите значение полного уровня:" << 1000 << 18;
    }
    void calibration() {
        QFETCH(QString, slot);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(int, def);
        QFETCH(int, idx);
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        // The slot is invoked by name so one test serves all three buttons; the dialog it opens
        // stays open for the test to inspect and accept.
        QVERIFY(QMetaObject::invokeMethod(&h.tab, slot.toLatin1().constData()));
        auto* dlg = h.dialog<QInputDialog>();
        QVERIFY(dlg);
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.calls[0].kind, QString("dialog"));
        QCOMPARE(dlg->windowTitle(), title);
        QCOMPARE(dlg->labelText(), label);
        QCOMPARE(dlg->intValue(), def);
        QCOMPARE(dlg->intMinimum(), 0);
        QCOMPARE(dlg->intMaximum(), 65534);
        dlg->accept();
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(h.writes[0].address, 7);
        QCOMPARE(int(h.writes[0].pv.idx), idx);
        // Two bytes little-endian: 1000 goes out as e803, 0 as 0000.
        QCOMPARE(h.writes[0].bytes(), def ? QByteArray::fromHex("e803") : QByteArray::fromHex("0000"));
        QCOMPARE(h.writes[0].pv.pin, QString("64027153"));
        // After the write the tab reads back both periods and the flags, the values calibration
        // changes.
        QCOMPARE(h.reads, (QList<QPair<int, int>>{{7, 4}, {7, 5}, {7, 14}}));

        // A typed value, and a cancelled dialog that sends nothing.
        QVERIFY(QMetaObject::invokeMethod(&h.tab, slot.toLatin1().constData()));
        dlg = h.dialog<QInputDialog>();
        // 65534, the dialog's maximum, goes out as feff.
        dlg->setIntValue(65534);
        dlg->accept();
        QCOMPARE(h.writes.last().bytes(), QByteArray::fromHex("feff"));
        QVERIFY(QMetaObject::invokeMethod(&h.tab, slot.toLatin1().constData()));
        h.dialog<QInputDialog>()->reject();
        QCOMPARE(h.writes.size(), 2);
        // The rejected dialog neither writes nor reads: only the two accepted runs added three
        // reads each.
        QCOMPARE(h.reads.size(), 6);
    }

    void add_calibration_record() {
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        h.tab.on_btn_ct_add_record_clicked();
        auto* dlg = h.dialog<CTValuesInputDialog>();
        QVERIFY(dlg);
        // 120 and 35 go to index 20 as two little-endian 16-bit words, 7800 and 2300.
        dlg->findChild<QLineEdit*>("le_dut_value")->setText("120");
        dlg->findChild<QLineEdit*>("le_dut_volume")->setText("35");
        dlg->accept();
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(int(h.writes[0].pv.idx), 20);
        QCOMPARE(h.writes[0].bytes(), QByteArray::fromHex("78002300"));
        QCOMPARE(h.writes[0].pv.pin, QString("64027153"));
        // Then both table parts are re-read so the table refreshes.
        QCOMPARE(h.reads, (QList<QPair<int, int>>{{7, 7}, {7, 8}}));
        // A volume that does not parse sends nothing.
        h.tab.on_btn_ct_add_record_clicked();
        dlg = h.dialog<CTValuesInputDialog>();
        dlg->findChild<QLineEdit*>("le_dut_value")->setText("120");
        // The volume is left empty this time, so there is no write and no re-read.
        dlg->accept();
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(h.reads.size(), 2);
    }

    void remove_calibration_record() {
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        h.param(7, 7, default_value(7));
        auto* tw = h.w<QTableWidget>("tw_calibration_table");
        h.tab.on_btn_ct_remove_record_clicked(); // no row selected
        QVERIFY(prompts.calls.isEmpty());
        // Row 2 is the third row, named record No. 3 in the prompt; the first answer, No, cancels,
        // and the second, Yes, removes it.
        tw->selectRow(2);
        prompts.answers << QMessageBox::No << QMessageBox::Yes;
        h.tab.on_btn_ct_remove_record_clicked();
        QVERIFY(h.writes.isEmpty());
        h.tab.on_btn_ct_remove_record_clicked();
        QCOMPARE(prompts.calls.size(), 2);
        QCOMPARE(prompts.calls[1].title, QString("Удаление записи калибровочной таблицы"));
        QCOMPARE(prompts.calls[1].text, QString("Удалить запись №3 в калибровочной таблице?"));
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(int(h.writes[0].pv.idx), 21);
        // The row index 2 (0200) is written to index 21, not the record number 3.
        QCOMPARE(h.writes[0].bytes(), QByteArray::fromHex("0200"));
        QCOMPARE(h.reads, (QList<QPair<int, int>>{{7, 7}, {7, 8}}));
    }

    void network_settings_new_address() {
        zmtest::ScriptedPrompts prompts;
        prompts.answers << QMessageBox::Yes;
        TabHarness h(7);
        h.load(7);
        // Set beforehand to see that a confirmed change clears it.
        h.tab.pin_error_shown = true;
        h.tab.on_btn_network_settings_clicked();
        auto* dlg = h.dialog<LLSNetworkDialog>();
        QVERIFY(dlg);
        QCOMPARE(dlg->findChild<QComboBox*>("cb_port_speed")->currentText(), QString("19200"));
        auto* le = dlg->findChild<QLineEdit*>("le_net_address");
        QCOMPARE(le->text(), QString("7"));
        le->setText("12");
        dlg->accept();
        QCOMPARE(prompts.calls.last().title, QString("Сетевой адрес и скорость порта"));
        QCOMPARE(prompts.calls.last().text, QString("Изменить сетевой адрес и (или) скорость порта"));
        QVERIFY(!h.tab.pin_error_shown);
        // Only the address goes out, to the address the sensor still has.
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(h.writes[0].address, 7);
        QCOMPARE(int(h.writes[0].pv.idx), 1);
        QCOMPARE(h.writes[0].bytes(), QByteArray::fromHex("0c00"));
        QCOMPARE(h.writes[0].pv.pin, QString("64027153"));
        // The tab moves to 12 at once, keeps 7 as prev_address so the sensor's next reply is still
        // accepted, and tells the host with command 1.
        QCOMPARE(int(h.tab.sensor_address), 12);
        QCOMPARE(h.tab.prev_address, 7);
        QCOMPARE(h.host.size(), 1);
        QCOMPARE(h.host[0].cmd, 1);
        QCOMPARE(h.host[0].data, 12u);
        // The sensor's reply to the write still comes from its old address; then it answers at the new one.
        h.param(7, 3, QByteArray::fromHex("2c01"));
        QCOMPARE(h.tab.params[3].number(), qint64(300));
        h.param(12, 3, QByteArray::fromHex("2d01"));
        QCOMPARE(h.tab.params[3].number(), qint64(301));
        // A third address is refused.
        h.param(13, 3, QByteArray::fromHex("0100"));
        QCOMPARE(h.tab.params[3].number(), qint64(301));
    }

    void network_settings_new_speed() {
        zmtest::ScriptedPrompts prompts;
        prompts.answers << QMessageBox::Yes;
        TabHarness h(7);
        h.load(7);
        h.tab.on_btn_network_settings_clicked();
        auto* dlg = h.dialog<LLSNetworkDialog>();
        dlg->findChild<QComboBox*>("cb_port_speed")->setCurrentText("115200");
        dlg->accept();
        QCOMPARE(h.writes.size(), 1);
        // A speed change alone writes index 0 with 115200 as four little-endian bytes and leaves
        // the address, prev_address and host untouched.
        QCOMPARE(int(h.writes[0].pv.idx), 0);
        QCOMPARE(h.writes[0].bytes(), QByteArray::fromHex("00c20100"));
        QCOMPARE(int(h.tab.sensor_address), 7);
        QCOMPARE(h.tab.prev_address, -1);
        QVERIFY(h.host.isEmpty());
    }

    void network_settings_refused_or_declined_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("kind");
        // An address above 255 or unparsable text gets a critical prompt, and a valid address
        // answered No stops at the question; none of them writes, not even the changed speed.
        QTest::newRow("300 is not an address") << "300" << int(QMessageBox::Yes) << "critical";
        QTest::newRow("not a number") << "x1" << int(QMessageBox::Yes) << "critical";
        QTest::newRow("answered No") << "12" << int(QMessageBox::No) << "question";
    }
    void network_settings_refused_or_declined() {
        QFETCH(QString, address);
        QFETCH(int, answer);
        QFETCH(QString, kind);
        zmtest::ScriptedPrompts prompts;
        prompts.answers << QMessageBox::StandardButton(answer);
        TabHarness h(7);
        h.load(7);
        h.tab.on_btn_network_settings_clicked();
        auto* dlg = h.dialog<LLSNetworkDialog>();
        dlg->findChild<QComboBox*>("cb_port_speed")->setCurrentText("9600");
        dlg->findChild<QLineEdit*>("le_net_address")->setText(address);
        dlg->accept();
        QCOMPARE(prompts.calls.last().kind, kind);
        if (kind == "critical") {
            QCOMPARE(prompts.calls.last().title, QString("Ошибка в параметрах"));
            QCOMPARE(prompts.calls.last().text, QString("Ошибка ввода сетевого адреса"));
        }
        QVERIFY(h.writes.isEmpty());
        QCOMPARE(int(h.tab.sensor_address), 7);
        QVERIFY(h.host.isEmpty());
    }

    void pin_change() {
        zmtest::ScriptedPrompts prompts;
        zmtest::LogCapture log;
        TabHarness h(7);
        h.tab.on_btn_change_password_clicked();
        auto* dlg = h.dialog<LLSPINDialog>();
        QVERIFY(dlg);
        QCOMPARE(dlg->findChild<QLineEdit*>("le_current_pin")->text(), QString("64027153"));
        QCOMPARE(dlg->findChild<QLineEdit*>("le_new_pin")->text(), QString());
        dlg->findChild<QLineEdit*>("le_current_pin")->setText("22223333");
        // The ticked box stores the current PIN in the INI under LLSFuel/pin.
        dlg->findChild<QCheckBox*>("cb_use_default")->setChecked(true);
        dlg->accept();
        // No new PIN: nothing sent, but the current one is kept and stored as the default.
        QVERIFY(h.writes.isEmpty());
        QCOMPARE(h.tab.pin, QString("22223333"));
        QCOMPARE(QSettings("zm_config_tool_qt.ini", QSettings::IniFormat).value("LLSFuel/pin").toString(),
                 QString("22223333"));

        h.tab.pin_error_shown = true;
        h.tab.on_btn_change_password_clicked();
        dlg = h.dialog<LLSPINDialog>();
        dlg->findChild<QLineEdit*>("le_new_pin")->setText("9999888877");
        dlg->accept();
        QCOMPARE(h.writes.size(), 1);
        QCOMPARE(int(h.writes[0].pv.idx), 26);
        // The new PIN is cut to its first 8 digits plus a NUL, 9 bytes, and the write is
        // authorised by the current PIN, which the tab keeps after sending.
        QCOMPARE(h.writes[0].bytes(), QByteArray("99998888\0", 9));
        QCOMPARE(h.writes[0].pv.pin, QString("22223333"));
        QCOMPARE(h.tab.pin, QString("22223333"));
        QVERIFY(!h.tab.pin_error_shown);
        // Unticked: the INI keeps what it had.
        QCOMPARE(QSettings("zm_config_tool_qt.ini", QSettings::IniFormat).value("LLSFuel/pin").toString(),
                 QString("22223333"));
        // Neither the old nor the new PIN appears in the log.
        QVERIFY(!log.contains("2222"));
        QVERIFY(!log.contains("9999"));

        // Cancelled: nothing changes.
        h.tab.on_btn_change_password_clicked();
        dlg = h.dialog<LLSPINDialog>();
        dlg->findChild<QLineEdit*>("le_current_pin")->setText("1");
        dlg->reject();
        QCOMPARE(h.tab.pin, QString("22223333"));
        QCOMPARE(h.writes.size(), 1);
    }

    void firmware_update_request() {
        zmtest::ScriptedPrompts prompts;
        TabHarness h(7);
        // Preset to 1 so the test can see that only a confirmed update resets the loss timer to
        // now.
        h.tab.last_data_time = 1;
        // Three file answers: an empty path, which cancels, then the same file for the No run and
        // the Yes run.
        prompts.files << ""
                      << "/tmp/fw.bin"
                      << "/tmp/fw.bin";
        prompts.answers << QMessageBox::No << QMessageBox::Yes;
        h.tab.on_btn_fw_update_clicked(); // file dialog cancelled
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.calls[0].kind, QString("file"));
        QCOMPARE(prompts.calls[0].title, QString("Открыть файл"));
        QCOMPARE(prompts.calls[0].text, QString("bin files (*.bin)"));
        h.tab.on_btn_fw_update_clicked(); // No
        QCOMPARE(prompts.calls.last().title, QString("Обновление прошивки"));
        QCOMPARE(prompts.calls.last().text, QString("Обновить прошивку?"));
        QVERIFY(h.fw.isEmpty());
        QCOMPARE(h.tab.last_data_time, qint64(1));
        h.tab.on_btn_fw_update_clicked(); // Yes
        // One request carries the file, the current address and PIN, with send_cmd set.
        QCOMPARE(h.fw.size(), 1);
        QCOMPARE(h.fw[0].file, QString("/tmp/fw.bin"));
        QCOMPARE(h.fw[0].address, 7);
        QCOMPARE(h.fw[0].pin, QString("64027153"));
        QVERIFY(h.fw[0].send_cmd);
        QCOMPARE(h.tab.last_data_time, zm::now_ms());
    }
};

ZM_TEST(LLSTabCommandsTest)
#include "test_llstabcommands.moc"
