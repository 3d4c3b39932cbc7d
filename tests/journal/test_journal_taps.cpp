// What the BLE link, the base station, the flow meter and the adapter's settings tell their taps becomes
// the journal entries a technician expects: the device's answer decides the outcome, a value written as
// it was is no change, and no password ever reaches an entry.
#include "adapter/adapterconfigsession.h"
#include "ble/blecommands.h"
#include "ble/blelinksession.h"
#include "blebase/basestationsession.h"
#include "blebase/blebaseprotocol.h"
#include "flowmeter/flowmeterregisters.h"
#include "flowmeter/flowmetersession.h"
#include "journal/blejournaltap.h"
#include "journal/devicejournaltaps.h"
#include "journal/journalwait.h"
#include "journal/servicejournal.h"
#include "link/adapterpacket.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zmtest;

// Each slot drives one journal tap with the command text or signals its device layer would
// produce, then compares the rows recorded; the expected rows read as action, outcome, subject,
// old value, new value and detail joined by '|'.
class JournalTapsTest : public QObject {
    Q_OBJECT
  private slots:
    void ble_commands_data() {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("expected"); // action|subject|new; empty = no entry
        zm::t_ble_settings_input in;
        in.dut_len = "1000";
        in.freq_min = "500";
        in.freq_max = "1500";
        in.level_min = "0";
        in.level_max = "4095";
        QString prms;
        QVERIFY(zm::ble_cmd_prms_write("9172", in, &prms));
        // The expected new value is the command text after "9172," (5 characters, hence + 5): the
        // settings are kept and the password that precedes them is dropped.
        QTest::newRow("settings") << prms << "param_write|PRMS|" + prms.mid(prms.indexOf("9172,") + 5);
        // Reads change nothing, so neither this query nor the bound-list reread makes an entry.
        QTest::newRow("query") << zm::ble_query("PRMS") << "";
        QTest::newRow("bound list read") << zm::ble_cmd_lbnd_reread("9172", 0) << "";
        // For both password changes only which password changed is kept; the new value stays empty
        // so the password itself is never written down.
        QTest::newRow("user password") << zm::ble_cmd_supw("9172", "4321") << "password_change|user|";
        QTest::newRow("master password")
            << zm::ble_cmd_smpw("50318462", "11112222") << "password_change|master|";
        zm::t_ble_sequence seq;
        QString error;
        QVERIFY(zm::ble_calibrate_sequence(zm::BleCalibration::Full, "9172", 900, &seq, &error));
        // Only the first command of each built sequence is described; its arguments become the new
        // value, 900 here and "3000;75" for the table record below.
        QTest::newRow("calibration") << seq[0] << "calibrate_full||900";
        QVERIFY(zm::ble_ct_add_sequence("9172", 3000, 75, &seq, &error));
        QTest::newRow("table record") << seq[0] << "ct_add||3000;75";
        const QByteArray mac = QByteArray::fromHex("112233445566");
        QVERIFY(zm::ble_bind_sequence("9172", mac, 7, 0, &seq, &error));
        // The bind subject is the MAC as ble_bind_mac_text writes it and the new value is the
        // address 7; unbind keeps the subject and has no new value.
        QTest::newRow("bind") << seq[0] << "bind|" + zm::ble_bind_mac_text(mac) + "|7";
        QVERIFY(zm::ble_unbind_sequence("9172", mac, 0, &seq, &error));
        QTest::newRow("unbind") << seq[0] << "unbind|" + zm::ble_bind_mac_text(mac) + "|";
        // An unknown command is journaled by its name alone: all its arguments, the password among
        // them, are left out.
        QTest::newRow("free command, password, commas") << "AT+XYZW=9,1,7,2"
                                                        << "command|XYZW|";
    }
    void ble_commands() {
        QFETCH(QString, cmd);
        QFETCH(QString, expected);
        t_journal_entry e;
        const bool made = BleJournalTap::describe(cmd, &e);
        QCOMPARE(made, !expected.isEmpty());
        if (!made)
            return;
        QCOMPARE(QStringList({e.action, e.subject, e.new_value}).join('|'), expected);
        // Beyond the compared fields, old_value and detail must also hold none of the four
        // passwords used in the data rows.
        for (const char* secret : {"9172", "4321", "50318462", "11112222"})
            for (const QString& field : {e.subject, e.old_value, e.new_value, e.detail})
                QVERIFY2(!field.contains(secret), qPrintable(field));
    }

