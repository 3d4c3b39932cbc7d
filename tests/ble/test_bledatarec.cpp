// BLE device reports decoded from literal record bodies: the device type from the name, the fields of
// each layout as the device list and the CSV log show them, and the log file name built from a name
// that came over the radio.
#include "ble/blecommands.h"
#include "ble/t_ble_data_rec.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zm;

namespace {
// A 61-byte report body: MAC 01..06 (display 06:05:04:03:02:01), RSSI -50, the name, `adv` from body
// byte 30, address type 1.
QByteArray body(const QByteArray& name, const QByteArray& adv = QByteArray()) {
    QByteArray b(61, '\0');
    b.replace(0, 6, QByteArray::fromHex("010203040506"));
    b[6] = char(-50);
    b.replace(7, qMin(name.size(), 23), name.left(23));
    b.replace(30, adv.size(), adv);
    b[59] = 1;
    return b;
}

std::optional<t_ble_data_rec> decode(const QByteArray& b) {
    return decode_ble_device_report(reinterpret_cast<const uint8_t*>(b.constData()), b.size());
}

// "level freq temperature battery state-column csv" of a decoded report.
QString columns(const t_ble_data_rec& r) {
    return QString("%1|%2|%3|%4|%5|%6")
        .arg(r.level)
        .arg(r.freq)
        .arg(r.temperature_text())
        .arg(r.battery)
        .arg(r.state_column())
        .arg(r.csv ? "csv" : "no csv");
}
} // namespace

