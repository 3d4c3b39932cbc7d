#include "link/adapterpacket.h"
#include "link/tcserialexchanger.h"
#include "lls/llsprotocol.h"
#include "simlib/llssimsensor.h"
#include "support/ptypair.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <cstring>

using namespace zmtest;

namespace {
const char kPin[] = "64027153";

bool crc_ok(const QByteArray& f) {
    return !f.isEmpty() && zm::crc8_dallas(reinterpret_cast<const uint8_t*>(f.constData()), f.size() - 1) ==
                               static_cast<uint8_t>(f.back());
}

// A write request built by hand (not with the codec under comparison): PIN, index, length, value.
QByteArray write_request(uint8_t address, uint8_t idx, const QByteArray& pin8, const QByteArray& value) {
    QByteArray f(48, '\0');
    f[0] = 0x31;
    f[1] = static_cast<char>(address);
    f[2] = static_cast<char>(0xF0);
    f.replace(3, 8, pin8.leftJustified(8, '\0', true));
    f[12] = static_cast<char>(idx);
    f[13] = static_cast<char>(value.size());
    f[14] = 1;
    f.replace(15, value.size(), value);
    f[47] = static_cast<char>(zm::crc8_dallas(reinterpret_cast<const uint8_t*>(f.constData()), 47));
    return f;
}

t_param_value reply_value(const QByteArray& reply, uint8_t* status = nullptr) {
    t_param_value pv;
    uint8_t st = 0;
    if (zm::decode_lls_param_reply(reinterpret_cast<const uint8_t*>(reply.constData()), reply.size(), &pv,
                                   &st) != zm::ParamReply::Ok)
        qWarning("not a parameter reply: %s", reply.toHex().constData());
    if (status)
        *status = st;
    return pv;
}

QByteArray value_bytes(const t_param_value& pv) {
    return QByteArray(reinterpret_cast<const char*>(pv.value), pv.len);
}
} // namespace

class LLSSimSensorTest : public QObject {
    Q_OBJECT
  private slots:
    // The read-data request of the protocol's worked example gets a checked 9-byte reply whose values
    // move over time and stay in a plausible range.
    void read_data_reply_is_valid_and_live() {
        LLSSimSensor::Line line({1});
        const QByteArray request = QByteArray::fromHex("3101066c");
        const QByteArray r0 = line.feed(request, 1000);
        QCOMPARE(r0.size(), 9);
        QCOMPARE(r0.left(3), QByteArray::fromHex("3e0106"));
        QVERIFY(crc_ok(r0));

        zm::t_lls_data d0, d1;
        QVERIFY(zm::decode_lls_read_data(reinterpret_cast<const uint8_t*>(r0.constData()), r0.size(), &d0));
        const QByteArray r1 = line.feed(request, 61000);
        QVERIFY(zm::decode_lls_read_data(reinterpret_cast<const uint8_t*>(r1.constData()), r1.size(), &d1));
        QVERIFY(d0.level != d1.level);
        QVERIFY(d0.frequency != d1.frequency);
        for (const auto& d : {d0, d1}) {
            QVERIFY(d.temperature > -40 && d.temperature < 60);
            QVERIFY(d.level <= 4095);
            QVERIFY(d.frequency >= LLSSimSensor::FREQ_FULL - 10 &&
                    d.frequency <= LLSSimSensor::FREQ_EMPTY + 10);
        }
        // Over several minutes the temperature moves as well.
        const LLSSimSensor& s = line.sensors().front();
        bool temperature_moved = false;
        for (qint64 t = 1000; t < 600000 && !temperature_moved; t += 30000)
            temperature_moved = s.live_data(t).temperature != d0.temperature;
        QVERIFY(temperature_moved);
    }

