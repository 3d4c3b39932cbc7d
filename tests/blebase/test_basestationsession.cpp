// The base station session on its own, without a form: the peer requests it sends tick by tick, the
// replies it reassembles from pieces, and the bind and unbind writes.
#include "blebase/basestationsession.h"
#include "common/clock.h"
#include "link/adapterpacket.h"
#include "lls/llsprotocol.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zmtest;

namespace {
// A peer reply of 25 bytes: 3E, address 0, F8, index, count, MAC 11..66, the rest zero, CRC last.
QByteArray peer_reply(int idx, int count) {
    QByteArray r(25, '\0');
    r[0] = char(0x3E);
    r[2] = char(0xF8);
    r[3] = char(idx);
    r[4] = char(count);
    r.replace(5, 6, QByteArray::fromHex("112233445566"));
    r[24] = char(zm::crc8_dallas(reinterpret_cast<const uint8_t*>(r.constData()), 24));
    return r;
}

struct Rig {
    BaseStationSession session;
    QStringList out;
    Rig() {
        // RS485 bus requests as hex of the frame.
        session.set_sender([this](uint8_t* p, uint8_t len) {
            if (len < 5 || p[0] != zm::PKT_RS485_TX)
                return false;
            out << QByteArray(reinterpret_cast<const char*>(p + 5), p[4]).toHex();
            return true;
        });
        QObject::connect(
            &session, &BaseStationSession::peer_received,
            [this](const zm::t_base_peer_frame& f) { out << QString("peer %1/%2").arg(f.idx).arg(f.count); });
        QObject::connect(&session, &BaseStationSession::bind_replied, [this](const zm::t_base_bind_reply& r) {
            out << QString("bind reply %1 %2").arg(r.param_idx).arg(r.status);
        });
    }
    void feed(const QByteArray& bytes, int chunk) {
        for (int i = 0; i < bytes.size(); i += chunk) {
            const QByteArray c = bytes.mid(i, chunk);
            session.on_rs485_data(reinterpret_cast<const uint8_t*>(c.constData()), c.size());
        }
    }
};
} // namespace

class BaseStationSessionTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    // The poll cursor follows the count the station last reported, and wraps to 0 at it.
    void polling_follows_the_peer_count() {
        LogCapture log;
        Rig rig;
        rig.session.tick(); // nothing known yet: peer 0
        rig.feed(peer_reply(0, 3), 7);
        rig.session.tick();
        rig.session.tick();
        rig.session.tick();
        rig.feed(peer_reply(2, 1), 25); // the list shrank
        rig.session.tick();
        QCOMPARE(rig.out.size(), 7);
        QCOMPARE(rig.out[0].left(8), QString("3100f800"));
        QCOMPARE(rig.out[1], QString("peer 0/3"));
        QCOMPARE(rig.out[2].left(8), QString("3100f801"));
        QCOMPARE(rig.out[3].left(8), QString("3100f802"));
        QCOMPARE(rig.out[4].left(8), QString("3100f800"));
        QCOMPARE(rig.out[5], QString("peer 2/1"));
        QCOMPARE(rig.out[6].left(8), QString("3100f800"));
        QCOMPARE(rig.session.peers(), 1);
    }

    // A reply that stops coming is dropped on the tick after the reply limit; the next one is whole.
    void partial_reply_expires_on_the_tick() {
        LogCapture log;
        Rig rig;
        const QByteArray r = peer_reply(0, 2);
        rig.feed(r.left(10), 10);
        zm::testing::advance_clock(501);
        rig.session.tick();
        QCOMPARE(rig.session.held(), 0);
        rig.feed(r, 9);
        QVERIFY(rig.out.contains("peer 0/2"));
    }

    void bind_and_unbind_frames() {
        LogCapture log;
        Rig rig;
        const QByteArray mac = QByteArray::fromHex("112233445566");
        QVERIFY(rig.session.bind(mac, 7));
        QVERIFY(rig.session.unbind(mac, 7));
        QVERIFY(!rig.session.bind(QByteArray(), 7));
        QCOMPARE(rig.out.size(), 2);
        for (const QString& f : rig.out) {
            QCOMPARE(f.size(), 96); // 48 bytes
            QCOMPARE(f.left(6), QString("3100f0"));
        }
        // Parameter 4 binds, 5 unbinds (byte 12); the value from byte 15: MAC, then the address.
        QCOMPARE(rig.out[0].mid(24, 2), QString("04"));
        QCOMPARE(rig.out[1].mid(24, 2), QString("05"));
        QCOMPARE(rig.out[0].mid(30, 14), QString("11223344556607"));
        QCOMPARE(rig.out[1].mid(30, 14), QString("11223344556607"));
        QVERIFY(log.contains("No peer MAC in the selected row"));
    }
};

ZM_TEST(BaseStationSessionTest)
#include "test_basestationsession.moc"
