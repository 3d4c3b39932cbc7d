// The link state machine and the reply decoders against the simulated adapter's BLE side: frames go out
// through a device form (magic and CRC checked by the fixture), link and data records come back through
// the main window and the holder as they would from the adapter.
#include "ble/blecommands.h"
#include "ble/blereply.h"
#include "ble/t_ble_sm.h"
#include "common/clock.h"
#include "devices/zmbasedevice.h"
#include "simlib/sim_ble.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QTest>
#include <memory>

using namespace zmtest;
using namespace zmsim;

namespace {
// A form that does what the BLE devices form does with the link: records go to the state machine,
// its frames go to the adapter.
class LinkForm : public ZMBaseDevice {
  public:
    // One state machine per form. Every record the form receives goes to it, and every frame it
    // emits goes out through the form.
    t_ble_sm sm;
    // A kind-1 record's whole body buffer is copied, not just its used bytes, so byte offsets in
    // the tests index that fixed buffer.
    QList<QByteArray> reports; // kind-1 records
    // Every outcome, in order, including connect and link-loss results.
    QList<int> results;
    // The payload is copied into a QByteArray here, so a stored reply does not depend on the
    // buffer d points to after the signal.
    QList<QByteArray> replies; // data of sm_res_ok

    LinkForm() {
        // Frames leave through ZMBaseDevice::send_ble_frame, the same path the fixture checks for
        // magic and CRC.
        connect(&sm, &t_ble_sm::send_ble_request, this,
                [this](uint8_t* d, uint8_t len) { send_ble_frame(d, len); });
        connect(&sm, &t_ble_sm::on_complete, this, [this](t_sm_res res, uint8_t* d, uint8_t len) {
            results << int(res);
            if (res == sm_res_ok)
                replies << QByteArray(reinterpret_cast<const char*>(d), len);
        });
    }
    // Every record reaches the state machine; kind 1 is only recorded in addition.
    void on_ble_data_received(zm::t_ble_cfg_data_struct* rec) override {
        if (rec->kind == 1)
            reports << QByteArray(reinterpret_cast<const char*>(rec->body), sizeof(rec->body));
        sm.on_ble_packet(rec);
    }
};

struct Rig {
    WindowRig rig;
    SimBle ble{rig.sim};
    // The responders are shared with the SimBleDevice entries below, so the tests can read the
    // simulated sensor's and base station's state after commands change it.
    std::shared_ptr<SimBleFuelSensor> fuel = std::make_shared<SimBleFuelSensor>();
    std::shared_ptr<SimBaseStation> base = std::make_shared<SimBaseStation>();
    LinkForm* form = new LinkForm;

    Rig() {
        // The same SimBleDevice is reused for both entries. The second overwrites mac, name,
        // address_type and responder, but keeps the first one's adv bytes.
        SimBleDevice d;
        d.mac = QByteArray::fromHex("010203040506");
        // These advertising bytes reappear at offset 30 of the kind-1 body in
        // advertising_records_reach_the_form.
        d.adv = QByteArray::fromHex("e803") + QByteArray::fromHex("1027");
        d.responder = fuel;
        ble.devices << d;
        d.mac = QByteArray::fromHex("0a0b0c0d0e0f");
        d.name = "ZMD_BASE";
        d.address_type = 0;
        d.responder = base;
        ble.devices << d;
        // One bound peer at address 7 with level 1000. base_station_peer_list_over_ble reads it
        // back and then unbinds it.
        SimPeer p;
        p.mac = QByteArray::fromHex("112233445566");
        p.bound = true;
        p.address = 7;
        p.lvl = 1000;
        base->peers << p;

        // Order matters: the link comes up, the main window is told the connect succeeded, and
        // only then is the form opened under "BLE".
        rig.connect_link();
        rig.win->OnConnectResult(true);
        rig.win->open_device(form, "BLE");
    }
    void pump() { rig.pump(); }
    // Pumping after each tick lets any frame sent on that tick be answered before the next tick
    // runs.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            form->sm.on_tick();
            pump();
        }
    }
    // Sends a command as the devices form does (delayed) and lets the adapter and device answer.
    void command(const QString& cmd) {
        // A delayed command goes out on the fourth tick (see test_blesm), so four ticks send it
        // and deliver the adapter's answer in the same call.
        form->sm.send_delayed(cmd);
        tick(4);
    }
};
} // namespace

class BLESimTest : public QObject {
    Q_OBJECT
  private slots:
    void advertising_records_reach_the_form() {
        Rig r;
        // Device 0 is the fuel sensor. Its advertisement must arrive as exactly one kind-1 record.
        r.ble.advertise(0);
        r.pump();
        QCOMPARE(r.form->reports.size(), 1);
        const QByteArray body = r.form->reports[0];
        // The MAC appears in its given byte order, followed by one more byte.
        QCOMPARE(body.left(7).toHex(), QByteArray("010203040506ce"));
        QCOMPARE(body.mid(7, 9), QByteArray("ZMD_FUEL\0", 9));
        QCOMPARE(body.mid(30, 4).toHex(), QByteArray("e8031027"));
        // body[59] is a char. Comparing as int checks the raw byte value 1.
        QCOMPARE(int(body[59]), 1);
    }