    // Every one of the 26 parameters is answered with a checked 48-byte reply of its own index and a
    // length the tool can use; the values the tool interprets are the ones a real sensor would give.
    void every_parameter_is_answered() {
        LLSSimSensor::Line line({5});
        for (int idx = 0; idx < zm::LLS_PARAM_COUNT; ++idx) {
            const QByteArray r = line.feed(zm::build_lls_read_param(5, static_cast<uint8_t>(idx)), 1000);
            QCOMPARE(r.size(), 48);
            QVERIFY2(crc_ok(r), qPrintable(QString::number(idx)));
            QCOMPARE(r.left(3), QByteArray::fromHex("3e05f0"));
            uint8_t status = 0xFF;
            const t_param_value pv = reply_value(r, &status);
            QCOMPARE(int(pv.idx), idx);
            QVERIFY2(pv.len >= 1 && pv.len <= 32, qPrintable(QString::number(idx)));
            QVERIFY(status != zm::LLS_STATUS_PIN_REJECTED);
        }
        // The worked example of a parameter read: index 19 from address 5.
        const QByteArray timer = line.feed(QByteArray::fromHex("3105f0000000000000000000130000") +
                                               QByteArray(32, '\0') + QByteArray::fromHex("9a"),
                                           1000);
        QCOMPARE(reply_value(timer).number(), qint64(LLSSimSensor::TIMER_FREQ));

        LLSSimSensor& s = line.sensors().front();
        QCOMPARE(s.param(zm::LLS_P_NET_ADDRESS).number(), 5);
        QCOMPARE(zm::lls_fw_version_text(s.param(zm::LLS_P_GET_FW_VERSION)), QString("1.3 (LLS-SIM)"));
        // Empty and full frequencies as the tab shows them (timer frequency / period).
        QCOMPARE(LLSSimSensor::TIMER_FREQ / s.param(zm::LLS_P_PERIOD_MIN).number(),
                 qint64(LLSSimSensor::FREQ_EMPTY));
        QCOMPARE(LLSSimSensor::TIMER_FREQ / s.param(zm::LLS_P_PERIOD_MAX).number(),
                 qint64(LLSSimSensor::FREQ_FULL));

        zm::t_ct_record part1[8], part2[8];
        zm::decode_ct_part(s.param(zm::LLS_P_CT_PART1), part1);
        zm::decode_ct_part(s.param(zm::LLS_P_CT_PART2), part2);
        int filled = 0;
        for (int k = 0; k < 8; ++k) {
            filled += !part1[k].empty();
            QVERIFY(part2[k].empty());
        }
        QCOMPARE(s.param(zm::LLS_P_REC_NUM).number(), qint64(filled));
        QVERIFY(filled >= 2);
        QVERIFY(part1[0].value < part1[1].value && part1[0].volume < part1[1].volume);
    }

    // A write with a wrong PIN is answered with status 0x55 and the value the sensor still holds; one
    // with the right PIN changes the sensor and is answered with the new value.
    void writes_check_the_pin_data() {
        QTest::addColumn<int>("idx");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("sensor_len") << 3 << QByteArray::fromHex("2003");
        QTest::newRow("norm_value_max") << 10 << QByteArray::fromHex("ff03");
        QTest::newRow("r_avg_type") << 13 << QByteArray::fromHex("01");
        QTest::newRow("usart_speed") << 0 << QByteArray::fromHex("80250000");
        QTest::newRow("freq_out_max_freq") << 23 << QByteArray::fromHex("d007");
    }
    void writes_check_the_pin() {
        QFETCH(int, idx);
        QFETCH(QByteArray, value);
        LLSSimSensor::Line line({1});
        LLSSimSensor& s = line.sensors().front();
        const QByteArray before = value_bytes(s.param(static_cast<uint8_t>(idx)));
        QVERIFY(before != value);

        uint8_t status = 0;
        QByteArray r = line.feed(write_request(1, static_cast<uint8_t>(idx), "00000000", value), 1000);
        QCOMPARE(r.size(), 48);
        QVERIFY(crc_ok(r));
        QCOMPARE(value_bytes(reply_value(r, &status)), before);
        QCOMPARE(status, zm::LLS_STATUS_PIN_REJECTED);
        QCOMPARE(value_bytes(s.param(static_cast<uint8_t>(idx))), before);

        r = line.feed(write_request(1, static_cast<uint8_t>(idx), kPin, value), 1000);
        QCOMPARE(value_bytes(reply_value(r, &status)), value);
        QVERIFY(status != zm::LLS_STATUS_PIN_REJECTED);
        QCOMPARE(value_bytes(s.param(static_cast<uint8_t>(idx))), value);
        // The codec the tool sends with gives the same result as the hand-made frame.
        t_param_value pv = s.param(static_cast<uint8_t>(idx));
        pv.set_number(0);
        pv.pin = kPin;
        line.feed(zm::build_lls_write_param(1, pv), 1000);
        QCOMPARE(s.param(static_cast<uint8_t>(idx)).number(), 0);
    }

