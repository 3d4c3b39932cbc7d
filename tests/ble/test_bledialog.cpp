// The BLE parameter dialog on its own: what it asks the user, what it emits for the devices form to send,
// the passwords and their INI group, and what it never writes into a log.
#include "ble/blecommanddialog.h"
#include "blebase/t_ble_base_data_rec.h"
#include "common/settings.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zmtest;

namespace {
// A dialog with scripted prompts; every emitted command as "cmd:TEXT", every list as "list:A | B".
struct Rig {
    // Answers the dialog's prompts as this file uses it. `answers` feeds message boxes, `ints`
    // integer inputs, `files` file choices and `on_dialog` modal dialogs. `calls` and `int_args`
    // record what was asked, with title, text and kind.
    ScriptedPrompts prompts;
    // Declared after prompts, so the dialog is destroyed first, since members are destroyed in
    // reverse order.
    std::unique_ptr<BLECommandDialog> dlg = std::make_unique<BLECommandDialog>();
    // Every signal the dialog emits, in emission order, written as "cmd:", "list:", "remove:" or
    // "add:" text.
    QStringList emitted;

    Rig() {
        // on_execute_cmd is overloaded, once for one command and once for a sequence, so QOverload
        // picks which one each lambda hears.
        QObject::connect(dlg.get(), QOverload<QString>::of(&BLECommandDialog::on_execute_cmd),
                         [this](QString c) { emitted << "cmd:" + c; });
        // The sequence overload passes a non-const QVector reference. Its commands are joined with
        // " | " into one emitted entry.
        QObject::connect(
            dlg.get(), QOverload<QVector<QString>&>::of(&BLECommandDialog::on_execute_cmd),
            [this](QVector<QString>& l) { emitted << "list:" + QStringList(l.toList()).join(" | "); });
        QObject::connect(dlg.get(), &BLECommandDialog::on_ct_remove_record,
                         [this](int i) { emitted << QString("remove:%1").arg(i); });
        QObject::connect(dlg.get(), &BLECommandDialog::on_ct_add_record,
                         [this](int v, int l) { emitted << QString("add:%1,%2").arg(v).arg(l); });
    }
    // Finds a child widget by object name. A wrong name gives a null pointer, and click() then
    // crashes rather than failing a check.
    template <class W> W* w(const char* name) const { return dlg->findChild<W*>(QString::fromLatin1(name)); }
    void click(const char* name) { w<QPushButton>(name)->click(); }
    // The dialog's visible log, top to bottom. The newest line is on top, as
    // the_log_keeps_the_newest_lines shows.
    QStringList log() const {
        QStringList out;
        auto* l = w<QListWidget>("lw_log");
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Peers 0..n-1 with MACs c0..., every third one bound to address 9.
    void add_peers(int n) {
        for (int i = 0; i < n; ++i) {
            // A 28-byte peer record. The first MAC byte is 0xC0 + i, so row 5 holds c5 c1 c2 c3 c4
            // c5, shown reversed as C5:C4:C3:C2:C1:C5.
            QByteArray rec(28, '\0');
            rec.replace(0, 6, QByteArray::fromHex("c0c1c2c3c4c5"));
            rec[0] = char(0xC0 + i);
            // With i % 3 == 1 the record gets byte 12 set to 1 and byte 13 set to 9, which the
            // dialog shows as bound to address 9. So row 4 is bound and rows 3 and 5 are not.
            if (i % 3 == 1) {
                rec[12] = 1;
                rec[13] = 9;
            }
            dlg->add_peer_record(*t_ble_base_data_rec::from_ble_record(
                                     reinterpret_cast<const uint8_t*>(rec.constData()), rec.size()),
                                 i);
        }
    }
    // Fills the password dialog's fields (null: leave as shown) and accepts; checks that both are masked.
    void answer_passwords(const QString& user, const QString& master, bool use_default = false) {
        // Runs for the password dialog. It returns Rejected if either field shows its text, so any
        // later check on the new passwords fails. A null argument leaves a field as it was, while
        // an empty one clears it.
        prompts.on_dialog = [=](QDialog* pd) {
            auto* u = pd->findChild<QLineEdit*>("le_user_password");
            auto* m = pd->findChild<QLineEdit*>("le_master_password");
            if (u->echoMode() != QLineEdit::Password || m->echoMode() != QLineEdit::Password)
                return int(QDialog::Rejected);
            if (!user.isNull())
                u->setText(user);
            if (!master.isNull())
                m->setText(master);
            // Checked means the passwords are also saved to the INI file. Unchecked keeps them
            // only for this run.
            pd->findChild<QCheckBox*>("cb_use_default")->setChecked(use_default);
            return int(QDialog::Accepted);
        };
    }
};

QString ini_value(const char* key) {
    // Reads one key of the "BLEFuel" group that the dialog keeps its passwords in.
    return zm::open_settings("BLEFuel")->value(key).toString();
}
} // namespace

class BLEDialogTest : public QObject {
    Q_OBJECT
  private slots:
    // Each test starts with no settings file, so the dialog begins with the passwords 9172 and
    // 50318462.
    void init() { QFile::remove(zm::SETTINGS_FILE); }