class BLEDataRecTest : public QObject {
    Q_OBJECT
  private slots:
    void device_type_by_name_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("fuel") << QByteArray("ZMD_FUEL") << int(BLE_DEV_FUEL);
        QTest::newRow("tag") << QByteArray("ZMD_SENS") << int(BLE_DEV_SENS);
        QTest::newRow("base") << QByteArray("ZMD_BASE") << int(BLE_DEV_BASE);
        QTest::newRow("TD_ prefix") << QByteArray("TD_12") << int(BLE_DEV_TD);
        QTest::newRow("TD_ alone") << QByteArray("TD_") << int(BLE_DEV_TD);
        QTest::newRow("tracker prefix") << QByteArray("ZMD_TR01") << int(BLE_DEV_TRACK);
        QTest::newRow("exact names match whole") << QByteArray("ZMD_FUEL1") << -1;
        QTest::newRow("case matters") << QByteArray("zmd_fuel") << -1;
        QTest::newRow("other device") << QByteArray("Phone") << -1;
        QTest::newRow("no name") << QByteArray() << -1;
        // 23 name bytes with no NUL: the name stops at body byte 29 and the layout data is not read as name.
        QTest::newRow("name fills its field") << QByteArray("TD_45678901234567890123") << int(BLE_DEV_TD);
    }
    void device_type_by_name() {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        const QByteArray b = body(name, QByteArray(29, 'Z'));
        const auto r = decode(b);
        QCOMPARE(r ? r->device_type : -1, type);
        if (r)
            QCOMPARE(r->name, QString::fromLatin1(name.left(23)) + "_060504030201");
    }

    void layouts_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("adv"); // body bytes from 30
        QTest::addColumn<QString>("columns");
        // level 0x03E8, freq 0x2710, temperature -1250 hundredths, battery 87, state 3
        QTest::newRow("fuel, negative temperature")
            << QByteArray("ZMD_FUEL") << QByteArray::fromHex("e8031027 1efb 5703")
            << "1000|10000|-12.5|87|3|csv";
        QTest::newRow("base station uses the fuel layout")
            << QByteArray("ZMD_BASE") << QByteArray::fromHex("0100 0200 6608 6400") << "1|2|21.5|100|0|csv";
        // byte 30 unused, level at 31, battery 9 (tens), temperature -5, byte 35 unused, freq u32, state 2
        QTest::newRow("TD_") << QByteArray("TD_7") << QByteArray::fromHex("ff 3412 09 fb ff a0860100 02")
                             << "4660|100000|-5|90|2|csv";
        QTest::newRow("TD_ frequency of 2^32 - 1 is unsigned")
            << QByteArray("TD_7") << QByteArray::fromHex("ff 3412 09 fb ff ffffffff 02")
            << "4660|4294967295|-5|90|2|csv";
        // kind 0: temperature 23, battery 50, byte 34 unused, key 0x0102, id 0x0A0B0C0D; level and freq
        // from the MAC bytes
        QTest::newRow("tag kind 0") << QByteArray("ZMD_SENS")
                                    << QByteArray::fromHex("00 1700 32 00 0201 0d0c0b0a")
                                    << "772|258|23|50|tag_id: 168496141, tag_key: 258|no csv";
        QTest::newRow("tag kind 1") << QByteArray("ZMD_SENS")
                                    << QByteArray::fromHex("01 ffff 32 00 0500 e803")
                                    << "0|0|-1|50|lum: 1000; counter: 5|no csv";
        QTest::newRow("tag kind 2, signed temperature")
            << QByteArray("ZMD_SENS") << QByteArray::fromHex("02 1700 32 00 f6ff 4100")
            << "0|0|23|50|temp: -10; hum: 65|no csv";
        QTest::newRow("tag kind 3, signed angles")
            << QByteArray("ZMD_SENS") << QByteArray::fromHex("03 1700 32 00 0700 05 fb 80")
            << "0|0|23|50|angle_x: 5; angle_y: -5; angle_z: -128; counter: 7|no csv";
        QTest::newRow("tag of an unknown kind: 255 and a CSV line")
            << QByteArray("ZMD_SENS") << QByteArray::fromHex("07 1700 32") << "255|255|23|50||csv";
        QTest::newRow("tracker: RSSI only")
            << QByteArray("ZMD_TRACK") << QByteArray::fromHex("e8031027 1efb 5703") << "0|0|0|0|0|csv";
    }
    void layouts() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, adv);
        QFETCH(QString, columns);
        const auto r = decode(body(name, adv));
        QVERIFY(r);
        QCOMPARE(::columns(*r), columns);
        QCOMPARE(r->mac_str, QString("06:05:04:03:02:01"));
        QCOMPARE(r->mac.toHex(), QByteArray("010203040506"));
        QCOMPARE(r->rssi, -50);
        QCOMPARE(int(r->address_type), 1);
    }

    void csv_line_and_report_line() {
        const QByteArray b = body("ZMD_FUEL", QByteArray::fromHex("e8031027 1efb 5703"));
        const auto r = decode(b);
        QVERIFY(r);
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 2));
        QCOMPARE(r->csv_line(when), QString("07.03.2025 09:05:02;1000;10000;-12.5;87;-50"));
        QCOMPARE(ble_report_line(reinterpret_cast<const uint8_t*>(b.constData()), b.size()),
                 QString("ZMD_FUEL 06:05:04:03:02:01 -50 1"));
        QCOMPARE(r->log_file_name(), QString("ZMD_FUEL_060504030201.log"));
        const auto td = decode(body("TD_7", QByteArray::fromHex("ff 3412 09 fb ff 00000080 02")));
        QVERIFY(td);
        QCOMPARE(td->csv_line(when), QString("07.03.2025 09:05:02;4660;2147483648;-5;90;-50"));
    }

    void log_file_name_stays_in_the_working_directory_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("path climbing") << QByteArray("TD_/../../x") << "TD________x_060504030201.log";
        QTest::newRow("backslashes and a drive") << QByteArray("TD_C:\\w") << "TD_C__w_060504030201.log";
        QTest::newRow("spaces and Latin-1") << QByteArray("TD_a b\xe9") << "TD_a_b__060504030201.log";
        QTest::newRow("dashes kept") << QByteArray("ZMD_TR-9") << "ZMD_TR-9_060504030201.log";
    }
    void log_file_name_stays_in_the_working_directory() {
        QFETCH(QByteArray, name);
        QFETCH(QString, file);
        const auto r = decode(body(name));
        QVERIFY(r);
        QCOMPARE(r->log_file_name(), file);
    }

    void short_body_is_refused() {
        const QByteArray b = body("ZMD_FUEL").left(59);
        QVERIFY(!decode(b));
        QVERIFY(ble_report_line(reinterpret_cast<const uint8_t*>(b.constData()), b.size()).isEmpty());
    }

    // The name is read only from bytes that are there: none at all, none up to the name, or a name cut
    // short by the end of the body.
    void report_name_of_a_short_body_data() {
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("name");
        QTest::newRow("no body") << -1 << QString();
        QTest::newRow("empty") << 0 << QString();
        QTest::newRow("ends before the name") << 7 << QString();
        QTest::newRow("ends inside the name") << 10 << QString("ZMD");
        QTest::newRow("whole body") << 61 << QString("ZMD_FUEL");
    }
    void report_name_of_a_short_body() {
        QFETCH(int, len);
        QFETCH(QString, name);
        // A heap block of exactly `len` bytes, so that a read past it is caught.
        const QByteArray b = len < 0 ? QByteArray() : body("ZMD_FUEL").left(len);
        std::vector<uint8_t> bytes(b.begin(), b.end());
        QCOMPARE(ble_report_name(len < 0 ? nullptr : bytes.data(), qMax(len, 0)), name);
    }
};
ZM_TEST(BLEDataRecTest)
#include "test_bledatarec.moc"
