/*
 * Checks, without sockets or servers, the helpers the EzCad bridge answers with. It covers how a
 * received chunk splits into request lines and when it is too long, and which kind a laser row
 * name is. It covers what a sensor or tracker request is answered with, and how a tracker number,
 * a lookup URL, a tracker id and a server reply are taken from names and JSON. It also covers
 * which reply fields may be engraved and how tracker lookups queue their requests. Most checks are
 * table-driven: each _data slot lists rows, and its partner slot applies one call per row and
 * compares.
 */
#include "laser/ezcadbridge.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class EzCadBridgeTest : public QObject {
    Q_OBJECT
  private slots:
    // A chunk is cut at its first zero byte, split at line ends and each line trimmed; empty lines
    // give no request.
    void requests_in_a_chunk_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("too_long");
        QTest::newRow("no line end") << QByteArray("TCP:MAC") << QStringList{"TCP:MAC"} << false;
        QTest::newRow("CR LF") << QByteArray("TCP:DATE\r\n") << QStringList{"TCP:DATE"} << false;
        QTest::newRow("two lines in order")
            << QByteArray("TCP:SN\nTCP:MAC\r\n") << QStringList{"TCP:SN", "TCP:MAC"} << false;
        QTest::newRow("up to the first zero byte")
            << QByteArray("TCP:SN\0TCP:MAC", 14) << QStringList{"TCP:SN"} << false;
        QTest::newRow("blanks around") << QByteArray("  TCP:SN \t") << QStringList{"TCP:SN"} << false;
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << QStringList{} << false;
        // Bytes that are not valid UTF-8 become U+FFFD, while control bytes stay as they are.
        QTest::newRow("binary garbage")
            << QByteArray("\xff\xfe\x01\x02", 4) << QStringList{"\ufffd\ufffd\u0001\u0002"} << false;
        // The limit is 256 bytes: with one byte more the chunk yields no request at all and
        // too_long is set.
        QTest::newRow("256 bytes still taken")
            << QByteArray(256, 'A') << QStringList{QString(256, 'A')} << false;
        QTest::newRow("257 bytes dropped") << QByteArray(257, 'A') << QStringList{} << true;
    }
    void requests_in_a_chunk() {
        QFETCH(QByteArray, chunk);
        QFETCH(QStringList, requests);
        QFETCH(bool, too_long);
        // long_seen starts as the opposite of the expected value, so each row proves
        // ezcad_requests wrote it.
        bool long_seen = !too_long;
        QCOMPARE(zm::ezcad_requests(chunk, &long_seen), requests);
        QCOMPARE(long_seen, too_long);
    }

    // Only the capitalised ZMD_MFR_ and ZMD_TR_ prefixes pick a tracker kind; ZMD_T, TD_100 and
    // the lower-case zmd_tr_1 all fall to Sensor.
    void row_kinds() {
        QCOMPARE(zm::laser_row_kind("ZMD_MFR_12"), zm::LaserRowKind::TrackerInProduction);
        QCOMPARE(zm::laser_row_kind("ZMD_TR_5120_A1"), zm::LaserRowKind::Tracker);
        QCOMPARE(zm::laser_row_kind("ZMD_T"), zm::LaserRowKind::Sensor);
        QCOMPARE(zm::laser_row_kind("TD_100"), zm::LaserRowKind::Sensor);
        QCOMPARE(zm::laser_row_kind("zmd_tr_1"), zm::LaserRowKind::Sensor);
    }

    void sensor_answers_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        // The MAC bytes 11 22 33 44 55 66 are answered in reverse, as 66:55:44:33:22:11.
        QTest::newRow("mac in display order") << "TCP:MAC"
                                              << "66:55:44:33:22:11";
        QTest::newRow("date") << "TCP:DATE"
                              << "03.25";
        // Requests match exactly and in upper case; the four tracker requests and TCP:MACX get an
        // empty sensor answer.
        QTest::newRow("lower case is unknown") << "tcp:mac" << QString();
        QTest::newRow("tracker imei") << "TCP:TRACKER_IMEI" << QString();
        QTest::newRow("tracker id") << "TCP:TRACKER_ID" << QString();
        QTest::newRow("tracker mac") << "TCP:TRACKER_MAC" << QString();
        QTest::newRow("tracker qr") << "TCP:TRACKER_QR" << QString();
        QTest::newRow("anything else") << "TCP:MACX" << QString();
    }
    void sensor_answers() {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        int sn = 7;
        QCOMPARE(zm::ezcad_sensor_answer(request, QByteArray::fromHex("112233445566"), &sn, "03.25"), answer);
        // Every request in this table leaves the counter at 7.
        QCOMPARE(sn, 7); // only "TCP:SN" counts
    }

    void serial_numbers_count_up() {
        int sn = 0;
        const QByteArray mac = QByteArray::fromHex("0a0b0c0d0e0f");
        // Each TCP:SN answers the current count and then raises it, so a counter starting at 0
        // gives 0, 1, 2.
        QCOMPARE(zm::ezcad_sensor_answer("TCP:SN", mac, &sn, {}), QString("0"));
        QCOMPARE(zm::ezcad_sensor_answer("TCP:SN", mac, &sn, {}), QString("1"));
        QCOMPARE(zm::ezcad_sensor_answer("TCP:SN", mac, &sn, {}), QString("2"));
        // ezcad_mac_text also reverses the bytes: 0a..0f becomes 0f:0e:0d:0c:0b:0a.
        QCOMPARE(zm::ezcad_mac_text(mac), QString("0f:0e:0d:0c:0b:0a"));
    }

    // The number is the part after the second underscore, trimmed and read as an unsigned 32-bit
    // value; on failure that part, or the whole name when there is none, is given back.
    void tracker_numbers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("number");
        QTest::addColumn<QString>("bad");
        QTest::newRow("number") << "ZMD_TR_5120_A1B2C3D4E5F6" << true << 5120u << QString();
        QTest::newRow("no third part") << "ZMD_TR" << false << 0u << "ZMD_TR";
        QTest::newRow("not a number") << "ZMD_TR_X1" << false << 0u << "X1";
        // An empty part comes back as an empty string, not as the untouched starting text.
        QTest::newRow("empty part") << "ZMD_TR__1" << false << 0u << QString("");
        QTest::newRow("blanks allowed") << "ZMD_TR_ 42 _x" << true << 42u << QString();
        // Eleven digits exceed 4294967295, the largest quint32.
        QTest::newRow("too big for the number") << "ZMD_TR_99999999999" << false << 0u << "99999999999";
    }
    void tracker_numbers() {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(uint, number);
        QFETCH(QString, bad);
        quint32 n = 0;
        // Starting part with a sentinel shows that every failing call writes it.
        QString part = "untouched";
        QCOMPARE(zm::tracker_number_of(name, &n, &part), ok);
        if (ok)
            QCOMPARE(n, number);
        else
            QCOMPARE(part, bad);
    }

    void lookup_url() {
        // A trailing slash on the base is not doubled; an empty base, a file URL and a host with
        // no scheme all give an invalid URL.
        QCOMPARE(zm::tracker_lookup_url("http://tracker.example:8080", 5120).toString(),
                 QString("http://tracker.example:8080/cgi-bin/ve.vedev.edor.evur/laser.pl?tracker_id=5120"));
        QCOMPARE(zm::tracker_lookup_url("http://127.0.0.1:1234/", 7).toString(),
                 QString("http://127.0.0.1:1234/cgi-bin/ve.vedev.edor.evur/laser.pl?tracker_id=7"));
        QVERIFY(!zm::tracker_lookup_url("", 7).isValid());
        QVERIFY(!zm::tracker_lookup_url("file:///etc/passwd", 7).isValid());
        QVERIFY(!zm::tracker_lookup_url("tracker.example", 7).isValid());
    }

    void tracker_ids() {
        // Only a whole non-negative number or a digit string gives an id; a fraction, a negative,
        // 1e300 beyond quint64, a string with letters, a bool and an array all give 0.
        QCOMPARE(zm::json_to_tracker_id(QJsonValue(5120)), quint64(5120));
        QCOMPARE(zm::json_to_tracker_id(QJsonValue("5120")), quint64(5120));
        QCOMPARE(zm::json_to_tracker_id(QJsonValue(51.5)), quint64(0));
        QCOMPARE(zm::json_to_tracker_id(QJsonValue(-3)), quint64(0));
        QCOMPARE(zm::json_to_tracker_id(QJsonValue(1e300)), quint64(0));
        QCOMPARE(zm::json_to_tracker_id(QJsonValue("51x")), quint64(0));
        QCOMPARE(zm::json_to_tracker_id(QJsonValue(true)), quint64(0));
        QCOMPARE(zm::json_to_tracker_id(QJsonValue(QJsonArray{1})), quint64(0));
    }

    void replies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("imei");
        // Success needs "status" to be exactly "ok"; data then comes from "data", which is empty
        // when missing, and on failure err contains the server's message.
        QTest::newRow("good")
            << QByteArray(R"({"status":"ok","data":{"tracker_id":5120,"imei":"860","mac":"01:02"}})") << true
            << QString() << "860";
        QTest::newRow("ok without data")
            << QByteArray(R"({"status":"ok"})") << true << QString() << QString();
        QTest::newRow("error with message")
            << QByteArray(R"({"status":"error","message":"not found"})") << false << "not found" << QString();
        QTest::newRow("upper-case OK is a failure")
            << QByteArray(R"({"status":"OK","message":"upper"})") << false << "upper" << QString();
        // An array is valid JSON but not an object, so the reply is rejected with the bridge's own
        // message.
        QTest::newRow("not an object")
            << QByteArray("[1,2]") << false << "Incorrect server response" << QString();
        QTest::newRow("not JSON") << QByteArray("<html>") << false << "<json error>" << QString();
        // An empty body fails as a parse error too, not as a missing object.
        QTest::newRow("empty body") << QByteArray() << false << "<json error>" << QString();
    }
    void replies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QString, imei);
        if (error == "<json error>") {
            // Qt's own words for the failure, in whichever language its installed catalogue gives.
            QJsonParseError parse;
            QJsonDocument::fromJson(body, &parse);
            error = parse.errorString();
        }
        QJsonObject data;
        QString err;
        QCOMPARE(zm::check_tracker_reply(body, &data, &err), ok);
        if (ok)
            QCOMPARE(data.value("imei").toString(), imei);
        else
            QVERIFY2(err.contains(error), qPrintable(err));
    }

    void tracker_answers() {
        const QJsonObject data{{"tracker_id", "77"}, {"imei", "860"}, {"mac", "01:02"}};
        // The QR text joins id, imei and mac with ';'; any other request, here TCP:MAC, gets an
        // empty answer.
        QCOMPARE(zm::tracker_answer("TCP:TRACKER_QR", data), QString("77;860;01:02"));
        QCOMPARE(zm::tracker_answer("TCP:TRACKER_IMEI", data), QString("860"));
        QCOMPARE(zm::tracker_answer("TCP:TRACKER_ID", data), QString("77"));
        QCOMPARE(zm::tracker_answer("TCP:TRACKER_MAC", data), QString("01:02"));
        QCOMPARE(zm::tracker_answer("TCP:MAC", data), QString());
        // A key whose value is not a string gives an empty text.
        const QJsonObject odd{{"tracker_id", 5}, {"imei", 860}, {"mac", QJsonValue()}};
        // tracker_id given as the number 5 still shows as 5, while the numeric imei and the null
        // mac give empty pieces.
        QCOMPARE(zm::tracker_answer("TCP:TRACKER_QR", odd), QString("5;;"));
    }

    // "imei" and "mac" are engraved: refused when longer than 64 characters or holding control
    // characters, whichever of the two it is.
    void record_fields_data() {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("problem"); // a part of the reason; empty: accepted
        // Exactly 64 characters pass and 65 fail, and the reason names the field that broke the
        // rule.
        const QString imei64(64, '8');
        QTest::newRow("64 characters") << QJsonObject{{"imei", imei64}, {"mac", "AA:BB"}} << QString();
        QTest::newRow("65 characters") << QJsonObject{{"imei", imei64 + "8"}, {"mac", "AA:BB"}}
                                       << "\"imei\" ответа сервера трекеров длиннее 64";
        QTest::newRow("line end in mac") << QJsonObject{{"imei", "860"}, {"mac", "AA\r\nBB"}}
                                         << "\"mac\" ответа сервера трекеров содержит управляющие";
        QTest::newRow("zero character")
            << QJsonObject{{"imei", QString("86") + QChar(0)}, {"mac", "AA"}} << "\"imei\"";
        // DEL (0x7f) counts as a control character, like the zero character and CR LF.
        QTest::newRow("DEL") << QJsonObject{{"imei", "860"}, {"mac", "AA\x7f"}} << "\"mac\"";
        // Letters beyond ASCII pass, and values that are not strings report no problem.
        QTest::newRow("letters beyond ASCII") << QJsonObject{{"imei", "860"}, {"mac", "МАК-01"}} << QString();
        QTest::newRow("not strings") << QJsonObject{{"imei", 860}, {"mac", QJsonArray{1}}} << QString();
    }
    void record_fields() {
        QFETCH(QJsonObject, data);
        QFETCH(QString, problem);
        const QString got = zm::tracker_record_problem(data);
        if (problem.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.contains(problem), qPrintable(got));
    }

    void printable_escapes_controls() {
        // CR, LF, U+0001 and the C1 control U+0085 each become \x with two lower-case hex digits;
        // printable characters, Cyrillic included, stay as they are.
        QCOMPARE(zm::printable(QString("a\r\nb") + QChar(1) + QChar(0x85) + "Ж"),
                 QString("a\\x0d\\x0ab\\x01\\x85Ж"));
    }

    // Each tracker's lookup keeps the requests made for it, in order; a second request for a tracker
    // being looked up waits for that lookup; the waiting requests have a cap.
    void lookups_keep_their_requests() {
        zm::t_tracker_lookups l;
        using J = zm::t_tracker_lookups::Join;
        // The first request for a tracker starts its lookup and later ones wait behind it; finish
        // hands back all of them in order and ends that lookup.
        QCOMPARE(l.add(5120, "TCP:TRACKER_IMEI"), J::Start);
        QCOMPARE(l.add(5120, "TCP:TRACKER_MAC"), J::Wait);
        QCOMPARE(l.add(77, "TCP:TRACKER_ID"), J::Start);
        QCOMPARE(l.finish(5120), (QStringList{"TCP:TRACKER_IMEI", "TCP:TRACKER_MAC"}));
        QVERIFY(!l.running(5120));
        QVERIFY(l.running(77));
        // Finishing a tracker with no lookup running gives an empty list.
        QCOMPARE(l.finish(5120), QStringList());
        QCOMPARE(l.add(5120, "TCP:TRACKER_QR"), J::Start);
        // The cap counts requests over all trackers: 5120 now holds 1 + (TRACKER_WAITING_MAX - 2)
        // and 77 holds 1, TRACKER_WAITING_MAX in all, so tracker 9 is refused until finishing 77
        // frees a place.
        for (int i = 2; i < zm::TRACKER_WAITING_MAX; ++i)
            QCOMPARE(l.add(5120, "TCP:TRACKER_QR"), J::Wait);
        QCOMPARE(l.add(9, "TCP:TRACKER_QR"), J::Full);
        QVERIFY(!l.running(9));
        QCOMPARE(l.finish(77), QStringList{"TCP:TRACKER_ID"});
        QCOMPARE(l.add(9, "TCP:TRACKER_QR"), J::Start);
    }
};
ZM_TEST(EzCadBridgeTest)
#include "test_ezcadbridge.moc"