    void passwords_come_from_the_ini_file() {
        {
            Rig r;
            QCOMPARE(r.dlg->get_user_password(), QString("9172"));
            QCOMPARE(r.dlg->get_master_password(), QString("50318462"));
        }
        {
            // The inner scope ends this settings object before the next Rig reads the file.
            auto s = zm::open_settings("BLEFuel");
            s->setValue("user_password", "1111");
            s->setValue("master_password", "22222222");
        }
        Rig r;
        QCOMPARE(r.dlg->get_user_password(), QString("1111"));
        QCOMPARE(r.dlg->get_master_password(), QString("22222222"));
    }

    void set_passwords_keeps_them_for_the_run_or_saves_them() {
        Rig r;
        r.answer_passwords("3333", "44444444");
        r.click("btn_set_passwords");
        QCOMPARE(r.prompts.calls.last().title, QString("Ввести пароли"));
        QCOMPARE(r.dlg->get_user_password(), QString("3333"));
        QCOMPARE(r.dlg->get_master_password(), QString("44444444"));
        QVERIFY(!QFile::exists(zm::SETTINGS_FILE));
        // A fresh dialog stands for the next start of the program. It still gets the default, so
        // nothing was saved.
        QCOMPARE(BLECommandDialog().get_user_password(), QString("9172")); // the next start
        QVERIFY(r.emitted.isEmpty());                                      // nothing goes to the device

        LogCapture cap;
        // The empty user field is taken as an empty password, not as "keep the old one".
        r.answer_passwords("", "55555555", true); // empty fields are taken as they are
        r.click("btn_set_passwords_2");
        QCOMPARE(r.dlg->get_user_password(), QString());
        QCOMPARE(ini_value("user_password"), QString());
        QCOMPARE(ini_value("master_password"), QString("55555555"));
        QCOMPARE(BLECommandDialog().get_master_password(), QString("55555555"));
        QVERIFY(cap.contains("Saving INI file"));
        // The save is logged, but no captured line may contain the new master password.
        for (const QString& l : cap.lines())
            QVERIFY2(!l.contains("55555555"), qPrintable(l));

        // Cancelling the password dialog keeps the passwords already set.
        r.prompts.on_dialog = [](QDialog*) { return int(QDialog::Rejected); };
        r.click("btn_set_passwords");
        QCOMPARE(r.dlg->get_master_password(), QString("55555555"));
    }