    // Writes the sensor cannot take leave it as it was: read-only parameters, a length other than the
    // parameter's, the search address, a zero period.
    void refused_writes_change_nothing_data() {
        QTest::addColumn<int>("idx");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("serial") << 2 << QByteArray::fromHex("01000000");
        QTest::newRow("device_flags") << 14 << QByteArray::fromHex("00");
        QTest::newRow("get_timer_freq") << 19 << QByteArray::fromHex("40420f00");
        QTest::newRow("sensor_len, 4 bytes") << 3 << QByteArray::fromHex("20030000");
        QTest::newRow("address 255") << 1 << QByteArray::fromHex("ff");
        QTest::newRow("address 0") << 1 << QByteArray::fromHex("00");
        QTest::newRow("period 0") << 4 << QByteArray::fromHex("0000");
    }
    void refused_writes_change_nothing() {
        QFETCH(int, idx);
        QFETCH(QByteArray, value);
        LLSSimSensor::Line line({1});
        LLSSimSensor& s = line.sensors().front();
        const QByteArray before = value_bytes(s.param(static_cast<uint8_t>(idx)));
        const QByteArray r = line.feed(write_request(1, static_cast<uint8_t>(idx), kPin, value), 1000);
        QCOMPARE(value_bytes(reply_value(r)), before);
        QCOMPARE(value_bytes(s.param(static_cast<uint8_t>(idx))), before);
    }

    // A new network address moves the sensor; a new PIN replaces the old one.
    void address_and_pin_changes_take_effect() {
        LLSSimSensor::Line line({1, 2});
        QByteArray r =
            line.feed(write_request(1, zm::LLS_P_NET_ADDRESS, kPin, QByteArray::fromHex("07")), 1000);
        QCOMPARE(reply_value(r).number(), 7);
        QCOMPARE(line.feed(QByteArray::fromHex("3101066c"), 1000), QByteArray());
        r = line.feed(zm::build_lls_read_data(7), 1000);
        QCOMPARE(r.size(), 9);
        QCOMPARE(uint8_t(r[1]), uint8_t(7));
        QCOMPARE(uint8_t(line.feed(zm::build_lls_read_data(2), 1000)[1]), uint8_t(2));

        // The PIN change answers without echoing the new PIN.
        r = line.feed(write_request(7, zm::PIN_CHANGE_IDX, kPin, QByteArray("11112222") + '\0'), 1000);
        QCOMPARE(r.size(), 48);
        QCOMPARE(int(reply_value(r).len), 0);
        uint8_t status = 0;
        r = line.feed(write_request(7, zm::LLS_P_SENSOR_LEN, kPin, QByteArray::fromHex("2003")), 1000);
        reply_value(r, &status);
        QCOMPARE(status, zm::LLS_STATUS_PIN_REJECTED);
        r = line.feed(write_request(7, zm::LLS_P_SENSOR_LEN, "11112222", QByteArray::fromHex("2003")), 1000);
        QCOMPARE(reply_value(r, &status).number(), 800);
        QVERIFY(status != zm::LLS_STATUS_PIN_REJECTED);
        // The other sensor on the line kept its own PIN.
        r = line.feed(write_request(2, zm::LLS_P_SENSOR_LEN, kPin, QByteArray::fromHex("2003")), 1000);
        QCOMPARE(reply_value(r, &status).number(), 800);
    }

    // The tab's commands change the simulated sensor the way the tool expects to read back.
    void commands_change_the_sensor() {
        LLSSimSensor::Line line({1});
        LLSSimSensor& s = line.sensors().front();
        const int records = int(s.ct_records().size());
        // Adding the record (120, 35): value bytes 78 00 23 00.
        QByteArray r = line.feed(
            write_request(1, zm::LLS_P_ADD_CT_REC_CMD, kPin, QByteArray::fromHex("78002300")), 1000);
        QCOMPARE(value_bytes(reply_value(r)), QByteArray::fromHex("78002300"));
        QCOMPARE(int(s.ct_records().size()), records + 1);
        QCOMPARE(s.ct_records()[1].value, uint16_t(120)); // kept in order of the reading
        QCOMPARE(s.ct_records()[1].volume, uint16_t(35));
        QCOMPARE(s.param(zm::LLS_P_REC_NUM).number(), qint64(records + 1));
        // Removing record 2 (0-based) takes out the one after it.
        const uint16_t third = s.ct_records()[2].value;
        line.feed(write_request(1, zm::LLS_P_REMOVE_CT_REC_CMD, kPin, QByteArray::fromHex("0200")), 1000);
        QCOMPARE(int(s.ct_records().size()), records);
        for (const auto& rec : s.ct_records())
            QVERIFY(rec.value != third);
        // A record number past the table is ignored.
        line.feed(write_request(1, zm::LLS_P_REMOVE_CT_REC_CMD, kPin, QByteArray::fromHex("1000")), 1000);
        QCOMPARE(int(s.ct_records().size()), records);

        // A new sensor is not calibrated. Calibrating the full level at 1000 takes the current period as
        // the full one, so the level read now is 1000 (give or take the period's rounding).
        QCOMPARE(s.param(zm::LLS_P_DEVICE_FLAGS).number(), 0);
        line.feed(write_request(1, zm::LLS_P_CALIBRATE_FULL_CMD, kPin, QByteArray::fromHex("e803")), 1000);
        QCOMPARE(s.param(zm::LLS_P_NORM_VALUE_MAX).number(), 1000);
        QCOMPARE(s.param(zm::LLS_P_DEVICE_FLAGS).number(), 2);
        QVERIFY(qAbs(int(s.live_data(1000).level) - 1000) <= 2);
        // Calibrating the empty level at 0 likewise reads 0 at that moment.
        line.feed(write_request(1, zm::LLS_P_CALIBRATE_EMPTY_CMD, kPin, QByteArray::fromHex("0000")), 90000);
        QCOMPARE(s.param(zm::LLS_P_DEVICE_FLAGS).number(), 3);
        QVERIFY(s.live_data(90000).level <= 2);
        // Automatic calibration resets both ends.
        line.feed(write_request(1, zm::LLS_P_CALIBRATE_AUTO_CMD, kPin, QByteArray::fromHex("ff0f")), 1000);
        QCOMPARE(s.param(zm::LLS_P_NORM_VALUE_MIN).number(), 0);
        QCOMPARE(s.param(zm::LLS_P_NORM_VALUE_MAX).number(), 4095);
        QCOMPARE(s.param(zm::LLS_P_DEVICE_FLAGS).number() & 3, 3);
    }