    void connect_command_and_answers() {
        Rig r;
        // The second argument becomes the last byte of the connect frame; 1 here, as at the end of
        // the payload checked in an_unanswered_connect_times_out.
        r.form->sm.do_connect(r.ble.devices[0].mac, 1);
        r.pump();
        QCOMPARE(r.form->results, QList<int>{sm_res_connected});
        // ble.connected holds the index of the connected device, 0 for the fuel sensor.
        QCOMPARE(r.ble.connected, 0);

        for (const QString& c : zm::ble_connect_sequence(zm::BLE_DEV_FUEL, "9172"))
            r.command(c);
        // The simulated adapter saw exactly the sequence's commands, in order.
        QCOMPARE(r.ble.commands, QStringList(zm::ble_connect_sequence(zm::BLE_DEV_FUEL, "9172").toList()));
        // Seven results are the connect's sm_res_connected plus six sm_res_ok, so the sequence has
        // six commands, each answered. replies holds only ok data, so replies[1] answers the
        // second command.
        QCOMPARE(r.form->results.size(), 7);
        QCOMPARE(r.form->results.count(sm_res_ok), 6);
        const QByteArray prms = r.form->replies[1];
        QCOMPARE(zm::ble_reply_form(reinterpret_cast<const uint8_t*>(prms.constData()), prms.size()),
                 zm::BleReplyForm::Text);
        const auto parsed = zm::parse_ble_text_reply(
            zm::ble_reply_text(reinterpret_cast<const uint8_t*>(prms.constData()), prms.size()),
            zm::BLE_DEV_FUEL);
        QVERIFY(parsed.parsed);
        QCOMPARE(*parsed.fields.le_dut_len, QString("700"));

        // A setting with a wrong password fails the reply; the right one changes the sensor.
        zm::t_ble_settings_input in;
        in.dut_len = "800";
        in.freq_min = "1";
        in.freq_max = "2";
        in.level_min = "3";
        in.level_max = "4";
        QString cmd;
        // The builder does not check the password. "0000" is rejected by the simulated sensor, and
        // its reply carries an error word.
        QVERIFY(zm::ble_cmd_prms_write("0000", in, &cmd));
        r.command(cmd);
        const QByteArray bad = r.form->replies.last();
        // Device type 0 is enough, because a failed reply is detected whatever the key.
        QVERIFY(!zm::parse_ble_text_reply(
                     zm::ble_reply_text(reinterpret_cast<const uint8_t*>(bad.constData()), bad.size()), 0)
                     .succeeded);
        QVERIFY(zm::ble_cmd_prms_write("9172", in, &cmd));
        r.command(cmd);
        QCOMPARE(r.fuel->dut_len, 800);
        // Every frame the form sent passed the fixture's magic and CRC check.
        QCOMPARE(r.ble.bad_ble_frames, 0);

        // The link drops while a command waits.
        r.ble.answer_commands = false;
        r.command("AT+CDAT=?");
        r.ble.drop_link();
        r.pump();
        QCOMPARE(r.form->results.last(), int(sm_res_link_lost));
        QVERIFY(r.form->sm.is_link_down());
    }

    void base_station_peer_list_over_ble() {
        Rig r;
        // The base station entry was given address type 0, so it is connected with 0.
        r.form->sm.do_connect(r.ble.devices[1].mac, 0);
        r.pump();
        // The first peer-list request for part index 0 gets exactly one reply block.
        r.command(zm::ble_cmd_lbnd_initial("9172", 0));
        QCOMPARE(r.form->replies.size(), 1);
        const QByteArray block = r.form->replies[0];
        zm::t_ble_peer_part part;
        QString error;
        QVERIFY(zm::decode_ble_peer_part(reinterpret_cast<const uint8_t*>(block.constData()), block.size(),
                                         &part, &error));
        // The block holds the one configured peer and a free slot.
        QCOMPARE(part.entries.size(), 2);
        QCOMPARE(part.entries[0].rec.mac_text, QString("66:55:44:33:22:11"));
        QCOMPARE(int(part.entries[0].rec.bound_address), 7);
        QCOMPARE(int(part.entries[0].rec.lvl), 1000);
        QVERIFY(part.entries[1].empty);

        zm::t_ble_sequence seq;
        // The unbind sequence is built for the peer's MAC as stored, not as the reversed text
        // shown in mac_text.
        QVERIFY(zm::ble_unbind_sequence("9172", QByteArray::fromHex("112233445566"), 0, &seq, &error));
        for (const QString& c : seq)
            r.command(c);
        QVERIFY(!r.base->peers[0].bound);
    }

    void an_unanswered_connect_times_out() {
        Rig r;
        r.ble.answer_connect = false;
        r.form->sm.do_connect(r.ble.devices[0].mac, 1);
        // Forty ticks still wait and the 41st times out, the same count as in test_blesm.
        r.tick(40);
        QVERIFY(r.form->results.isEmpty());
        r.tick();
        QCOMPARE(r.form->results, QList<int>{sm_res_timeout});
        // Only the connect frame went out: a timed-out connect is not retried.
        QCOMPARE(r.ble.ble_payloads.size(), 1);
        QCOMPARE(r.ble.ble_payloads[0].left(8).toHex(), QByteArray("8101020304050601"));
    }
};
ZM_TEST(BLESimTest)
#include "test_blesim.moc"
