/*
 * Checks how LLS parameter profiles move between value maps and JSON files. to_json writes some
 * indexes under the tool's parameter names and leaves others out. parse checks a file against
 * per-index limits and reports unknown names and bad values in a fixed message format. differences
 * and describe build the confirmation text listing what a profile would change. sensor_limits
 * supplies the ranges that parse checks against, and show turns parsed values into one string so a
 * whole result compares in a single QCOMPARE.
 */
#include "lls/t_lls_profile.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Values = t_lls_profile::Values;
using Limits = std::map<uint8_t, t_lls_profile::Range>;

namespace {
// Limits as a sensor with two-byte values and the tab's choice lists would give them.
Limits sensor_limits() {
    // Every profile index starts with a two-byte range, then a few are narrowed or widened. Index
    // 0 takes four bytes. Index 4 takes 16..8000000, the range the refusal messages print for
    // period_min. Indexes 13 and 15 take the 0..1 and 0..2 choice-list ranges.
    Limits l;
    for (uint8_t idx : t_lls_profile::indices())
        l[idx] = {0, 0xFFFF};
    l[0] = {0, 0xFFFFFFFF};
    l[4] = {16, 16000000 / 2};
    l[13] = {0, 1};
    l[15] = {0, 2};
    // A default-constructed Range marks the index as one the sensor will not take. parse then
    // reports "датчик не принимает этот параметр" for it instead of printing a range.
    l[22] = {}; // this sensor cannot take it now
    return l;
}

// Produces "idx=value" pairs in the order Values iterates, separated by spaces, so "0=19200
// 4=25000 13=1" can be compared as one string.
QString show(const Values& v) {
    QStringList s;
    for (const auto& [idx, value] : v)
        s << QString("%1=%2").arg(idx).arg(value);
    return s.join(' ');
}
} // namespace

class LLSProfileTest : public QObject {
    Q_OBJECT
  private slots:
    // Names are the tool's parameter names; a read-only value, the address and the commands never go in.
    void json_uses_the_parameter_names() {
        // Of these seven entries only indexes 0, 4 and 13 come out as keys. QJsonObject::keys
        // returns the keys sorted, which is why the expected list is alphabetical and not in index
        // order.
        const Values v{{0, 19200}, {1, 5}, {2, 2400005}, {4, 25000}, {13, 1}, {16, 0}, {20, 7}};
        const QJsonObject o = QJsonDocument::fromJson(t_lls_profile::to_json(v)).object();
        QCOMPARE(o.keys(), (QStringList{"period_min", "r_avg_type", "usart_speed"}));
        QCOMPARE(o.value("usart_speed").toDouble(), 19200.0);
        QCOMPARE(o.value("period_min").toDouble(), 25000.0);
        // Round trip: what to_json writes must parse cleanly against the sensor's limits, and it
        // must give back exactly the three kept indexes.
        const auto p = t_lls_profile::parse(t_lls_profile::to_json(v), sensor_limits());
        QVERIFY2(p.ok, qPrintable(p.message));
        QCOMPARE(show(p.values), QString("0=19200 4=25000 13=1"));
    }

    // Each row is a file that parse must refuse, paired with its exact message. Unknown names and
    // bad values are each listed alphabetically. A bad value is printed as it appears in the JSON:
    // quoted text, a negative number, or a fraction. When both kinds of error occur, the unknown
    // names come first on their own line.
    void refused_files_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("address and a command")
            << QByteArray(R"({"net_address": 7, "r_avg_type": 1, "calibrate_empty_cmd": 0})")
            << "Неизвестные параметры: calibrate_empty_cmd, net_address";
        QTest::newRow("a misspelt name")
            << QByteArray(R"({"r_avg_typ": 1})") << "Неизвестные параметры: r_avg_typ";
        QTest::newRow("out of range and not whole")
            << QByteArray(R"({"r_avg_type": 2, "sensor_tc_type": -1, "sensor_tc": 1.5, "period_min": 10})")
            << "Недопустимые значения: period_min = 10 (допустимо 16..8000000), r_avg_type = 2 (допустимо "
               "0..1), sensor_tc = 1.5 (допустимо 0..65535), sensor_tc_type = -1 (допустимо 0..2)";
        QTest::newRow("text, and a parameter the sensor cannot take")
            << QByteArray(R"({"norm_value_max": "4095", "freq_out_min_freq": 1})")
            << "Недопустимые значения: freq_out_min_freq = 1 (датчик не принимает этот параметр), "
               "norm_value_max = \"4095\" (допустимо 0..65535)";
        QTest::newRow("both at once") << QByteArray(R"({"serial": 1, "r_avg_type": 9})")
                                      << "Неизвестные параметры: serial\n"
                                         "Недопустимые значения: r_avg_type = 9 (допустимо 0..1)";
        QTest::newRow("an array") << QByteArray("[1, 2]")
                                  << "Файл не является профилем датчика: ожидается объект JSON";
        QTest::newRow("empty object") << QByteArray("{}") << "В профиле нет ни одного параметра";
        // One byte over FILE_MAX, made only of spaces, gets the size message and not a JSON error.
        // So the size check runs before the JSON is parsed.
        QTest::newRow("far too large")
            << QByteArray(t_lls_profile::FILE_MAX + 1, ' ') << "Файл слишком большой для профиля датчика";
    }
    void refused_files() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        // A refused parse must also leave values empty, so a partly valid file never yields
        // anything to write.
        const auto p = t_lls_profile::parse(json, sensor_limits());
        QVERIFY(!p.ok);
        QVERIFY(p.values.empty());
        QCOMPARE(p.message, message);
    }

    void broken_json_is_refused() {
        const auto p = t_lls_profile::parse("{\"r_avg_type\": 1", sensor_limits());
        QVERIFY(!p.ok);
        // Only the prefix is fixed. The rest of the message comes from the JSON parser's error
        // text, so the test checks the prefix alone.
        QVERIFY2(p.message.startsWith("Файл не является профилем датчика: "), qPrintable(p.message));
    }

    void differences_are_what_changes() {
        const Values current{{0, 19200}, {9, 0}, {10, 4095}, {13, 0}};
        // Three entries differ. Index 10 changes 4095 to 1023 and index 13 changes 0 to 1. Index
        // 15 is missing from current, so its old value shows as "-". Index 0 is equal, and index 9
        // is only in current; neither counts as a difference.
        const auto d = t_lls_profile::differences(current, {{0, 19200}, {10, 1023}, {13, 1}, {15, 2}});
        QCOMPARE(d.size(), 3);
        QCOMPARE(t_lls_profile::describe(d), QString("Будут изменены параметры:\n"
                                                     "norm_value_max: 4095 → 1023\n"
                                                     "r_avg_type: 0 → 1\n"
                                                     "sensor_tc_type: - → 2\n"
                                                     "Записать профиль в датчик?"));
        // A profile whose entries all match current values gives no differences, even when it
        // covers fewer indexes than current.
        QVERIFY(t_lls_profile::differences(current, {{0, 19200}, {13, 0}}).isEmpty());
    }
};

ZM_TEST(LLSProfileTest)
#include "test_llsprofile.moc"
