// The peer table both base-station lists use, driven directly: what happens to the chosen peer when the
// list changes under an open box.
#include "blebase/peertable.h"
#include "simlib/sim_ble.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"
#include "support/while_box_open.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace zmtest;
using namespace zmsim;

namespace {
// Builds a peer record from hex MAC text, with its colon-separated display form; bound is stored
// as 1 or 0.
t_ble_base_data_rec rec(const char* mac_hex, bool bound, uint8_t address) {
    t_ble_base_data_rec r;
    r.mac = QByteArray::fromHex(mac_hex);
    r.mac_text = t_ble_base_data_rec::display_mac(r.mac, QStringLiteral(":"));
    r.bound = bound ? 1 : 0;
    r.bound_address = address;
    return r;
}

// MAC of the peer each rig selects; every result and signal is checked against it.
const QByteArray kChosen = QByteArray::fromHex("112233445566");

struct Rig {
    ScriptedPrompts prompts;
    // A QPointer becomes null when the "delete" case destroys the table, so the later delete in
    // the destructor does nothing.
    QPointer<PeerTable> table = new PeerTable;
    Rig() {
        table->setColumnCount(9);
        table->setSortingEnabled(true);
        table->show_peer(rec("112233445566", true, 7), 0);
        table->show_peer(rec("a1a2a3a4a5a6", true, 9), 1);
        // With sorting on, rows can be reordered, so the chosen peer is found by its MAC rather
        // than by its insertion index.
        table->selectRow(table->row_of(kChosen));
    }
    ~Rig() { delete table; }
};
} // namespace

class PeerTableTest : public QObject {
    Q_OBJECT
  private slots:
    // In the "clear" row, the chosen peer disappearing must emit peer_gone exactly once with its
    // MAC. In the "delete" row, there is no result and no signal.
    void the_peer_is_looked_up_after_the_box_data() {
        QTest::addColumn<QString>("change"); // what polling does while the box is open
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("slot"); // of the chosen peer, after the box
        QTest::addColumn<bool>("gone");
        QTest::newRow("nothing") << "none" << true << 0 << false;
        QTest::newRow("re-sorted and moved to another slot") << "move" << true << 3 << false;
        QTest::newRow("list cleared") << "clear" << false << 0 << true;
        QTest::newRow("table deleted") << "delete" << false << 0 << false;
    }
    void the_peer_is_looked_up_after_the_box() {
        QFETCH(QString, change);
        QFETCH(bool, chosen);
        QFETCH(int, slot);
        QFETCH(bool, gone);
        // Each data row runs against both questions, each on a fresh rig.
        for (const bool bind : {true, false}) {
            Rig r;
            QSignalSpy gone_spy(r.table.data(), &PeerTable::peer_gone);
            WhileBoxOpen box(r.prompts);
            // Runs while the box is open, after the table has read the selection but before it
            // uses it.
            box.action = [&] {
                if (change == "move") {
                    r.table->sortItems(0, Qt::DescendingOrder);
                    r.table->show_peer(rec("112233445566", true, 7), 3);
                } else if (change == "clear") {
                    r.table->setRowCount(0);
                } else if (change == "delete") {
                    delete r.table;
                }
            };
            // Twelve answers the bind question's address; unbind only needs the Yes.
            r.prompts.ints << 12;
            r.prompts.answers << QMessageBox::Yes;
            const auto c = bind ? r.table->ask_bind() : r.table->ask_unbind();
            QCOMPARE(c.has_value(), chosen);
            if (c) {
                QCOMPARE(c->mac, kChosen);
                // Bind takes the entered address, 12; unbind reports the record's bound address,
                // 7.
                QCOMPARE(c->address, bind ? 12 : 7);
                QCOMPARE(c->slot, slot);
            }
            QCOMPARE(gone_spy.count(), gone ? 1 : 0);
            if (gone)
                QCOMPARE(gone_spy[0][0].toByteArray(), kChosen);
        }
    }

    void the_unbind_question_names_the_mac_as_the_form_asks() {
        for (const bool upper : {false, true}) {
            Rig r;
            r.table->show_peer(rec("aabbccddeeff", true, 5), 2);
            r.table->selectRow(r.table->row_of(QByteArray::fromHex("aabbccddeeff")));
            r.table->set_question_mac_upper(upper);
            // No answer is queued, so the question is declined; only its text matters here.
            QVERIFY(!r.table->ask_unbind());
            // The expected text lists the MAC bytes in reverse order; the flag only changes their
            // case.
            QCOMPARE(r.prompts.calls.last().text,
                     upper ? QString("Отвязать датчик FF:EE:DD:CC:BB:AA от адреса 5?")
                           : QString("Отвязать датчик ff:ee:dd:cc:bb:aa от адреса 5?"));
        }
    }
};
ZM_TEST(PeerTableTest)
#include "test_peertable.moc"