    // The link session as the BLE form drives it: connected, then a password change the device accepts,
    // a calibration it refuses and a table record it never answers.
    void ble_link_answers_become_entries() {
        InstalledJournal j;
        // connect_sequence gives the read sent on connection; accept_text_reply counts any reply
        // not starting with ERR as accepted, which is what turns the ERR answer below into a
        // refused entry.
        struct Client : BleLinkSession::Client {
            QVector<QString> connect_sequence() const override { return {"AT+PRMS=?"}; }
            bool accept_text_reply(const QString& text, int, int) override { return !text.startsWith("ERR"); }
        } client;
        BleLinkSession link(&client);
        new BleJournalTap(&link);
        // The sender always reports success, so commands count as sent without any transport.
        link.set_sender([](uint8_t*, uint8_t) { return true; });
        const auto record = [&link](int kind, const QByteArray& body) {
            // Builds a 63-byte frame (fixed first byte, then the kind, then the body) and feeds it
            // through decode_ble_cfg as if it came from the adapter.
            QByteArray p(63, '\0');
            p[0] = 14;
            p[1] = char(kind);
            p.replace(2, body.size(), body);
            link.on_ble_data(zm::decode_ble_cfg(reinterpret_cast<const uint8_t*>(p.constData())));
        };
        const auto link_state = [&record](char state) { record(2, QByteArray(1, '\x81') + state); };
        // The fourth tick sends, the device says it has data, and its text reply comes.
        const auto answer = [&](const QByteArray& text) {
            for (int i = 0; i < 4; ++i)
                link.tick();
            link_state(5);
            // Three leading bytes, the text and a closing zero; the frame body starts with this
            // block's length, so "OK" gives a block of 6 bytes.
            const QByteArray block = QByteArray("\x00\x00\x01", 3) + text + '\0';
            record(3, char(block.size()) + block);
        };
        link.connect_device(QByteArray::fromHex("a1b2c3d4e5f6"), 1);
        link_state(1);
        answer("PRMS"); // the connection's read: no entry
        // The three commands are answered OK, ERR and not at all, giving the outcomes ok, refused
        // and failed in that order.
        link.run_sequence({zm::ble_cmd_supw("9172", "4321")});
        answer("OK");
        link.run_sequence({"AT+CMAX=9172,900,"});
        answer("ERR");
        link.run_sequence({"AT+CALA=9172,3000,75,"});
        for (int i = 0; i < 15; ++i)
            link.tick(); // sent, and never answered
        // The calibration and table entries keep the sent command as detail, with the password
        // replaced by ****.
        QCOMPARE(j.rows(),
                 (QStringList{"password_change|ok|user|||", "calibrate_full|refused|||900|AT+CMAX=****,900,",
                              "ct_add|failed|||3000;75|AT+CALA=****,3000,75,"}));
        // Every entry names the connected device by its MAC, in the form display_mac gives with
        // ":" and true.
        const QString mac = t_ble_base_data_rec::display_mac(QByteArray::fromHex("a1b2c3d4e5f6"), ":", true);
        for (const t_journal_entry& e : journal_entries(j.journal))
            QCOMPARE(e.device_id, mac);
    }

    void base_station_bind_replies() {
        InstalledJournal j;
        BaseStationSession station;
        new BaseStationJournalTap(&station);
        // A bind reply carrying its peer gives ok; the same reply reused as an unbind with status
        // 0x55 gives refused, with a detail naming that status, and keeps address 4.
        zm::t_base_bind_reply r;
        r.param_idx = zm::BASE_PARAM_BIND;
        r.has_value = true;
        r.mac = QByteArray::fromHex("665544332211");
        r.address = 4;
        emit station.bind_replied(r);
        r.param_idx = zm::BASE_PARAM_UNBIND;
        r.status = 0x55;
        emit station.bind_replied(r);
        r.has_value = false; // a reply without the peer: nothing to journal
        emit station.bind_replied(r);
        const QString mac = t_ble_base_data_rec::display_mac(r.mac, ":", true);
        QCOMPARE(j.rows(),
                 (QStringList{"bind|ok|" + mac + "||4|", "unbind|refused|" + mac + "||4|статус 0x55"}));
    }

