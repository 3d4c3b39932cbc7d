#include "common/clock.h"
#include "link/adapterpacket.h"
#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace zmtest;
using namespace zmsim;
using Pass = tcBaseExchanger::Pass;

namespace {
// Records the engine's signals in the order they were emitted.
struct EventLog {
    QStringList events;
    void attach(tcBaseExchanger& ex) {
        QObject::connect(&ex, &tcBaseExchanger::Receive, [this](QString s) { events << "Recieve " + s; });
        QObject::connect(&ex, &tcBaseExchanger::ReceiveTableRows,
                         [this](QStringList rows) { events << "Rows " + rows.join('|'); });
        QObject::connect(&ex, &tcBaseExchanger::CommandReady, [this] { events << "Ready"; });
        QObject::connect(&ex, &tcBaseExchanger::Error, [this](QString s) { events << "Error " + s; });
    }
};
} // namespace

class ExchangerTest : public QObject {
    Q_OBJECT
    SimControl* sim = nullptr;
    tcHIDExchanger* ex = nullptr;
    EventLog* log = nullptr;

    void pass(int n = 1) {
        for (int i = 0; i < n; ++i)
            ex->loop_pass();
    }
    int texts_sent() { return sim->written_texts().size(); }

  private slots:
    void init() {
        zm::testing::use_manual_clock();
        sim = new SimControl;
        ex = new tcHIDExchanger(sim->port());
        log = new EventLog;
        log->attach(*ex);
        QSignalSpy connected(ex, &tcBaseExchanger::ConnectResult);
        ex->Connect();
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected[0][0].toBool(), true);
    }
    void cleanup() {
        delete ex;
        delete log;
        delete sim;
        zm::testing::use_real_clock();
    }

    void reply_completes_with_rows_in_order() {
        ex->SendCommand("AT+TVER=?", 1000);
        QCOMPARE(sim->written_texts(), QList<QByteArray>{"AT+TVER=?"});
        sim->push_text(6, "001+RESP:row one");
        sim->push_text(6, "+RESP:TXXX,other command");
        sim->push_text(6, "002+RESP:row two");
        sim->push_text(6, "+RESP:TVER,1.2");
        pass(4);
        QCOMPARE(log->events,
                 (QStringList{"Recieve +RESP:TVER,1.2", "Rows 001+RESP:row one|002+RESP:row two", "Ready"}));
        // The command is finished: nothing more is retried.
        zm::testing::advance_clock(5000);
        pass(3);
        QCOMPARE(texts_sent(), 1);
    }

    void foreign_reply_code_times_out_after_three_attempts() {
        ex->SendCommand("AT+TVER=?", 100);
        sim->push_text(6, "+RESP:TXYZ,1");
        pass();
        for (int attempt = 0; attempt < 3; ++attempt) {
            zm::testing::advance_clock(501);
            pass(2); // time-out, then the resend
        }
        QCOMPARE(log->events, (QStringList{"Error AT+TVER=? CMD responce timeout. Retry.",
                                           "Error AT+TVER=? CMD responce timeout. Retry.",
                                           "Error AT+TVER=? CMD responce timeout.", "Ready"}));
        QCOMPARE(texts_sent(), 3);
    }

    void attempt_length_data() {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("attemptMs");
        QTest::newRow("100 still waits 500") << 100 << 500;
        QTest::newRow("500") << 500 << 500;
        QTest::newRow("2000") << 2000 << 2000;
    }
    void attempt_length() {
        QFETCH(int, timeout);
        QFETCH(int, attemptMs);
        ex->SendCommand("AT+TEST=1", timeout);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            zm::testing::advance_clock(attemptMs - 1);
            pass(2);
            QCOMPARE(texts_sent(), attempt);
            QCOMPARE(log->events.filter("Error").size(), attempt - 1);
            zm::testing::advance_clock(1);
            pass(2);
            QCOMPARE(log->events.filter("Error").size(), attempt);
        }
        QCOMPARE(texts_sent(), 3);
        QCOMPARE(log->events.mid(2), (QStringList{"Error AT+TEST=1 CMD responce timeout.", "Ready"}));
    }

    void rearming_same_command_keeps_deadline_and_rows() {
        ex->SendCommand("AT+TVER=?", 2000);
        sim->push_text(6, "001+RESP:first");
        pass();
        zm::testing::advance_clock(1500);
        ex->SendCommand("AT+TVER=?", 2000);
        QCOMPARE(texts_sent(), 2);
        zm::testing::advance_clock(501); // 2001 ms after the first arming
        pass();
        QCOMPARE(log->events, QStringList{"Error AT+TVER=? CMD responce timeout. Retry."});
        pass(); // resend
        sim->push_text(6, "+RESP:TVER,ok");
        pass();
        QVERIFY(log->events.contains("Rows 001+RESP:first"));
    }

    void other_command_resets_state() {
        ex->SendCommand("AT+TVER=?", 500);
        sim->push_text(6, "001+RESP:stale");
        pass();
        ex->SendCommand("AT+SNUM=?", 500);
        sim->push_text(6, "+RESP:SNUM,7");
        pass();
        QCOMPARE(log->events, (QStringList{"Recieve +RESP:SNUM,7", "Rows ", "Ready"}));
    }

    void binary_and_debug_reports_while_waiting() {
        LogCapture cap;
        QSignalSpy data(ex, &tcBaseExchanger::SensorData);
        ex->SendCommand("AT+TVER=?", 1000);
        sim->push_packet(packet_bytes({6, 0, 0, 0, 2, 0xAB, 0xCD}));
        QCOMPARE(ex->loop_pass(), Pass::Busy); // a delivered report goes straight back to reading
        QCOMPARE(data.count(), 1);
        const QByteArray got = data[0][0].toByteArray();
        QCOMPARE(got.size(), 63);
        QCOMPARE(got.left(7), QByteArray::fromHex("0600000002abcd"));
        sim->push_text(5, "boot ok");
        sim->push_text(7, "ignored");
        pass(2);
        QVERIFY(cap.contains("HID_DEBUG: boot ok"));
        QCOMPARE(data.count(), 1);
        QCOMPARE(ex->loop_pass(), Pass::Idle); // nothing read: the loop may sleep
        sim->push_text(6, "+RESP:TVER,1");
        pass();
        QVERIFY(log->events.contains("Ready"));
    }

    // Packets that stream in unasked go on in batches, in order, none lost: the first after a quiet
    // spell at once, the rest held until a read finds nothing more after HOLD_MS (a stream that never
    // pauses: after twice HOLD_MS or HELD_MAX packets), until a text reply comes, or until the tool sends
    // something (a reply is awaited then, and goes on at once).
    void streamed_packets_go_on_in_batches() {
        zm::testing::advance_clock(1000);
        QStringList got; // packets by their first byte, and the text replies, in the order handed on
        connect(ex, &tcBaseExchanger::SensorData, this, [&](QByteArray p) { got << QString::number(p[0]); });
        connect(ex, &tcBaseExchanger::Receive, this, [&](QString s) { got << s; });
        auto read_packet = [&](int id) {
            sim->push_packet(packet_bytes({id, 0, 0, 0, 1, 0}));
            QCOMPARE(ex->loop_pass(), Pass::Busy);
        };
        const int hold = tcHIDExchanger::HOLD_MS;
        read_packet(1);
        QCOMPARE(got, QStringList{"1"}); // the link was quiet
        read_packet(2);
        read_packet(3);
        QCOMPARE(got, QStringList{"1"}); // streaming: held
        zm::testing::advance_clock(hold);
        read_packet(4); // HOLD_MS passed, but the reads still find packets
        QCOMPARE(got.size(), 1);
        zm::testing::advance_clock(hold);
        read_packet(5); // a stream that never pauses goes on after twice HOLD_MS
        QCOMPARE(got, (QStringList{"1", "2", "3", "4", "5"}));
        read_packet(6);
        QCOMPARE(got.size(), 5);
        QCOMPARE(ex->loop_pass(), Pass::Idle); // nothing more to read: what is held goes on
        QCOMPARE(got.last(), QString("6"));

        // A burst goes on when HELD_MAX packets are held, however short the time.
        zm::testing::advance_clock(hold);
        for (int i = 0; i <= tcHIDExchanger::HELD_MAX; ++i)
            read_packet(100);
        QCOMPARE(got.size(), 6 + 1 + tcHIDExchanger::HELD_MAX);

        // A text reply does not overtake the packets before it.
        got.clear();
        ex->SendCommand("AT+TVER=?", 1000);
        zm::testing::advance_clock(tcHIDExchanger::REPLY_WINDOW_MS + 1);
        read_packet(7);
        read_packet(8);
        sim->push_text(6, "+RESP:TVER,1");
        pass();
        QCOMPARE(got, (QStringList{"7", "8", "+RESP:TVER,1"}));

        // Right after the tool sent something, packets go on at once however fast they come.
        uint8_t req[zm::PACKET_SIZE] = {};
        QVERIFY(ex->SendRaw(zm::PKT_RS485_TX, req, 1) > 0);
        read_packet(9);
        read_packet(10);
        QCOMPARE(got.mid(3), (QStringList{"9", "10"}));

        // What was held when the link closed goes on at once, not after a reconnect.
        zm::testing::advance_clock(tcHIDExchanger::REPLY_WINDOW_MS + 1);
        read_packet(11);
        read_packet(12);
        QCOMPARE(got.last(), QString("11"));
        ex->Disconnect();
        ex->loop_pass();
        QCOMPARE(got.last(), QString("12"));
    }

    void close_sequence() {
        QStringList messages;
        connect(ex, &tcBaseExchanger::Message, [&](QString m) { messages << m; });
        QSignalSpy closed(ex, &tcBaseExchanger::DisconnectResult);
        ex->Disconnect();
        QCOMPARE(messages, (QStringList{"Prepare close connection.", "Connection closed."}));
        QCOMPARE(sim->written_texts(), QList<QByteArray>{"LI+WPDX=5919,"});
        QCOMPARE(closed.count(), 1);
        QVERIFY(!sim->s->open);
        QCOMPARE(ex->loop_pass(), Pass::Exit);
    }

    void failed_text_write_closes_once() {
        QSignalSpy closed(ex, &tcBaseExchanger::DisconnectResult);
        sim->set([](SimAdapterState& s) { s.fail_writes = true; });
        ex->SendCommand("AT+TVER=?", 500);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(sim->s->close_calls, 1);
        QVERIFY(!ex->isLinkOpen());
    }

    void read_error_closes_link() {
        QSignalSpy closed(ex, &tcBaseExchanger::DisconnectResult);
        sim->set([](SimAdapterState& s) { s.unplugged = true; });
        pass();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!ex->isLinkOpen());
        QCOMPARE(ex->loop_pass(), Pass::Exit);
    }

    void read_waits_for_deadline_but_at_least_500() {
        ex->SendCommand("AT+TVER=?", 2000);
        pass();
        ex->SendCommand("AT+SNUM=?", 100);
        pass();
        ex->Disconnect();
        const auto t = sim->s->read_timeouts;
        QCOMPARE(t.size(), size_t(2));
        QCOMPARE(t[0], 2000);
        QCOMPARE(t[1], 500);
    }

    void worker_leaves_after_21_idle_seconds() {
        ex->Disconnect();
        tcHIDExchanger idle(std::make_unique<SimulatedAdapter>(sim->s));
        for (int i = 1; i <= 21; ++i) // 21 one-second sleeps
            QCOMPARE(idle.loop_pass(), Pass::LinkClosed);
        QCOMPARE(idle.loop_pass(), Pass::Exit);
    }

    // The handle must never be closed while the worker is inside a read on it.
    void close_from_gui_waits_for_worker_read() {
        zm::testing::use_real_clock();
        QSignalSpy closed(ex, &tcBaseExchanger::DisconnectResult);
        sim->set([](SimAdapterState& s) { s.hold_reads = true; });
        ex->start();
        QTRY_COMPARE(sim->s->reads_in_progress, 1);
        sim->set([](SimAdapterState& s) { s.fail_writes = true; });
        ex->SendCommand("AT+TVER=?", 100); // the write fails on this thread and starts the close
        QVERIFY(sim->s->open);
        QCOMPARE(closed.count(), 0);
        sim->release_reads();
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(ex->wait(2000));
        QCOMPARE(sim->s->close_calls, 1);
        QVERIFY(!sim->s->closed_during_read);
    }

    void stop_is_cooperative_and_quick() {
        zm::testing::use_real_clock();
        ex->Disconnect(); // link closed: the worker sleeps in one-second steps
        ex->start();
        QTRY_VERIFY(ex->isRunning());
        QElapsedTimer t;
        t.start();
        QVERIFY(ex->stop_worker(2000)); // no forced stop needed
        QVERIFY(t.elapsed() < 900);
    }
};
ZM_TEST(ExchangerTest)
#include "test_exchanger.moc"