    void password_fields_show_on_request() {
        Rig r;
        bool checked = false;
        // Both fields start masked and filled with the current passwords. The show box unmasks
        // both, and unchecking it masks them again.
        r.prompts.on_dialog = [&](QDialog* pd) {
            auto* u = pd->findChild<QLineEdit*>("le_user_password");
            auto* m = pd->findChild<QLineEdit*>("le_master_password");
            auto* show = pd->findChild<QCheckBox*>("cb_show_passwords");
            checked = u->echoMode() == QLineEdit::Password && m->echoMode() == QLineEdit::Password &&
                      u->text() == "9172" && m->text() == "50318462";
            show->setChecked(true);
            checked = checked && u->echoMode() == QLineEdit::Normal && m->echoMode() == QLineEdit::Normal;
            show->setChecked(false);
            checked = checked && u->echoMode() == QLineEdit::Password;
            return int(QDialog::Rejected);
        };
        r.click("btn_set_passwords");
        QVERIFY(checked);
        // The password dialog is a modal dialog, not one of the message or input prompts.
        QCOMPARE(r.prompts.calls.last().kind, QString("dialog"));
    }

    // A password travels as one argument of a comma-separated command: the dialog stays open on one that
    // could not arrive whole, says why, and nothing is taken or sent.
    void passwords_that_cannot_be_sent_are_refused_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("taken");
        // A comma would split the password into two arguments of the command.
        QTest::newRow("comma") << "12,34" << false;
        QTest::newRow("control character") << "12\t34" << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("пароль") << false;
        QTest::newRow("printable ASCII") << "Ab1-_.!" << true;
    }
    void passwords_that_cannot_be_sent_are_refused() {
        QFETCH(QString, password);
        QFETCH(bool, taken);
        // Both buttons share the same check. The Yes answer is used only by the change path, which
        // first asks to confirm.
        for (const char* button : {"btn_set_passwords", "btn_change_passwords"}) {
            Rig r;
            r.prompts.answers << QMessageBox::Yes; // "Изменить пароли?"
            QString error;
            // Clicks OK and reads the error label while the dialog is still open. On refusal it
            // stays open, so result() is not Accepted and nothing is taken.
            r.prompts.on_dialog = [&](QDialog* pd) {
                pd->findChild<QLineEdit*>("le_user_password")->setText(password);
                pd->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                error = pd->findChild<QLabel*>("lbl_error")->text();
                return pd->result();
            };
            r.click(button);
            QCOMPARE(error.isEmpty(), taken);
            const bool sent = !r.emitted.isEmpty();
            // Only the change button sends anything, and only for a password that is taken. The
            // set button never sends.
            QCOMPARE(sent, taken && QByteArray(button) == "btn_change_passwords");
            if (QByteArray(button) == "btn_set_passwords")
                QCOMPARE(r.dlg->get_user_password(), taken ? password : QString("9172"));
        }
    }