    void flow_meter_writes_count_once_read_back() {
        InstalledJournal j;
        FlowMeterSession meter;
        new FlowMeterJournalTap(&meter);
        // The first settings block only sets the starting values: PPL 20000 shows as 200.00, so
        // 25050 becomes 250.50.
        zm::dfm::SettingsBlock b;
        b.netaddress = 1;
        b.ppl = 20000;
        b.fw_version = 0x0302;
        emit meter.settings_block(b);
        // A write alone makes no entry; the next settings block decides it, giving ok when the
        // value read equals the one written.
        emit meter.write_sent(zm::dfm::REG_PPL, 25050);
        emit meter.data_block({}); // other blocks decide nothing
        b.ppl = 25050;
        emit meter.settings_block(b);
        emit meter.settings_block(b); // read again: one entry, not two
        // 30000 is written but 25050 is read back, so the entry is refused with the kept value in
        // its detail.
        emit meter.write_sent(zm::dfm::REG_PPL, 30000);
        emit meter.settings_block(b); // the meter kept 250.50
        emit meter.write_sent(zm::dfm::REG_NETADDRESS, 9);
        b.netaddress = 9;
        emit meter.settings_block(b);
        QCOMPARE(j.rows(),
                 (QStringList{
                     "param_write|ok|Коэффициент расхода|200.00|250.50|",
                     "param_write|refused|Коэффициент расхода|250.50|300.00|прибор сохранил значение 250.50",
                     "net_move|ok|Сетевой адрес|1|9|"}));
        const QVector<t_journal_entry> got = journal_entries(j.journal);
        // The entry journal_entries lists first carries address 9 and, from fw_version 0x0302, the
        // info text 2.3.
        QCOMPARE(got[0].device_address, QString("9"));
        QCOMPARE(got[0].device_info, QString("2.3"));
    }

    void adapter_save_journals_what_changed() {
        InstalledJournal j;
        zm::journal_adapter_version("2.7 01.02.2026");
        AdapterConfigSession adapter;
        new AdapterJournalTap(&adapter);
        // Reads give the values a later write is compared with: CAN 250 written as 250 makes no
        // entry, while RS485 going from 9600 to 19200 makes one.
        emit adapter.value_read(AdapterConfigSession::PARAM_CAN_SPEED, 250);
        emit adapter.value_read(AdapterConfigSession::PARAM_RS485_SPEED, 9600);
        emit adapter.value_written(AdapterConfigSession::PARAM_CAN_SPEED, 250); // as it was
        emit adapter.value_written(AdapterConfigSession::PARAM_RS485_SPEED, 19200);
        // The save-mark write adds no row of its own among the expected ones.
        emit adapter.value_written(AdapterConfigSession::PARAM_SAVE_MARK,
                                   AdapterConfigSession::SAVE_MARK_VALUE);
        emit adapter.chain_stalled(2, false); // a read chain: nothing was being changed
        // A stalled chain that was changing settings becomes a failed settings_save, with 3 as its
        // subject.
        emit adapter.chain_stalled(3, true);
        QCOMPARE(j.rows(), (QStringList{"param_write|ok|RS485|9600|19200|", "settings_save|failed|3|||"}));
        for (const t_journal_entry& e : journal_entries(j.journal))
            QCOMPARE(e.device_info, QString("2.7 01.02.2026"));
    }

    void firmware_entry_names_the_file_by_hash() {
        InstalledJournal j;
        t_journal_entry unit;
        unit.device_kind = zm::journal_kind::LLS;
        unit.device_id = "1234";
        unit.device_info = "1.0";
        // A failed update of unit 1234: the subject is the file name without its folders, the old
        // value is the unit's device_info, and the detail starts with the SHA-256 of the given
        // bytes, followed by the reason.
        zm::journal_firmware(unit, "/home/tech/fw/lls_2_1.bin", QByteArray("abc"), false, "нет ответа");
        // SHA-256 of "abc", computed elsewhere.
        QCOMPARE(j.rows(),
                 QStringList{"fw_update|failed|lls_2_1.bin|1.0||SHA-256 "
                             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad; нет ответа"});
    }
};

ZM_TEST(JournalTapsTest)
#include "test_journal_taps.moc"
