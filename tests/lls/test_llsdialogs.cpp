/*
 * Checks the four LLS input dialogs from the outside: their object names, titles, sizes, labels
 * and line edits, that OK and Cancel end them with the matching result, and how each get_values
 * turns the entered text into numbers or refuses it. Data-driven slots pair a *_data table with a
 * test slot that QFETCHes each row. ScriptedPrompts records the warning boxes a dialog raises, so
 * their kind, title and text can be compared. Text is either set with setText or typed with
 * QTest::keyClicks when the validators must take part, and sentinel values placed in the output
 * arguments show whether a refused call left them untouched.
 */
#include "lls/ctvaluesinputdialog.h"
#include "lls/llsnetworkdialog.h"
#include "lls/llspindialog.h"
#include "lls/zmllsnewsensordialog.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {
using Texts = QList<QPair<QString, QString>>; // object name, text shown

// Maps a class name from the forms table to a fresh dialog; any name not matched, including
// CTValuesInputDialog itself, gives a CTValuesInputDialog, so a misspelt row fails on the
// objectName check rather than here.
std::unique_ptr<QDialog> make_dialog(const QString& cls) {
    if (cls == "ZMLLSNewSensorDialog")
        return std::make_unique<ZMLLSNewSensorDialog>();
    if (cls == "LLSNetworkDialog")
        return std::make_unique<LLSNetworkDialog>();
    if (cls == "LLSPINDialog")
        return std::make_unique<LLSPINDialog>();
    return std::make_unique<CTValuesInputDialog>();
}

// Returns what the widget called name shows, trying a label, then any button, then a group box
// title; a missing widget yields a placeholder naming it, so QCOMPARE prints which name was not
// found instead of dereferencing null.
QString shown_text(QDialog& d, const QString& name) {
    if (auto* l = d.findChild<QLabel*>(name))
        return l->text();
    if (auto* b = d.findChild<QAbstractButton*>(name))
        return b->text();
    if (auto* g = d.findChild<QGroupBox*>(name))
        return g->title();
    return QStringLiteral("<no widget %1>").arg(name);
}

// Looks up a required line edit and aborts the run with qFatal if it is absent, because every
// caller goes straight on to use the pointer.
QLineEdit* edit(QDialog& d, const char* name) {
    auto* le = d.findChild<QLineEdit*>(name);
    if (!le)
        qFatal("no line edit %s", name);
    return le;
}
} // namespace

class LLSDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // The callers and the translators rely on these names and texts; OK and Cancel must end the dialog
    // with the matching result or the caller reads values the technician abandoned.
    void forms_data() {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QStringList>("edits");
        // Only the new sensor row lists a group box and radio buttons; the other rows check their
        // labels and, for the PIN dialog, the default checkbox.
        QTest::newRow("new sensor") << "ZMLLSNewSensorDialog"
                                    << "Новый датчик" << QSize(314, 173)
                                    << Texts{{"label", "Номер датчика (hex, dec):"},
                                             {"label_2", "Название датчика:"},
                                             {"groupBox", " Интерфейс "},
                                             {"radioButton", "RS-485"},
                                             {"radioButton_2", "RS-232"}}
                                    << QStringList{"le_sensor_id", "le_sensor_name"};
        QTest::newRow("network") << "LLSNetworkDialog"
                                 << "Dialog" << QSize(400, 95)
                                 << Texts{{"label", "Скорость порта:"}, {"label_2", "Сетевой адрес:"}}
                                 << QStringList{"le_net_address"};
        QTest::newRow("pin") << "LLSPINDialog"
                             << "Dialog" << QSize(488, 92)
                             << Texts{{"label", "Текущий ПИН-код:"},
                                      {"label_2", "Новый ПИН-код:"},
                                      {"cb_use_default", "Использовать по-умолчанию"}}
                             << QStringList{"le_current_pin", "le_new_pin"};
        // An invalid QSize() here makes forms skip the size comparison for this dialog.
        QTest::newRow("calibration point")
            << "CTValuesInputDialog"
            << "Dialog" << QSize()
            << Texts{{"label", "Показания ДУТ, ед:"}, {"label_2", "Уровень топлива, л"}}
            << QStringList{"le_dut_value", "le_dut_volume"};
    }
    void forms() {
        QFETCH(QString, cls);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(Texts, texts);
        QFETCH(QStringList, edits);

        // Each row builds the dialog twice, closing one copy with OK and the other with Cancel, so
        // each button is tried on an unfinished dialog.
        for (const bool ok : {true, false}) {
            auto d = make_dialog(cls);
            QCOMPARE(d->objectName(), cls);
            QCOMPARE(d->windowTitle(), title);
            if (size.isValid())
                QCOMPARE(d->size(), size);
            for (const auto& t : texts)
                QCOMPARE(shown_text(*d, t.first), t.second);
            for (const QString& e : edits)
                QVERIFY2(d->findChild<QLineEdit*>(e), qPrintable(e));

            auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
            QVERIFY(box);
            // Every dialog is expected to stack its OK and Cancel buttons vertically.
            QCOMPARE(box->orientation(), Qt::Vertical);
            box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            // QDialog::result returns int, so the enum values are cast to int to compare with it.
            QCOMPARE(d->result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }

    // A new sensor starts on the first interface, RS-485, with the second one unchecked.
    void new_sensor_interface_choice() {
        ZMLLSNewSensorDialog d;
        QVERIFY(d.findChild<QRadioButton*>("radioButton")->isChecked());
        QVERIFY(!d.findChild<QRadioButton*>("radioButton_2")->isChecked());
    }

    void new_sensor_values_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("address"); // -1: refused
        QTest::addColumn<QString>("warning");
        // The two warning texts get_values is expected to show, one for text that is not a number
        // and one for a number outside 0..255; they are compared in full.
        const QString nan = "Неправильный номер датчика (должен быть 100 или 0x22";
        const QString range = "Номер датчика должен находится в промежутке от 0 до 255";
        // Accepted ids are decimal or hex with a lowercase 0x prefix and digits of either case:
        // 0x22 and 34 both give 34, 0xFF and 0xff both give 255, and the name may be empty.
        QTest::newRow("hex 0x22") << "0x22"
                                  << "Бак 1" << 34 << "";
        QTest::newRow("decimal 34") << "34"
                                    << "Бак 1" << 34 << "";
        QTest::newRow("empty name") << "34"
                                    << "" << 34 << "";
        QTest::newRow("0xFF") << "0xFF"
                              << "x" << 255 << "";
        QTest::newRow("0xff") << "0xff"
                              << "x" << 255 << "";
        QTest::newRow("0") << "0"
                           << "x" << 0 << "";
        QTest::newRow("255") << "255"
                             << "x" << 255 << "";
        // Refused as not a number: an uppercase 0X prefix, empty text, letters, a bare or doubled
        // prefix, a trailing h, and a value too large for 64 bits.
        QTest::newRow("upper-case X") << "0X22"
                                      << "x" << -1 << nan;
        QTest::newRow("empty") << ""
                               << "x" << -1 << nan;
        QTest::newRow("letters") << "abc"
                                 << "x" << -1 << nan;
        QTest::newRow("bare prefix") << "0x"
                                     << "x" << -1 << nan;
        QTest::newRow("double prefix") << "0x0x22"
                                       << "x" << -1 << nan;
        QTest::newRow("hex in decimal") << "22h"
                                        << "x" << -1 << nan;
        QTest::newRow("beyond 64 bits") << "99999999999999999999"
                                        << "x" << -1 << nan;
        // Refused as out of range rather than reduced to a byte: 4096 is 0x1000, whose low byte
        // would be 0, and -1 parses but lies below 0.
        QTest::newRow("256") << "256"
                             << "x" << -1 << range;
        QTest::newRow("-1") << "-1"
                            << "x" << -1 << range;
        QTest::newRow("0x100") << "0x100"
                               << "x" << -1 << range;
        QTest::newRow("low byte would be 0") << "4096"
                                             << "x" << -1 << range;
    }
    void new_sensor_values() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, address);
        QFETCH(QString, warning);

        zmtest::ScriptedPrompts prompts;
        ZMLLSNewSensorDialog d;
        edit(d, "le_sensor_id")->setText(id);
        edit(d, "le_sensor_name")->setText(name);
        // Sentinels that a refused call must leave in place; the name is only compared when the
        // call succeeds.
        int got = 777;
        QString got_name = "unchanged";
        const bool ok = d.get_values(got, got_name);
        QCOMPARE(ok, address >= 0);
        QCOMPARE(got, ok ? address : 777);
        // Accepted rows must show no prompt at all; refused rows exactly one warning titled Ошибка
        // carrying the row's text.
        if (ok) {
            QCOMPARE(got_name, name);
            QCOMPARE(prompts.calls.size(), 0);
        } else {
            QCOMPARE(prompts.calls.size(), 1);
            QCOMPARE(prompts.calls[0].kind, QString("warning"));
            QCOMPARE(prompts.calls[0].title, QString("Ошибка"));
            QCOMPARE(prompts.calls[0].text, warning);
        }
    }

    void network_init_data() {
        QTest::addColumn<uint>("speed");
        QTest::addColumn<QString>("shown");
        // Speeds missing from the list, such as 14400 or 0, fall back to 19200; listed speeds,
        // including the first and last items, are selected as given.
        QTest::newRow("14400 not offered") << 14400u << "19200";
        QTest::newRow("0 not offered") << 0u << "19200";
        QTest::newRow("57600") << 57600u << "57600";
        QTest::newRow("first item") << 4800u << "4800";
        QTest::newRow("last item") << 115200u << "115200";
    }
    void network_init() {
        QFETCH(uint, speed);
        QFETCH(QString, shown);
        LLSNetworkDialog d;
        auto* cb = d.findChild<QComboBox*>("cb_port_speed");
        QVERIFY(cb);
        cb->setCurrentIndex(cb->count() - 1); // so that a missed selection shows
        d.init_values(speed, 7);
        QCOMPARE(cb->currentText(), shown);
        // The address is shown as decimal text.
        QCOMPARE(edit(d, "le_net_address")->text(), QString("7"));

        // The speed goes back as the number, not the index or the text.
        int got_speed = -1;
        uint8_t got_address = 0;
        // The speed is read back from the selected item, so a fallback to 19200 returns 19200
        // rather than the speed passed to init_values.
        QVERIFY(d.get_values(got_speed, got_address));
        QCOMPARE(got_speed, shown.toInt());
        QCOMPARE(got_address, uint8_t(7));
    }

    void network_speeds_offered() {
        LLSNetworkDialog d;
        auto* cb = d.findChild<QComboBox*>("cb_port_speed");
        QStringList items;
        // Each item carries its speed as int item data equal to the number in its text.
        for (int i = 0; i < cb->count(); ++i) {
            items << cb->itemText(i);
            QCOMPARE(cb->itemData(i).type(), QVariant::Int);
            QCOMPARE(cb->itemData(i).toInt(), cb->itemText(i).toInt());
        }
        QCOMPARE(items, (QStringList{"4800", "9600", "19200", "38400", "57600", "115200"}));
    }

    void network_address_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("address"); // -1: refused
        QTest::newRow("34") << "34" << 34;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("255") << "255" << 255;
        QTest::newRow("256") << "256" << -1;
        // The address is decimal only and limited to 0..255: 300 is refused instead of wrapping to
        // 300 - 256 = 44, and 0x22 is refused too.
        QTest::newRow("300 is not truncated to 44") << "300" << -1;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("hex is not decimal") << "0x22" << -1;
    }
    void network_address() {
        QFETCH(QString, text);
        QFETCH(int, address);
        LLSNetworkDialog d;
        d.init_values(38400, 9);
        edit(d, "le_net_address")->setText(text);
        int speed = -1;
        // 123 is a sentinel that a refused address must leave untouched.
        uint8_t got = 123;
        const bool ok = d.get_values(speed, got);
        QCOMPARE(ok, address >= 0);
        QCOMPARE(int(got), ok ? address : 123);
        // The speed still comes back as set by init_values even when the address is refused.
        QCOMPARE(speed, 38400);
    }

    void pin_values_and_default() {
        LLSPINDialog d;
        // The current PIN comes from init_values and the new one starts empty; typing fills it as
        // a technician would.
        d.init_values("64027153", "");
        auto* cur = edit(d, "le_current_pin");
        auto* neu = edit(d, "le_new_pin");
        QCOMPARE(cur->text(), QString("64027153"));
        QCOMPARE(neu->text(), QString());
        QTest::keyClicks(neu, "11223344");

        QString got_cur, got_new;
        d.get_values(got_cur, got_new);
        QCOMPARE(got_cur, QString("64027153"));
        QCOMPARE(got_new, QString("11223344"));

        auto* def = d.findChild<QCheckBox*>("cb_use_default");
        // use_as_default follows the cb_use_default checkbox, which starts unchecked.
        QVERIFY(!d.use_as_default());
        def->click();
        QVERIFY(d.use_as_default());
    }

    // The PIN stays hidden until the technician asks to see it, and can be hidden again.
    void pin_hidden_until_revealed() {
        LLSPINDialog d;
        d.init_values("64027153", "11223344");
        auto* cur = edit(d, "le_current_pin");
        auto* neu = edit(d, "le_new_pin");
        auto* show = d.findChild<QCheckBox*>("cb_show_pin");
        QVERIFY(show);
        QCOMPARE(show->text(), QString("Показать ПИН-код"));
        QVERIFY(!show->isChecked());
        QCOMPARE(cur->echoMode(), QLineEdit::Password);
        QCOMPARE(neu->echoMode(), QLineEdit::Password);
        // In password echo the display text is masked, so no digits of the PIN appear.
        QVERIFY(!cur->displayText().contains("6402"));

        // One checkbox switches both PIN fields between Password and Normal echo, and a second
        // click switches both back.
        show->click();
        QCOMPARE(cur->echoMode(), QLineEdit::Normal);
        QCOMPARE(neu->echoMode(), QLineEdit::Normal);
        QCOMPARE(cur->displayText(), QString("64027153"));

        show->click();
        QCOMPARE(cur->echoMode(), QLineEdit::Password);
        QCOMPARE(neu->echoMode(), QLineEdit::Password);

        QString got_cur, got_new;
        d.get_values(got_cur, got_new);
        QCOMPARE(got_cur, QString("64027153")); // revealing changes nothing in the values
        QCOMPARE(got_new, QString("11223344"));
    }

    // Typed through the keyboard, so the validators take part as they do for the technician.
    void ct_values_data() {
        QTest::addColumn<QString>("typed_value");
        QTest::addColumn<QString>("typed_volume");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("volume");
        QTest::newRow("120, 35") << "120"
                                 << "35" << true << 120 << 35;
        QTest::newRow("limits") << "0"
                                << "65534" << true << 0 << 65534;
        // The validators drop the minus sign, the letter and the space as they are typed, leaving
        // 12 and 35.
        QTest::newRow("minus and letters are not typed") << "-1a2"
                                                         << "3 5" << true << 12 << 35;
        // Empty fields are refused, and so is 65535 or 99999 even though the text stays in the
        // field; 65534 is the largest value accepted for either field.
        QTest::newRow("empty value") << ""
                                     << "35" << false << 0 << 0;
        QTest::newRow("empty volume") << "120"
                                      << "" << false << 0 << 0;
        QTest::newRow("value above 65534 left in the field") << "65535"
                                                             << "35" << false << 0 << 0;
        QTest::newRow("volume above 65534 left in the field") << "120"
                                                              << "99999" << false << 0 << 0;
    }
    void ct_values() {
        QFETCH(QString, typed_value);
        QFETCH(QString, typed_volume);
        QFETCH(bool, ok);
        QFETCH(int, value);
        QFETCH(int, volume);
        CTValuesInputDialog d;
        QTest::keyClicks(edit(d, "le_dut_value"), typed_value);
        QTest::keyClicks(edit(d, "le_dut_volume"), typed_volume);
        // -7 marks untouched outputs; they are only compared when get_values succeeds.
        int got_value = -7, got_volume = -7;
        QCOMPARE(d.get_values(got_value, got_volume), ok);
        if (ok) {
            QCOMPARE(got_value, value);
            QCOMPARE(got_volume, volume);
        }
    }
};

ZM_TEST(LLSDialogsTest)
#include "test_llsdialogs.moc"