    // The line finds request frames in whatever pieces the port delivers them.
    void line_framing_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QByteArray>("reply_cmds"); // command byte of each reply, in order
        const QByteArray data = QByteArray::fromHex("3101066c");
        const QByteArray param = zm::build_lls_read_param(1, 3);
        QByteArray bad = data;
        bad[3] = 0x6d;
        QTest::newRow("whole") << QList<QByteArray>{data} << QList<qint64>{0} << QByteArray::fromHex("06");
        QTest::newRow("48 bytes as 20, 20, 8")
            << QList<QByteArray>{param.left(20), param.mid(20, 20), param.mid(40)} << QList<qint64>{0, 10, 20}
            << QByteArray::fromHex("f0");
        QTest::newRow("two in one read")
            << QList<QByteArray>{data + param} << QList<qint64>{0} << QByteArray::fromHex("06f0");
        QTest::newRow("noise before") << QList<QByteArray>{QByteArray::fromHex("00ff31") + data}
                                      << QList<qint64>{0} << QByteArray::fromHex("06");
        QTest::newRow("bad crc") << QList<QByteArray>{bad} << QList<qint64>{0} << QByteArray();
        QTest::newRow("other address")
            << QList<QByteArray>{zm::build_lls_read_data(9)} << QList<qint64>{0} << QByteArray();
        QTest::newRow("unknown command")
            << QList<QByteArray>{QByteArray::fromHex("310107") + QByteArray(1, 0)} << QList<qint64>{0}
            << QByteArray();
        QTest::newRow("stale half dropped")
            << QList<QByteArray>{param.left(20), data} << QList<qint64>{0, 1000} << QByteArray::fromHex("06");
    }
    void line_framing() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<qint64>, times);
        QFETCH(QByteArray, reply_cmds);
        LLSSimSensor::Line line({1});
        QByteArray replies;
        for (int i = 0; i < chunks.size(); ++i)
            replies += line.feed(chunks[i], times[i]);
        QByteArray cmds;
        for (int at = 0; at < replies.size();) {
            const uint8_t cmd = static_cast<uint8_t>(replies[at + 2]);
            const int n = cmd == 0x06 ? 9 : 48;
            QVERIFY(crc_ok(replies.mid(at, n)));
            cmds.append(static_cast<char>(cmd));
            at += n;
        }
        QCOMPARE(cmds.toHex(), reply_cmds.toHex());
    }

    // The tool asks address 255 while it searches; one sensor answers, with its real address.
    void search_address_is_answered_by_the_first_sensor() {
        LLSSimSensor::Line line({12, 4});
        const QByteArray r = line.feed(zm::build_lls_read_data(255), 0);
        QCOMPARE(r.size(), 9);
        QCOMPARE(uint8_t(r[1]), uint8_t(12));
    }

    // The whole way a request takes with the converter: the exchanger writes the bus request's data to a
    // real serial port, the simulated line answers on the other end, and the reply comes back as read.
    void over_a_serial_port() {
        PtyPair pty;
        QVERIFY(pty.ok());
        LLSSimSensor::Line line({3});
        QSocketNotifier notifier(pty.master, QSocketNotifier::Read);
        connect(&notifier, &QSocketNotifier::activated, this, [&] {
            const QByteArray replies = line.feed(pty.take(), 0);
            if (!replies.isEmpty())
                pty.write(replies);
        });
        tcSerialExchanger ex;
        ex.set_port(pty.slave_path, 19200);
        QVERIFY(ex.open_port());
        QByteArray got;
        connect(&ex, &tcBaseExchanger::SensorData, this, [&](QByteArray b) { got += b; });

        const auto send = [&](const QByteArray& frame) {
            zm::t_bus_request req;
            req.len = static_cast<uint8_t>(frame.size());
            req.data = reinterpret_cast<const uint8_t*>(frame.constData());
            zm::Packet p = zm::build_bus_request(req);
            return ex.SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE);
        };
        QCOMPARE(send(zm::build_lls_read_data(3)), 1);
        QTRY_COMPARE(got.size(), 9);
        QCOMPARE(got.left(3), QByteArray::fromHex("3e0306"));
        QVERIFY(crc_ok(got));

        got.clear();
        t_param_value pv = line.sensors().front().param(zm::LLS_P_SENSOR_LEN);
        pv.set_number(1500);
        pv.pin = kPin;
        QCOMPARE(send(zm::build_lls_write_param(3, pv)), 1);
        QTRY_COMPARE(got.size(), 48);
        QCOMPARE(reply_value(got).number(), 1500);
        QCOMPARE(line.sensors().front().param(zm::LLS_P_SENSOR_LEN).number(), 1500);
    }

    // The simulator program's options: a path given for the link belongs to the user unless it is a
    // link to a pseudo-terminal; a bad PIN is refused before anything is made.
    void program_refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("prepare"); // "file": notes.txt holds "keep"; "link": a link to it
        QTest::addColumn<QString>("message");
        QTest::newRow("regular file") << QStringList{"-l", "notes.txt"} << "file"
                                      << "notes.txt exists and is not a link to a pseudo-terminal";
        QTest::newRow("link to a file") << QStringList{"-l", "port"} << "link"
                                        << "port exists and is not a link to a pseudo-terminal";
        QTest::newRow("directory missing") << QStringList{"-l", "no/such/dir"} << ""
                                           << "Cannot create the link no/such/dir: No such file or directory";
        QTest::newRow("PIN not digits") << QStringList{"-p", "abc", "-l", "notes.txt"} << "file"
                                        << "Bad PIN: abc (1 to 8 digits expected)";
    }
    void program_refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, prepare);
        QFETCH(QString, message);
        QFile::remove("notes.txt");
        QFile::remove("port");
        if (!prepare.isEmpty()) {
            QFile f("notes.txt");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep\n");
        }
        if (prepare == "link")
            QVERIFY(QFile::link("notes.txt", "port"));
        QProcess sim;
        sim.start(QString(ZM_BINARY_DIR) + "/lls_sensor_sim", args);
        QVERIFY(sim.waitForFinished(10000));
        QVERIFY(sim.exitCode() != 0);
        QVERIFY2(sim.readAllStandardError().contains(message.toUtf8()), qPrintable(message));
        QVERIFY(sim.readAllStandardOutput().isEmpty()); // no terminal was offered
        if (!prepare.isEmpty()) {
            QFile f("notes.txt");
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep\n"));
        }
        if (prepare == "link")
            QCOMPARE(QFileInfo("port").symLinkTarget(), QFileInfo("notes.txt").absoluteFilePath());
    }

    // A link left by an earlier run is replaced; at exit the simulator takes away only its own link.
    void program_link_lifecycle_data() {
        QTest::addColumn<bool>("user_replaces_it");
        QTest::newRow("own link removed at exit") << false;
        QTest::newRow("user's file kept at exit") << true;
    }
    void program_link_lifecycle() {
        QFETCH(bool, user_replaces_it);
        QFile::remove("port");
        QVERIFY(QFile::link("/dev/pts/9999", "port")); // stale: no such terminal
        QProcess sim;
        sim.start(QString(ZM_BINARY_DIR) + "/lls_sensor_sim", {"-l", "port"});
        QVERIFY2(sim.waitForReadyRead(10000), "the simulator did not print its terminal");
        const QString terminal = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY(terminal.startsWith("/dev/pts/"));
        QCOMPARE(QFileInfo("port").symLinkTarget(), terminal);
        if (user_replaces_it) {
            QVERIFY(QFile::remove("port"));
            QFile f("port");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
        QCOMPARE(QFileInfo::exists("port"), user_replaces_it);
    }
};
ZM_TEST(LLSSimSensorTest)

#include "test_llssimsensor.moc"
