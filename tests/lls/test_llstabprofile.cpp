/*
 * Tests saving and applying sensor profiles as JSON through the tab. Save writes every listed
 * setting, with periods shown as frequencies, and sends nothing to the sensor. Apply refuses
 * unknown keys and values the sensor cannot hold with one critical message and no question.
 * Otherwise it lists only the differing values, and after Yes writes just those parameters,
 * updates the form and leaves a later save with nothing to send. A profile equal to the sensor's
 * settings produces no question and no writes.
 */
#include "common/clock.h"
#include "lls/llstabfixture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace lltest;

namespace {
// Always writes "profile.json" in the temporary dir, the name quoted by the refusal text.
QString write_file(const QTemporaryDir& dir, const QByteArray& data) {
    const QString path = dir.filePath("profile.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    return path;
}
} // namespace

// Sensor profiles on the tab. The loaded sensor has the fixture's values: a timer of 1000000 Hz, periods
// 2500 and 1000 (shown as 400 and 1000 Hz), one-byte r_avg_stages, sensor_tc, r_avg_type, sensor_tc_type.
class LLSTabProfileTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        zm::testing::use_manual_clock(100000);
        clear_ini();
    }
    void cleanup() { zm::testing::use_real_clock(); }

    void save_writes_the_sensor_settings() {
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        const QString path = dir.filePath("depot.json");
        prompts.on_dialog = [path](QDialog* d) {
            qobject_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        };
        h.tab.on_btn_profile_save_clicked();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        // The frequencies come from the fixture's timer: 1000000 / 2500 = 400 and 1000000 / 1000 =
        // 1000.
        const QJsonObject expected{
            {"usart_speed", 19200},      {"sensor_len", 1000},
            {"period_min", 400},         {"period_max", 1000},
            {"norm_value_min", 0},       {"norm_value_max", 1023},
            {"r_avg_stages", 5},         {"sensor_tc", 2},
            {"r_avg_type", 1},           {"sensor_tc_type", 2},
            {"freq_out_min_freq", 1000}, {"freq_out_max_freq", 5000},
        };
        // Comparing whole objects also proves the file holds no keys beyond these.
        QCOMPARE(o, expected);
        QVERIFY(h.writes.isEmpty());
    }

    // What the sensor cannot take is named, and nothing is written. The limits come from the sensor: the
    // width of each value, the tab's choices, and what the timer turns into a 16-bit period.
    void refused_profiles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        // One unknown key refuses the whole file, even though r_avg_type alone would be valid.
        QTest::newRow("address") << QByteArray(R"({"net_address": 9, "r_avg_type": 0})")
                                 << "Неизвестные параметры: net_address";
        QTest::newRow("one-byte value") << QByteArray(R"({"r_avg_stages": 256})")
                                        << "Недопустимые значения: r_avg_stages = 256 (допустимо 0..255)";
        QTest::newRow("choice") << QByteArray(R"({"sensor_tc_type": 3})")
                                << "Недопустимые значения: sensor_tc_type = 3 (допустимо 0..2)";
        // A frequency becomes 1000000 / f as a 16-bit period: 16 gives 62500, which fits, but 15
        // gives 66666, which does not, and 0 has no period; both bad values are named in one
        // message.
        QTest::newRow("frequency without a period")
            << QByteArray(R"({"period_min": 15, "period_max": 0})")
            << "Недопустимые значения: period_max = 0 (допустимо 16..65535), period_min = 15 (допустимо "
               "16..65535)";
    }
    void refused_profiles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        prompts.files << write_file(dir, json);
        prompts.answers << QMessageBox::Yes;
        h.tab.on_btn_profile_apply_clicked();
        // A refused file is reported before any question is asked, even with Yes queued.
        QCOMPARE(prompts.count("question"), 0);
        QCOMPARE(prompts.calls.last().kind, QString("critical"));
        QCOMPARE(prompts.calls.last().text,
                 "Файл profile.json не принят, в датчик ничего не записано.\n" + reason);
        QVERIFY(h.writes.isEmpty());
    }

    void apply_asks_then_writes_the_differences() {
        zmtest::ScriptedPrompts prompts;
        QTemporaryDir dir;
        TabHarness h(7);
        h.load(7);
        const QByteArray json =
            R"({"period_min": 500, "r_avg_type": 1, "sensor_tc_type": 0, "r_avg_stages": 9})";
        prompts.files << write_file(dir, json);
        h.tab.on_btn_profile_apply_clicked();
        QCOMPARE(prompts.calls.last().text, QString("Будут изменены параметры:\n"
                                                    "period_min: 400 → 500\n"
                                                    "r_avg_stages: 5 → 9\n"
                                                    "sensor_tc_type: 2 → 0\n"
                                                    "Записать профиль в датчик?"));
        QVERIFY(h.writes.isEmpty());

        prompts.files << write_file(dir, json);
        prompts.answers << QMessageBox::Yes;
        h.tab.on_btn_profile_apply_clicked();
        // One write per changed value, at parameter indexes 4, 11 and 15.
        QCOMPARE(h.writes.size(), 3);
        // The frequency goes out as the period, like a save: 1000000 / 500.
        QCOMPARE(int(h.writes[0].pv.idx), 4);
        QCOMPARE(h.writes[0].bytes(), QByteArray::fromHex("d007"));
        QCOMPARE(int(h.writes[1].pv.idx), 11);
        // r_avg_stages and sensor_tc_type go out as one byte each.
        QCOMPARE(h.writes[1].bytes(), QByteArray::fromHex("09"));
        QCOMPARE(int(h.writes[2].pv.idx), 15);
        QCOMPARE(h.writes[2].bytes(), QByteArray::fromHex("00"));
        for (const Write& w : h.writes) {
            QCOMPARE(w.address, 7);
            QCOMPARE(w.pv.pin, QString("64027153"));
        }
        // The fields show the profile, and a save afterwards has nothing more to send.
        QCOMPARE(h.text("le_freq_min"), QString("500"));
        QCOMPARE(h.text("le_avg_interval"), QString("9"));
        QCOMPARE(h.text("cb_tc_method"), QString("Нет"));
        // The save finds nothing to send, so applying must have updated the tab's idea of the
        // sensor's values, not only the fields.
        h.tab.on_btn_save_changes_clicked();
        QCOMPARE(h.writes.size(), 3);
        QCOMPARE(prompts.calls.last().text, QString("Данные не изменены"));

        // The same profile again: nothing differs.
        prompts.files << write_file(dir, json);
        // The same file again needs no question: an information message and no new writes.
        h.tab.on_btn_profile_apply_clicked();
        QCOMPARE(prompts.calls.last().text, QString("Настройки датчика уже совпадают с профилем"));
        QCOMPARE(h.writes.size(), 3);
    }
};

ZM_TEST(LLSTabProfileTest)
#include "test_llstabprofile.moc"
