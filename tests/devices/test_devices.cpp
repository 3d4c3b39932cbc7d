/*
 * Tests for the device-form base, its holder dialog and attached conversations: how sends become
 * 64-byte HID reports, how incoming packets are dispatched by their first byte, how an attached
 * conversation takes every packet in place of the form, and how bus lengths are clamped. Further
 * cases cover a reply handler that takes the next packet mid-call, idle ticks that drop partial
 * replies, the activity timers, and the holder's layout and ownership of its form. The recording
 * form and session log each call as a string, so a case can compare the exact sequence. Every case
 * runs on the manual clock set in init, so time moves only through advance_clock.
 */
#include "common/clock.h"
#include "common/settings.h"
#include "devices/zmbasedevice.h"
#include "devices/zmdeviceholder.h"
#include "devices/zmsession.h"
#include "flowmeter/zmmodbusbasedevice.h"
#include "link/tchidexchanger.h"
#include "lls/llsbussession.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace zmtest;
using namespace zmsim;

namespace {
// A form that records what the holder hands it; switched to LLS, it shows the LLS bus conversation.
class RecordingForm : public ZMBaseDevice {
  public:
    // One entry per handler call, in arrival order; cases compare the whole list, so an extra or
    // missing call fails.
    QStringList calls;
    QByteArray last_bytes;
    LLSBusSession lls;

    void on_can_data_received(zm::t_device_can_data* d) override { calls << QString("can %1").arg(d->count); }
    void on_config_param_value(zm::t_device_config_param_value* v) override {
        calls << QString("config %1=%2").arg(v->param_id).arg(v->value);
    }
    void on_ble_data_received(zm::t_ble_cfg_data_struct* b) override {
        calls << QString("ble %1").arg(b->kind);
    }

    // A parameter reply's first `held` bytes, received at the clock's current time.
    void set_partial_lls(int held) {
        // The session is attached first, so the bytes below go to the LLS conversation and not to
        // the form's own handlers.
        enable_lls();
        QByteArray start(held, '\0');
        start[0] = 0x3E;
        start[2] = char(0xF0);
        // The length is narrowed to uint8_t; the case that uses this passes 20, well within range.
        on_rs485_data_received(reinterpret_cast<uint8_t*>(start.data()), static_cast<uint8_t>(held));
    }
    void enable_lls() { attach_session(&lls); }
    int lls_held() const { return lls.lls_held(); }
};

// A conversation that records what reaches it and sends one bus request per tick.
class RecordingSession : public ZMSession {
  public:
    QStringList calls;
    void on_rs485_data(const uint8_t* d, int len) override {
        calls << QString("rs485 %1 %2").arg(len).arg(d[0]);
    }
    void on_rs232_data(const uint8_t*, int len) override { calls << QString("rs232 %1").arg(len); }
    void on_can_data(const zm::t_device_can_data& c) override { calls << QString("can %1").arg(c.count); }
    void on_config_value(const zm::t_device_config_param_value& v) override {
        calls << QString("config %1=%2").arg(v.param_id).arg(v.value);
    }
    void on_ble_data(const zm::t_ble_cfg_data_struct& b) override { calls << QString("ble %1").arg(b.kind); }
    void tick() override {
        const uint8_t req[4] = {0x31, 0x01, 0x06, 0x6C};
        // The logged number is send_rs485's result: "tick sent 1" while the link is up, "tick sent
        // 0" once the holder has closed.
        calls << QString("tick sent %1").arg(sender().send_rs485(req, 4));
    }
};

class BusForm : public RecordingForm {
  public:
    int tick_count = 0;

  protected:
    // Counting ticks shows that on_idle_inner still reaches on_idle_tick while it also expires
    // partial replies.
    void on_idle_tick() override { ++tick_count; }
};

class ModbusBusForm : public ZMModbusBaseDevice {
  public:
    int tick_count = 0;
    // Without a link the read is not sent, but its transaction opens all the same.
    void open_modbus() { send_modbus_read_request(255, 4, 1000, 16); }

  protected:
    void on_idle_tick() override { ++tick_count; }
};
} // namespace

class DevicesTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        zm::testing::use_manual_clock();
        // A holder closed by an earlier case saved its form's size; each case starts from the form's own.
        zm::open_settings("WindowSize")->remove("");
    }
    void cleanup() { zm::testing::use_real_clock(); }

    void send_without_link_logs_why() {
        LogCapture cap;
        RecordingForm form;
        uint8_t d[2] = {1, 2};
        // With neither link nor exchanger, the failed send logs both reasons.
        QVERIFY(!form.send_rs485(d, 2));
        QVERIFY(cap.contains("hid NOT connected"));
        QVERIFY(cap.contains("Exchanger NOT connected"));
        cap.clear();
        form.on_hid_connect();
        QVERIFY(!form.send_rs232(d, 2));
        QVERIFY(!cap.contains("hid NOT connected"));
        // After on_hid_connect only the missing exchanger is reported, exactly once.
        QCOMPARE(cap.count("Exchanger NOT connected"), 1);
        SimControl sim;
        tcHIDExchanger ex(sim.port());
        form.set_exchanger(&ex);
        form.on_hid_disconnect();
        cap.clear();
        QVERIFY(!form.send_rs232(d, 2));
        QVERIFY(cap.contains("hid NOT connected"));
        // With an exchanger set but the HID link down, only the link is reported.
        QVERIFY(!cap.contains("Exchanger NOT connected"));
    }

    void send_operations_build_reports() {
        LogCapture cap;
        SimControl sim;
        tcHIDExchanger ex(sim.port());
        ex.Connect();
        RecordingForm form;
        form.set_exchanger(&ex);
        form.on_hid_connect();
        const uint8_t lls[4] = {0x31, 0x01, 0x06, 0x6C};
        QVERIFY(form.send_rs485(lls, 4));
        QVERIFY(cap.contains("Send rs485 request. len: 4"));
        QVERIFY(form.send_rs232(lls, 2));
        uint8_t ble[3] = {0x01, 0x02, 0x03};
        QVERIFY(form.send_ble_frame(ble, 3));
        zm::t_can_frame f;
        f.id = 0x100;
        f.len = 1;
        QVERIFY(form.send_can_frames(&f, 4, 1));
        const auto w = sim.written();
        // Each of the four sends writes exactly one report.
        QCOMPARE(w.size(), size_t(4));
        for (const auto& r : w) {
            QCOMPARE(r.size(), size_t(64));
            QCOMPARE(int(r[0]), 9);
        }
        auto head = [&](int i, int n) { return QByteArray(reinterpret_cast<const char*>(w[i].data()), n); };
        // The rs485 report carries the length 4 and then the four request bytes; the rs232 send
        // passed 2, so only the first two request bytes follow in the next report.
        QCOMPARE(head(0, 10), QByteArray::fromHex("090101c800043101066c"));
        QCOMPARE(head(1, 8), QByteArray::fromHex("090201c800023101"));
        QCOMPARE(head(2, 9), QByteArray::fromHex("090fefbefe15010203"));
        QCOMPARE(head(3, 10), QByteArray::fromHex("09070104000100000100"));
        sim.set([](SimAdapterState& st) { st.fail_writes = true; });
        // Once the simulated transport refuses writes, send_rs485 returns false even though the
        // link is up.
        QVERIFY(!form.send_rs485(lls, 4)); // a write the transport refused is a failed send
    }

    void dispatch_by_type_data() {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("log");
        QTest::newRow("can") << packet_bytes({3, 2}) << "can 2"
                             << "";
        // Param 3 with value bytes 0x80 0x25 read little-endian gives 0x2580 = 9600.
        QTest::newRow("config") << packet_bytes({11, 3, 0x80, 0x25, 0, 0}) << "config 3=9600"
                                << "";
        QTest::newRow("ble") << packet_bytes({14, 3}) << "ble 3"
                             << "";
        // Types without a handler reach no form method and are only logged.
        QTest::newRow("type 4") << packet_bytes({4}) << ""
                                << "Got unsupported packet_type: 4";
        QTest::newRow("type 13 here") << packet_bytes({13}) << ""
                                      << "Got unsupported packet_type: 13";
        QTest::newRow("type 200") << packet_bytes({200}) << ""
                                  << "Got unsupported packet_type: 200";
    }
    void dispatch_by_type() {
        QFETCH(QByteArray, packet);
        QFETCH(QString, call);
        QFETCH(QString, log);
        LogCapture cap;
        ZMDeviceHolder holder;
        auto* form = new RecordingForm;
        holder.set_device(form);
        holder.dispatch_packet(reinterpret_cast<uint8_t*>(packet.data()));
        // An empty call string means no handler may be called at all.
        QCOMPARE(form->calls, call.isEmpty() ? QStringList() : QStringList{call});
        if (!log.isEmpty())
            QVERIFY(cap.contains(log));
    }

    // A form that shows a conversation: the holder hands every packet to the conversation, never to the
    // form, the form's tick drives it, and it sends through the form's link, so a closed form's
    // conversation sends nothing.
    void packets_reach_the_session() {
        SimControl sim;
        tcHIDExchanger ex(sim.port());
        ex.Connect();
        ZMDeviceHolder holder;
        auto* form = new RecordingForm;
        RecordingSession session;
        form->attach_session(&session);
        form->set_exchanger(&ex);
        form->on_hid_connect();
        holder.set_device(form);
        // Types 6 and 5 carry a length at offset 4 and data from offset 5; they arrive as "rs485 2
        // 62" (0x3E is 62) and "rs232 1".
        for (QByteArray p :
             {packet_bytes({3, 2}), packet_bytes({11, 3, 0x80, 0x25, 0, 0}), packet_bytes({14, 3}),
              packet_bytes({6, 0, 0, 0, 2, 0x3E, 0x01}), packet_bytes({5, 0, 0, 0, 1, 0x55})})
            holder.dispatch_packet(reinterpret_cast<uint8_t*>(p.data()));
        uint8_t serial[2] = {0x3E, 0x07};
        // Bytes from the serial adapter reach the session too, logged the same way as the HID
        // packet.
        form->on_rs485_data_received(serial, 2); // the serial adapter's path
        form->on_idle_inner();
        holder.reject();
        // sim.written holding one report confirms that only the first tick's request left the
        // program.
        form->on_idle_inner(); // a closed form has no tick; called by hand, its session's send is refused
        QCOMPARE(session.calls, (QStringList{"can 2", "config 3=9600", "ble 3", "rs485 2 62", "rs232 1",
                                             "rs485 2 62", "tick sent 1", "tick sent 0"}));
        QVERIFY(form->calls.isEmpty());
        QCOMPARE(sim.written().size(), size_t(1));
    }

    void dispatch_without_form_is_silent() {
        LogCapture cap;
        ZMDeviceHolder holder;
        QByteArray p = packet_bytes({99});
        holder.dispatch_packet(reinterpret_cast<uint8_t*>(p.data()));
        // Without a form even an unsupported type logs nothing, unlike the dispatch_by_type rows.
        QVERIFY(cap.lines().isEmpty());
    }

    // A length byte above 58 must never let a reader run past the 63-byte packet.
    void bus_length_is_clamped_before_delivery() {
        LogCapture cap;
        ZMDeviceHolder holder;
        auto* form = new RecordingForm;
        form->enable_lls();
        holder.set_device(form);
        // The length byte says 255; 63 bytes minus the 5 header bytes leaves 58, the most that may
        // be delivered.
        QByteArray p = packet_bytes({6, 0, 0, 0, 255, 0x3E, 0x01, 0xF0});
        holder.dispatch_packet(reinterpret_cast<uint8_t*>(p.data()));
        QVERIFY(cap.contains("clamped to 58"));
        QVERIFY(form->lls_held() <= 58);
    }

    // A reply handler that runs an event loop (a message box) lets the next packet in on the same thread.
    void reply_handler_may_receive_the_next_packet() {
        struct ReentrantForm : public ZMBaseDevice {
            QList<int> addresses;
            QByteArray next;
            LLSBusSession lls;
            ReentrantForm() {
                attach_session(&lls);
                connect(&lls, &LLSBusSession::reply_received, this, &ReentrantForm::on_reply);
            }
            void on_reply(const t_lls_data_read_reply& r) {
                addresses << r.address();
                // next is cleared before the nested call, so the second reply does not feed itself
                // again.
                if (!next.isEmpty()) {
                    QByteArray n = next;
                    next.clear();
                    on_rs485_data_received(reinterpret_cast<uint8_t*>(n.data()),
                                           static_cast<uint8_t>(n.size()));
                }
            }
        } form;
        QByteArray first = QByteArray::fromHex("3e05061910023412f1");
        form.next = QByteArray::fromHex("3e05061910023412f1");
        // The second frame is the first with byte 1 changed to 6 (the expected addresses are 5
        // then 6), so its checksum in byte 8 is recomputed over the first eight bytes.
        form.next[1] = 6;
        form.next[8] =
            static_cast<char>(zm::crc8_dallas(reinterpret_cast<const uint8_t*>(form.next.constData()), 8));
        form.on_rs485_data_received(reinterpret_cast<uint8_t*>(first.data()), 9);
        // Both replies come out in order even though the second arrived while the first handler
        // was still running.
        QCOMPARE(form.addresses, (QList<int>{5, 6}));
    }

    void idle_tick_expires_partial_replies() {
        BusForm form;
        ModbusBusForm modbus;
        form.set_partial_lls(20);
        modbus.open_modbus();
        QVERIFY(modbus.modbus_transaction_open());
        zm::testing::advance_clock(500);
        form.on_idle_inner();
        modbus.on_idle_inner();
        // At exactly 500 ms the partial LLS reply and the Modbus transaction both survive.
        QCOMPARE(form.lls_held(), 20);
        QVERIFY(modbus.modbus_transaction_open());
        QCOMPARE(modbus.modbus_request_register(), uint16_t(1000));
        zm::testing::advance_clock(1);
        form.on_idle_inner();
        modbus.on_idle_inner();
        // One more millisecond drops both, so expiry needs more than 500 ms to have passed.
        QCOMPARE(form.lls_held(), 0);
        QVERIFY(!modbus.modbus_transaction_open());
        // Each of the two idle passes called on_idle_tick, expiry or not.
        QCOMPARE(form.tick_count, 2);
        QCOMPARE(modbus.tick_count, 2);
    }

    void activity_elapsed_restarts_its_period() {
        RecordingForm form;
        form.touch_activity();
        zm::testing::advance_clock(10000);
        // Exactly 10000 ms is not yet elapsed; the next millisecond is.
        QVERIFY(!form.activity_period_elapsed());
        zm::testing::advance_clock(1);
        QVERIFY(form.activity_period_elapsed());
        // The check that reported elapsed restarted the period, so right after it nothing has
        // elapsed.
        QVERIFY(!form.activity_elapsed(1));
        zm::testing::advance_clock(1001);
        QVERIFY(form.activity_elapsed(1));
    }

    void holder_layout_centring_and_ownership() {
        QWidget parent;
        parent.setGeometry(100, 100, 500, 400);
        auto* holder = new ZMDeviceHolder(&parent);
        QCOMPARE(holder->objectName(), QString("ZMDeviceHolder"));
        // Before any form the holder has its default size.
        QCOMPARE(holder->size(), QSize(1070, 520));
        QVERIFY(holder->findChild<QLayout*>("zm_device_layout"));
        QPointer<RecordingForm> form = new RecordingForm;
        form->resize(400, 300);
        holder->set_device(form);
        QCOMPARE(holder->size(), QSize(400, 300));
        const QRect pg = parent.geometry();
        // With the parent at 100,100 and 500×400, QRect's right is 599, so x = (100+599)/2 − 200 =
        // 149; y = (100+499)/2 − 150 = 149.
        QCOMPARE(holder->x(), (pg.left() + pg.right()) / 2 - 200);
        QCOMPARE(holder->y(), (pg.top() + pg.bottom()) / 2 - 150);
        holder->on_hid_connect();
        QVERIFY(form->link_up());
        // Centred over a window in the screen's corner, a large form still starts on the screen.
        ZMDeviceHolder corner(&parent);
        parent.setGeometry(0, 0, 300, 200);
        auto* big = new RecordingForm;
        big->resize(600, 400);
        // Centred on a 300×200 parent at the origin, the 600-wide form would start at x = 149 −
        // 300 = −151; the asserts require it to be kept at 0 or more.
        corner.set_device(big);
        QVERIFY(corner.x() >= 0);
        QVERIFY(corner.y() >= 0);
        holder->show();
        QSignalSpy finished(holder, &QDialog::finished);
        holder->on_hid_disconnect();
        QVERIFY(!form->link_up());
        // Losing the HID link takes the form's link down and closes the holder, which emits
        // finished once and hides.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!holder->isVisible());
        delete holder;
        // The holder owns its form, so deleting the holder deletes the form and the QPointer
        // becomes null.
        QVERIFY(form.isNull());
    }
};
ZM_TEST(DevicesTest)
#include "test_devices.moc"
