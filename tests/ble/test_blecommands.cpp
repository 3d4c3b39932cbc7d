// AT command texts and the sequences of each user action, byte for byte as the device expects them
// (some templates end with a comma, some do not), and the masking of passwords in logged commands.
#include "ble/blecommands.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zm;

namespace {
// User password put into every built command below; the masking rows show it replaced by four
// asterisks whatever its length.
const QString kPw = QStringLiteral("9172");

// A full set of inputs that all parse: save_sequence spoils one of them at a time, and
// flags_and_numbers_are_written_plainly changes the flags and one number.
t_ble_settings_input settings() {
    t_ble_settings_input in;
    in.dut_len = "700";
    in.freq_min = "1000";
    in.freq_max = "20000";
    in.level_min = "0";
    in.level_max = "4095";
    // Written as the last PRMS value: true gives 1 and false gives 0.
    in.escort_emu = true;
    in.escort_id = "12";
    in.r_avg_rate = 15;
    in.avg_mode = 1;
    in.temp_c = "735";
    in.tc_method = 2;
    in.rs485_speed = "19200";
    in.rs232_speed = "9600";
    // Written as the third SPED value, after the two speeds: true gives 1.
    in.use_rs232 = true;
    return in;
}
} // namespace

class BLECommandsTest : public QObject {
    Q_OBJECT
  private slots:
    // Device types by number, as the row names give them: 0 fuel, 1 tag, 2 TD_, 3 base, 4 tracker.
    void connect_sequence_by_device_type_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        const QStringList fuel{"AT+TVER=?", "AT+PRMS=?", "AT+PRM1=?", "AT+CDAT=?", "AT+CAL1=?", "AT+CAL2=?"};
        QTest::newRow("fuel") << 0 << fuel;
        QTest::newRow("TD_") << 2 << fuel;
        QTest::newRow("tag") << 1 << QStringList{"AT+TVER=?"};
        QTest::newRow("tracker") << 4 << QStringList{"AT+TVER=?"};
        // A base asks for its bindings with LBND at 0, 2, …, 14, which makes eight requests. Each
        // carries the password and ends with a comma, as queries of the other types do not.
        QTest::newRow("base") << 3 << QStringList{"AT+TVER=?",       "AT+SPED=?",        "AT+LBND=9172,0,",
                                                  "AT+LBND=9172,2,", "AT+LBND=9172,4,",  "AT+LBND=9172,6,",
                                                  "AT+LBND=9172,8,", "AT+LBND=9172,10,", "AT+LBND=9172,12,",
                                                  "AT+LBND=9172,14,"};
    }
    void connect_sequence_by_device_type() {
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        // The built sequence is turned into a QStringList so that QCOMPARE can print both sides on
        // a mismatch.
        QCOMPARE(QStringList(ble_connect_sequence(type, kPw).toList()), expected);
    }

    void save_sequence_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field"); // which input to spoil ("" = none)
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("expected");
        // Expected fuel order is PRMS, TVER, PRM1. PRMS and TVER end without a comma and PRM1 ends
        // with one. PRM1 is 15,1,735,2 from r_avg_rate, avg_mode, temp_c and tc_method.
        const QStringList fuel{"AT+PRMS=9172,700,1000,20000,0,4095,1", "AT+TVER=9172,12",
                               "AT+PRM1=9172,15,1,735,2,"};
        QTest::newRow("fuel: PRMS, TVER, PRM1") << 0 << "" << true << fuel;
        // Type 1 takes the same three commands as type 0.
        QTest::newRow("tag saves like a fuel sensor") << 1 << "" << true << fuel;
        QTest::newRow("base: SPED only") << 3 << "" << true << QStringList{"AT+SPED=9172,19200,9600,1,"};
        QTest::newRow("bad DUT length") << 0 << "dut_len" << false << QStringList{};
        QTest::newRow("bad ESCORT number") << 0 << "escort_id" << false << QStringList{};
        // temp_c goes into PRM1, the last command built, so a failure there must still leave none
        // of the earlier commands in the sequence.
        QTest::newRow("bad thermal coefficient (last built)") << 0 << "temp_c" << false << QStringList{};
        QTest::newRow("bad speed on a base") << 3 << "rs232_speed" << false << QStringList{};
        // A base builds only SPED, so a spoiled DUT length does not stop it.
        QTest::newRow("base ignores the sensor fields")
            << 3 << "dut_len" << true << QStringList{"AT+SPED=9172,19200,9600,1,"};
    }
    void save_sequence() {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(bool, ok);
        QFETCH(QStringList, expected);
        t_ble_settings_input in = settings();
        // Not a whole number, so it fails to parse.
        const QString bad = QStringLiteral("12a");
        if (field == "dut_len")
            in.dut_len = bad;
        else if (field == "escort_id")
            in.escort_id = bad;
        else if (field == "temp_c")
            in.temp_c = QString();
        else if (field == "rs232_speed")
            in.rs232_speed = bad;
        // Both are preset: the sequence must stay "untouched" when the build fails, and the
        // "stale" error must be cleared whether the build succeeds or not.
        t_ble_sequence seq{"untouched"};
        QString error = "stale";
        QCOMPARE(ble_save_sequence(type, kPw, in, &seq, &error), ok);
        QVERIFY(error.isEmpty()); // a field that does not parse gives the user no message
        QCOMPARE(QStringList(seq.toList()), ok ? expected : QStringList{"untouched"});
    }

    void flags_and_numbers_are_written_plainly() {
        t_ble_settings_input in = settings();
        in.escort_emu = false;
        in.use_rs232 = false;
        // Expected as 100 in the command: the text is read as a number and written back without
        // its sign or leading zeros.
        in.freq_min = "+0100"; // parsed, then written without sign or padding
        QString cmd;
        QVERIFY(ble_cmd_prms_write("1", in, &cmd));
        QCOMPARE(cmd, QString("AT+PRMS=1,700,100,20000,0,4095,0"));
        QVERIFY(ble_cmd_sped_write("1", in, &cmd));
        // With use_rs232 false the flag goes out as 0, and SPED keeps its trailing comma while
        // PRMS has none.
        QCOMPARE(cmd, QString("AT+SPED=1,19200,9600,0,"));
    }

    void action_sequences_data() {
        QTest::addColumn<QStringList>("built");
        QTest::addColumn<QStringList>("expected");
        // Runs one builder on an empty sequence. A false return turns the result into {"refused"},
        // so a refusal shows up in the failed comparison. The lambdas passed in capture nothing
        // and so convert to the function pointer.
        auto make = [](bool (*f)(t_ble_sequence*)) {
            t_ble_sequence s;
            if (!f(&s))
                s = {"refused"};
            return QStringList(s.toList());
        };
        QTest::newRow("calibrate empty") << make([](t_ble_sequence* s) {
            // No error pointer is given; these rows all expect the build to succeed. After each
            // calibration the device is asked for PRMS, then CDAT.
            return ble_calibrate_sequence(BleCalibration::Empty, "9172", 0, s, nullptr);
        }) << QStringList{"AT+CMIN=9172,0,", "AT+PRMS=?", "AT+CDAT=?"};
        QTest::newRow("calibrate full") << make([](t_ble_sequence* s) {
            return ble_calibrate_sequence(BleCalibration::Full, "9172", 1000, s, nullptr);
        }) << QStringList{"AT+CMAX=9172,1000,", "AT+PRMS=?", "AT+CDAT=?"};
        QTest::newRow("calibrate auto") << make([](t_ble_sequence* s) {
            // 65534 is the top of the range the dialog offers for calibration values.
            return ble_calibrate_sequence(BleCalibration::Auto, "9172", 65534, s, nullptr);
        }) << QStringList{"AT+CAUT=9172,65534,", "AT+PRMS=?", "AT+CDAT=?"};
        // For removing and adding points the re-read order is reversed: CDAT comes before PRMS.
        QTest::newRow("delete point: CDAT before PRMS")
            << make([](t_ble_sequence* s) { return ble_ct_remove_sequence("9172", 2, s, nullptr); })
            << QStringList{"AT+CALD=9172,2,", "AT+CDAT=?", "AT+PRMS=?"};
        QTest::newRow("add point") << make([](t_ble_sequence* s) {
            return ble_ct_add_sequence("9172", 1200, 35, s, nullptr);
        }) << QStringList{"AT+CALA=9172,1200,35,", "AT+CDAT=?", "AT+PRMS=?"};
        QTest::newRow("bind row 5 to 7: display-order MAC, LBND of the pair, no trailing commas")
            << make([](t_ble_sequence* s) {
                   // The MAC bytes 11..66 are shown reversed and in upper case, as
                   // 66:55:44:33:22:11. Row 5 re-reads LBND 4, the pair that holds rows 4 and 5,
                   // and neither command ends with a comma.
                   return ble_bind_sequence("9172", QByteArray::fromHex("112233445566"), 7, 5, s, nullptr);
               })
            << QStringList{"AT+BIND=9172,66:55:44:33:22:11,7", "AT+LBND=9172,4"};
        QTest::newRow("unbind row 4 sends 255") << make([](t_ble_sequence* s) {
            // Unbinding is a BIND to address 255. Row 4 re-reads the same pair, LBND 4, as row 5
            // does.
            return ble_unbind_sequence("9172", QByteArray::fromHex("a1b2c3d4e5f6"), 4, s, nullptr);
        }) << QStringList{"AT+BIND=9172,F6:E5:D4:C3:B2:A1,255", "AT+LBND=9172,4"};
        // SUPW carries the current user password and SMPW the current master password, each
        // followed by the new one and a trailing comma.
        QTest::newRow("password changes")
            << QStringList{ble_cmd_supw("9172", "1111"), ble_cmd_smpw("50318462", "2222")}
            << QStringList{"AT+SUPW=9172,1111,", "AT+SMPW=50318462,2222,"};
    }
    void action_sequences() {
        QFETCH(QStringList, built);
        QFETCH(QStringList, expected);
        QCOMPARE(built, expected);
    }

    // Masking replaces the password argument with ****, keeping the key, the separators and the
    // other values.
    void masking_data() {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("logged");
        QTest::newRow("PRMS") << "AT+PRMS=9172,700,1000,20000,0,4095,1"
                              << "AT+PRMS=****,700,1000,20000,0,4095,1";
        QTest::newRow("trailing comma kept") << "AT+CALD=9172,2,"
                                             << "AT+CALD=****,2,";
        QTest::newRow("new user password too") << "AT+SUPW=9172,1111,"
                                               << "AT+SUPW=****,****,";
        QTest::newRow("new master password too") << "AT+SMPW=50318462,2222,"
                                                 << "AT+SMPW=****,****,";
        // A one-character password still becomes four asterisks.
        QTest::newRow("length not revealed") << "AT+TVER=1,5"
                                             << "AT+TVER=****,5";
        // Keys are matched without regard to case.
        QTest::newRow("typed free command") << "at+lbnd=secret"
                                            << "at+lbnd=****";
        // A password with commas (typed in a free command) is masked whole: only the values stay.
        QTest::newRow("password with a comma") << "AT+PRMS=12,34,700,1000,20000,0,4095,1"
                                               << "AT+PRMS=****,700,1000,20000,0,4095,1";
        // For a known key the number of trailing values is fixed, so everything before them counts
        // as the password. In "1,2,123," only "123," stays, which gives "****,123,".
        QTest::newRow("password with a comma, trailing comma") << "AT+CMIN=1,2,123,"
                                                               << "AT+CMIN=****,123,";
        // Both arguments of SUPW are passwords, so the tail "1,2,3," after the old one is masked
        // as a single new password.
        QTest::newRow("new password with commas") << "AT+SUPW=9172,1,2,3,"
                                                  << "AT+SUPW=****,****,";
        // The key is unknown, so nothing is kept. Three arguments come out as two masked fields,
        // so their count is not shown either.
        QTest::newRow("unknown key: every argument") << "AT+XYZW=secret,b,c"
                                                     << "AT+XYZW=****,****";
        // A query and a command without "=" are left as they are.
        QTest::newRow("query") << "AT+PRMS=?"
                               << "AT+PRMS=?";
        QTest::newRow("no arguments") << "AT+RST"
                                      << "AT+RST";
    }
    void masking() {
        QFETCH(QString, cmd);
        QFETCH(QString, logged);
        QCOMPARE(ble_mask_command(cmd), logged);
    }

    // A device's reply that echoes the command it got: the echo is masked as the command would be.
    void reply_masking_data() {
        // A reply is masked only where it echoes an AT command. Text before it, such as "REPLY:",
        // and text after a line break are kept.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("logged");
        QTest::newRow("echoed write") << "REPLY:AT+PRMS=9172,700,1000,20000,0,4095,1"
                                      << "REPLY:AT+PRMS=****,700,1000,20000,0,4095,1";
        QTest::newRow("echoed password change") << "REPLY:at+supw=9172,1111,"
                                                << "REPLY:at+supw=****,****,";
        QTest::newRow("echo with more after it") << "AT+TVER=9172,5\r\nOK"
                                                 << "AT+TVER=****,5\r\nOK";
        // A reply that does not echo a command is left whole, numbers included.
        QTest::newRow("plain reply") << "REPLY:PRMS,700,1000,20000,0,4095,1,0"
                                     << "REPLY:PRMS,700,1000,20000,0,4095,1,0";
        QTest::newRow("echoed query") << "REPLY:AT+CDAT=?"
                                      << "REPLY:AT+CDAT=?";
    }
    void reply_masking() {
        QFETCH(QString, reply);
        QFETCH(QString, logged);
        QCOMPARE(ble_mask_reply(reply), logged);
    }

    // A command must fit the 40-byte write frame with its NUL; a longer one is refused, not cut.
    void long_commands_are_refused_data() {
        // Only the password changes between rows. The rest of the PRMS command is fixed at 32
        // characters.
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        // "AT+PRMS=" + password + ",700,1000,20000,0,4095,1": 32 characters besides the password.
        QTest::newRow("39 characters") << "1234567" << true;
        // 32 + 8 = 40 bytes plus the NUL is too long, so the command is refused rather than cut.
        QTest::newRow("40 characters") << "12345678" << false;
        // Seven characters, but each Cyrillic letter takes two UTF-8 bytes: 6 × 2 + 1 = 13, and 32
        // + 13 = 45 bytes.
        QTest::newRow("two-byte characters count as bytes") << QString::fromUtf8("пароль1") << false;
    }
    void long_commands_are_refused() {
        QFETCH(QString, password);
        QFETCH(bool, ok);
        t_ble_sequence seq;
        QString error;
        QCOMPARE(ble_save_sequence(0, password, settings(), &seq, &error), ok);
        // An error message is given exactly when the save is refused.
        QCOMPARE(error.isEmpty(), ok);
        if (!ok) {
            QVERIFY(seq.isEmpty());
            // The message states the 39-byte limit and shows the command masked, never the
            // password itself.
            QVERIFY(error.contains("39"));
            QVERIFY(error.contains("AT+PRMS=****,700"));
            QVERIFY(!error.contains(password));
        }
    }
};
ZM_TEST(BLECommandsTest)
#include "test_blecommands.moc"
