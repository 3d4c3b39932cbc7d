#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace zmtest;
using namespace zmsim;

// The adapter firmware loader borrows the exchanger's open port: one handle, no reader beside it, no
// close under it, and the link usable again afterwards.
class PortLoanTest : public QObject {
    Q_OBJECT
    SimControl* sim = nullptr;
    tcHIDExchanger* ex = nullptr;

    static Report report8() {
        Report r(64, 0);
        r[0] = 8;
        return r;
    }

  private slots:
    void init() {
        sim = new SimControl;
        sim->set([](SimAdapterState& s) { s.blocking_reads = true; });
        ex = new tcHIDExchanger(sim->port());
        ex->Connect();
        QVERIFY(ex->isLinkOpen());
    }
    void cleanup() {
        sim->set([](SimAdapterState& s) { s.blocking_reads = false; });
        delete ex;
        delete sim;
    }

    void running_worker_is_stopped_and_the_link_comes_back() {
        QSignalSpy data(ex, &tcBaseExchanger::SensorData);
        ex->start();
        QTRY_COMPARE(sim->s->reads_in_progress, 1);

        bool called = false, worker_running = true, lent_flag = false;
        int reads_meanwhile = -1, raw_result = 0, own_write = 0;
        const bool lent = ex->lendPort([&](zm::HidPort* port) {
            called = true;
            worker_running = ex->isRunning();
            lent_flag = ex->isPortLent();
            const size_t reads_before = sim->s->read_timeouts.size();
            uint8_t packet[63] = {11, 0};
            raw_result = ex->SendRaw(9, packet, 63); // a form's tick during the update
            const Report r = report8();
            own_write = port->write(r.data(), r.size());
            // A reply queued now is the borrower's: no worker may take it.
            Report reply(64, 0);
            reply[0] = 7;
            sim->push(reply);
            QTest::qWait(30);
            reads_meanwhile = int(sim->s->read_timeouts.size() - reads_before);
            uint8_t buf[64];
            QCOMPARE(port->read(buf, sizeof buf, 50), 64);
            QCOMPARE(buf[0], uint8_t(7));
        });
        QVERIFY(lent);
        QVERIFY(called);
        QVERIFY(!worker_running);
        QVERIFY(lent_flag);
        QVERIFY(!ex->isPortLent());
        QCOMPARE(reads_meanwhile, 0);
        QCOMPARE(raw_result, -1);
        QCOMPARE(own_write, 64);
        const auto written = sim->written();
        QCOMPARE(int(written.size()), 1);
        QCOMPARE(written[0][0], uint8_t(8));
        QCOMPARE(sim->s->open_calls, 1); // the same handle, never a second one
        QCOMPARE(sim->s->close_calls, 0);
        QVERIFY(sim->s->open);

        // The link comes back: the worker reads packets again.
        ex->start();
        sim->push_packet(packet_bytes({6, 0, 0, 0, 1, 0x55}));
        QTRY_COMPARE(data.count(), 1);
        QVERIFY(!sim->s->closed_during_read);
    }

    // A close or an open asked for while the port is lent must not touch the borrowed handle.
    void close_and_open_wait_for_the_loan() {
        QSignalSpy closed(ex, &tcBaseExchanger::DisconnectResult);
        QSignalSpy opened(ex, &tcBaseExchanger::ConnectResult);
        bool open_inside = false;
        int closed_inside = -1, open_calls_inside = -1;
        QVERIFY(ex->lendPort([&](zm::HidPort* port) {
            ex->Disconnect();
            ex->Connect();
            open_inside = port->is_open();
            closed_inside = closed.count();
            open_calls_inside = sim->s->open_calls;
        }));
        QVERIFY(open_inside);
        QCOMPARE(closed_inside, 0);
        QCOMPARE(open_calls_inside, 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened[0][0].toBool(), false);
        // The deferred close happened once, when the loan ended.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(sim->s->close_calls, 1);
        QVERIFY(!sim->s->open);
        // The closing text command could not go out over a lent port.
        QVERIFY(sim->written_texts().isEmpty());
        // And the link can be opened again.
        ex->Connect();
        QVERIFY(ex->isLinkOpen());
        QCOMPARE(sim->s->open_calls, 2);
    }

    void nothing_to_lend_without_an_open_link() {
        ex->Disconnect();
        bool called = false;
        QVERIFY(!ex->lendPort([&](zm::HidPort*) { called = true; }));
        QVERIFY(!called);
        QVERIFY(!ex->isPortLent());
    }
};
ZM_TEST(PortLoanTest)
#include "test_portloan.moc"