    void change_passwords_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("user"); // null: cancel the password dialog
        QTest::addColumn<QString>("master");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QString>("new_user");
        QTest::addColumn<QString>("new_master");
        // Answering No to the confirmation ends the change before the password dialog is shown.
        QTest::newRow("No") << int(QMessageBox::No) << "1"
                            << "2" << QStringList() << "9172"
                            << "50318462";
        QTest::newRow("cancelled") << int(QMessageBox::Yes) << QString() << QString() << QStringList()
                                   << "9172"
                                   << "50318462";
        // An empty field leaves that password unchanged, so only SMPW goes out, as a single
        // command and not a list.
        QTest::newRow("master only") << int(QMessageBox::Yes) << ""
                                     << "87654321" << QStringList{"cmd:AT+SMPW=50318462,87654321,"} << "9172"
                                     << "87654321";
        QTest::newRow("user only") << int(QMessageBox::Yes) << "4321"
                                   << "" << QStringList{"cmd:AT+SUPW=9172,4321,"} << "4321"
                                   << "50318462";
        QTest::newRow("both: one sequence, SUPW first")
            << int(QMessageBox::Yes) << "4321"
            << "87654321" << QStringList{"list:AT+SUPW=9172,4321, | AT+SMPW=50318462,87654321,"} << "4321"
            << "87654321";
        // "AT+SMPW=50318462," plus 30 digits plus "," makes 48 bytes, over the 39 allowed. Nothing
        // goes out, and SUPW is held back too.
        QTest::newRow("too long for the radio: nothing sent, nothing taken")
            << int(QMessageBox::Yes) << "4321"
            << "123456789012345678901234567890" << QStringList() << "9172"
            << "50318462";
    }
    void change_passwords() {
        QFETCH(int, answer);
        QFETCH(QString, user);
        QFETCH(QString, master);
        QFETCH(QStringList, emitted);
        QFETCH(QString, new_user);
        QFETCH(QString, new_master);
        Rig r;
        LogCapture cap;
        // Answers the "Изменение паролей" confirmation, which is the first prompt.
        r.prompts.answers << QMessageBox::StandardButton(answer);
        if (user.isNull())
            r.prompts.on_dialog = [](QDialog*) { return int(QDialog::Rejected); };
        else
            r.answer_passwords(user, master);
        r.click("btn_change_passwords_2");
        QCOMPARE(r.prompts.calls.first().title, QString("Изменение паролей"));
        QCOMPARE(r.prompts.calls.first().text,
                 QString("Изменить пароли (пустое поле оставляет пароль без изменений)?"));
        QCOMPARE(r.emitted, emitted);
        // Nothing is taken before the device acknowledged it; then each command sets its password.
        QCOMPARE(r.dlg->get_user_password(), QString("9172"));
        QCOMPARE(r.dlg->get_master_password(), QString("50318462"));
        // Acknowledges each sent command on its own. The text up to the first ':' ("cmd" or
        // "list") is dropped and lists are split at " | ".
        for (const QString& e : emitted)
            for (const QString& c : e.mid(e.indexOf(':') + 1).split(" | "))
                r.dlg->command_acknowledged(c);
        QCOMPARE(r.dlg->get_user_password(), new_user);
        QCOMPARE(r.dlg->get_master_password(), new_master);
        // Changed passwords are kept for the run only, even after acknowledgement.
        QVERIFY(!QFile::exists(zm::SETTINGS_FILE));
        // No old or new password may appear in the captured log or the dialog's log. Empty ones
        // are skipped, because every line contains the empty string.
        for (const QString& l : cap.lines() + r.log())
            for (const QString& pw : {QString("9172"), QString("50318462"), user, master})
                QVERIFY2(pw.isEmpty() || !l.contains(pw), qPrintable(l));
    }

    void calibration_values_are_asked_for_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("initial");
        QTest::addColumn<QString>("command");
        QTest::newRow("empty") << int(zm::BleCalibration::Empty) << "Калибровка пустого уровня"
                               << "Введите значение пустого уровня:" << 0 << "AT+CMIN=9172,123,";
        QTest::newRow("full") << int(zm::BleCalibration::Full) << "Калибровка полного уровня"
                              << "Введите значение полного уровня:" << 1000 << "AT+CMAX=9172,123,";
        QTest::newRow("auto") << int(zm::BleCalibration::Auto) << "Автоматическая калибровка"
                              << "Введите значение полного уровня (л):" << 1000 << "AT+CAUT=9172,123,";
    }
    void calibration_values_are_asked_for() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, prompt);
        QFETCH(int, initial);
        QFETCH(QString, command);
        Rig r;
        QVector<QString> seq{"untouched"};
        // No integer is queued, so the input counts as cancelled and the sequence must stay as
        // given.
        QVERIFY(!r.dlg->build_calibrate_sequence(zm::BleCalibration(kind), seq)); // cancelled
        QCOMPARE(seq, QVector<QString>{"untouched"});
        QCOMPARE(r.prompts.calls[0].title, title);
        QCOMPARE(r.prompts.calls[0].text, prompt);
        // The input offers the starting value, the range 0 to 65534 and step 1. It starts at 0 for
        // Empty and at 1000 for Full and Auto.
        QCOMPARE(r.prompts.int_args[0], (QList<int>{initial, 0, 65534, 1}));
        r.prompts.ints << 123;
        QVERIFY(r.dlg->build_calibrate_sequence(zm::BleCalibration(kind), seq));
        QCOMPARE(seq, (QVector<QString>{command, "AT+PRMS=?", "AT+CDAT=?"}));
    }

    void calibration_table_rows() {
        Rig r;
        auto* ct = r.w<QTableWidget>("tw_calibration_table");
        QCOMPARE(ct->horizontalHeaderItem(0)->text(), QString("Показания ДУТа, ед"));
        // At least the usual 120 px, and as wide as its header needs at the font in use.
        QVERIFY(ct->columnWidth(0) >= 120);
        QVERIFY(ct->columnWidth(0) >= ct->horizontalHeader()->sectionSizeHint(0));
        // Slots 0..13 are the first half. Only slots 0–3 hold readings (0, 100, 200, 300), and
        // 65535 marks an empty slot, so four rows are shown.
        for (int i = 0; i < 14; ++i)
            r.dlg->add_ct_point({i, uint16_t(i < 4 ? 100 * i : 65535), uint16_t(10 * i)});
        // An empty slot 14 followed by slot 15 adds just one row, so there are five rows with 900
        // last.
        r.dlg->add_ct_point({14, 65535, 0}); // the second half: an empty first slot leaves no gap
        r.dlg->add_ct_point({15, 900, 90});
        QCOMPARE(ct->rowCount(), 5);
        QCOMPARE(ct->item(4, 0)->text(), QString("900"));

        // Deleting: nothing without a selection; the third row asks about №3 and sends index 2.
        r.click("btn_ct_remove_record");
        QVERIFY(r.prompts.calls.isEmpty());
        ct->selectRow(2);
        // No answer is queued, which the prompts take as No, so nothing is emitted.
        r.click("btn_ct_remove_record"); // answered No
        QCOMPARE(r.prompts.calls[0].title, QString("Удаление записи калибровочной таблицы"));
        // Rows are numbered from 1 for the user, while the emitted index is 0-based: the third row
        // asks about №3 and sends remove:2.
        QCOMPARE(r.prompts.calls[0].text, QString("Удалить запись №3 в калибровочной таблице?"));
        r.prompts.answers << QMessageBox::Yes;
        r.click("btn_ct_remove_record");
        QCOMPARE(r.emitted, QStringList{"remove:2"});

        // The first half read again, all slots empty: a fresh, empty table.
        r.dlg->add_ct_point({0, 65535, 0});
        QCOMPARE(ct->rowCount(), 0);
    }

    // The table as CSV: exported as shown, imported as one sequence (removals, additions, one re-read),
    // a bad file refused with nothing sent.
    void calibration_table_as_csv() {
        Rig r;
        QTemporaryDir dir;
        r.dlg->add_ct_point({0, 100, 0});
        r.dlg->add_ct_point({1, 200, 10});
        r.dlg->add_ct_point({2, 300, 20});
        const QString out = dir.filePath("out.csv");
        r.prompts.on_dialog = [out](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd)
                return int(QDialog::Rejected);
            fd->selectFile(out);
            return int(QDialog::Accepted);
        };
        r.click("btn_ct_export_csv");
        QFile exported(out);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // Export writes a header and one line per row, each ending with CRLF.
        QCOMPARE(exported.readAll(), QByteArray("reading;volume\r\n100;0\r\n200;10\r\n300;20\r\n"));

        auto file = [&dir](const QByteArray& text) {
            const QString path = dir.filePath("in.csv");
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(text);
            return path;
        };
        // Import accepts LF line ends. Against the shown table, 200;10 is replaced by 250;15,
        // which gives one removal (index 1), one addition and a single CDAT then PRMS re-read.
        r.prompts.files << file("reading;volume\n100;0\n250;15\n300;20\n");
        r.prompts.answers << QMessageBox::Yes;
        r.click("btn_ct_import_csv");
        const QString pw = r.dlg->get_user_password();
        QCOMPARE(
            r.emitted,
            QStringList{QString("list:AT+CALD=%1,1, | AT+CALA=%1,250,15, | AT+CDAT=? | AT+PRMS=?").arg(pw)});

        r.emitted.clear();
        r.prompts.calls.clear();
        r.prompts.files << file("reading;volume\n100;0\n100;5\n");
        r.click("btn_ct_import_csv");
        QVERIFY(r.emitted.isEmpty());
        QCOMPARE(r.prompts.calls.last().kind, QString("critical"));
        QVERIFY2(r.prompts.calls.last().text.contains("Строка 3"), qPrintable(r.prompts.calls.last().text));

        // 29 rows do not fit a BLE sensor's table.
        QByteArray many = "reading;volume\n";
        // Readings 0..280 with volumes 0..28 make 29 rows, which is refused with an error and
        // nothing sent.
        for (int i = 0; i < 29; ++i)
            many += QByteArray::number(i * 10) + ";" + QByteArray::number(i) + "\n";
        r.prompts.files << file(many);
        r.click("btn_ct_import_csv");
        QVERIFY(r.emitted.isEmpty());
        QCOMPARE(r.prompts.calls.last().kind, QString("critical"));
    }

    void calibration_point_input() {
        Rig r;
        QString volume = "56";
        r.prompts.on_dialog = [&](QDialog* d) {
            d->findChild<QLineEdit*>("le_dut_value")->setText("1234");
            d->findChild<QLineEdit*>("le_dut_volume")->setText(volume);
            return int(QDialog::Accepted);
        };
        r.click("btn_ct_add_record");
        // A volume of 70000 is refused and nothing is emitted. The cancelled third dialog emits
        // nothing either.
        volume = "70000"; // out of range: nothing
        r.click("btn_ct_add_record");
        r.prompts.on_dialog = [](QDialog*) { return int(QDialog::Rejected); };
        r.click("btn_ct_add_record");
        QCOMPARE(r.emitted, QStringList{"add:1234,56"});
    }

    void bind_and_unbind_a_peer() {
        Rig r;
        r.add_peers(6);
        auto* peers = r.w<QTableWidget>("tw_ble_base_peer_list");
        QCOMPARE(peers->rowCount(), 6);
        // The peer table sets some columns to fixed widths: column 3 at 60 px and column 8 at 130
        // px.
        QCOMPARE(peers->columnWidth(3), 60);
        QCOMPARE(peers->columnWidth(8), 130);

        // Without a selected row neither bind nor unbind asks anything.
        r.click("btn_ble_base_bind"); // no selection
        QVERIFY(r.prompts.calls.isEmpty());
        peers->selectRow(5);
        r.click("btn_ble_base_bind"); // cancelled
        QCOMPARE(r.prompts.calls[0].title, QString("Привязка датчика"));
        // The bind address starts at 1 and ranges over 1 to 254 with step 1. Cancelling it emits
        // nothing.
        QCOMPARE(r.prompts.int_args[0], (QList<int>{1, 1, 254, 1}));
        QVERIFY(r.emitted.isEmpty());
        LogCapture cap;
        r.prompts.ints << 7;
        r.click("btn_ble_base_bind");
        QCOMPARE(r.emitted, QStringList{"list:AT+BIND=9172,C5:C4:C3:C2:C1:C5,7 | AT+LBND=9172,4"});
        // The program log writes the MAC in lower case and unmasked, with the chosen address.
        QVERIFY(cap.contains("Bind MAC c5:c4:c3:c2:c1:c5 to address: 7"));
        // The dialog log shows the newest line on top, so LBND appears above BIND, and both are
        // masked.
        QCOMPARE(r.log().mid(0, 2), (QStringList{"Выполняем команду AT+LBND=****,4",
                                                 "Выполняем команду AT+BIND=****,C5:C4:C3:C2:C1:C5,7"}));

        r.emitted.clear();
        r.prompts.calls.clear();
        // Row 3 has no binding, so unbinding shows an error and asks nothing.
        peers->selectRow(3); // not bound
        r.click("btn_ble_base_unbind");
        QCOMPARE(r.prompts.calls[0].kind, QString("critical"));
        QCOMPARE(r.prompts.calls[0].title, QString("Ошибка датчика"));
        QCOMPARE(r.prompts.calls[0].text, QString("Данный датчик не привязан к адресу"));
        // Row 4 is bound to 9. After a confirmation that names the address, it is unbound with
        // BIND to 255 and its pair is re-read with LBND 4.
        peers->selectRow(4); // bound to 9
        r.prompts.answers << QMessageBox::Yes;
        r.click("btn_ble_base_unbind");
        QCOMPARE(r.prompts.calls[1].title, QString("Отвязка датчика"));
        QCOMPARE(r.prompts.calls[1].text, QString("Отвязать датчик C5:C4:C3:C2:C1:C4 от адреса 9?"));
        QCOMPARE(r.emitted, QStringList{"list:AT+BIND=9172,C5:C4:C3:C2:C1:C4,255 | AT+LBND=9172,4"});
    }

    void disabled_controls_and_reset_labels() {
        Rig r;
        r.w<QLabel>("lbl_cur_level")->setText("1500");
        r.w<QLabel>("lbl_fw_version")->setText("2.15");
        // Disabling resets the value labels to "-". It leaves the update button, the calibration
        // table and the sensor command line usable.
        r.dlg->set_controls_enabled(false);
        for (const char* name : {"lbl_cur_battery", "lbl_cur_freq", "lbl_cur_level", "lbl_cur_period",
                                 "lbl_cur_temp", "lbl_fw_version", "lbl_uptime", "lbl_hw_version"})
            QCOMPARE(r.w<QLabel>(name)->text(), QString("-"));
        for (const char* name : {"btn_save_settings", "le_dut_len", "btn_ble_base_bind",
                                 "btn_change_passwords_2", "le_ble_cmd", "btn_exec_ble_base_cmd"})
            QVERIFY2(!r.w<QWidget>(name)->isEnabled(), name);
        for (const char* name :
             {"btn_update_data", "tw_calibration_table", "le_ble_usensor_cmd", "btn_exec_ble_usensor_cmd"})
            QVERIFY2(r.w<QWidget>(name)->isEnabled(), name);
        // Enabling again does not bring the old label texts back.
        r.dlg->set_controls_enabled(true);
        QVERIFY(r.w<QWidget>("btn_save_settings")->isEnabled());
        QCOMPARE(r.w<QLabel>("lbl_cur_level")->text(), QString("-"));
    }

    void free_commands_go_out_as_typed_and_are_logged_masked() {
        Rig r;
        r.w<QLineEdit>("le_ble_cmd")->setText("AT+PRMS=9172,1,2,3,4,5,0");
        // A typed command is sent exactly as typed, password included. Only its log line is
        // masked.
        r.click("btn_exec_cmd");
        r.w<QLineEdit>("le_ble_usensor_cmd")->setText("AT+TVER=?");
        r.click("btn_exec_ble_usensor_cmd");
        // The update button sends a CDAT query, and it adds no line to the dialog's log.
        r.click("btn_update_data");
        QCOMPARE(r.emitted, (QStringList{"cmd:AT+PRMS=9172,1,2,3,4,5,0", "cmd:AT+TVER=?", "cmd:AT+CDAT=?"}));
        QCOMPARE(r.log(),
                 (QStringList{"Выполняем команду AT+TVER=?", "Выполняем команду AT+PRMS=****,1,2,3,4,5,0"}));
    }

    // A long session (a peer list read again and again) keeps only the newest 1,000 log lines; a new
    // device's connection clears them.
    void the_log_keeps_the_newest_lines() {
        Rig r;
        LogCapture cap;
        for (int i = 0; i < 1200; ++i)
            r.dlg->add_log(QString("line %1").arg(i));
        const QStringList log = r.log();
        QCOMPARE(log.size(), 1000);
        QCOMPARE(log.first(), QString("line 1199"));
        QCOMPARE(log.last(), QString("line 200"));
        // The trimming is written to the program log only once, not for each dropped line.
        QCOMPARE(cap.count("BLE dialog log holds its 1000 newest lines"), 1);
        // Setting a device type clears the dialog's log.
        r.dlg->set_device_type(0);
        QVERIFY(r.log().isEmpty());
    }
};
ZM_TEST(BLEDialogTest)
#include "test_bledialog.moc"
