/*
 * Checks how LLS replies are rebuilt from RS-485 chunks. A table-driven test feeds hex chunks and
 * silence steps to a bare t_lls_framer on a local millisecond counter. It checks which complete
 * replies come out and which log line appears. The probes wrap the same reassembly three ways: in
 * a device form, as a standalone framer with a replaceable length table, and behind an exchanger
 * that records outgoing reports. init switches to a manual clock at 5000 ms so framer timestamps
 * and the form's idle tick see controlled time, and cleanup restores the real clock.
 */
#include "common/clock.h"
#include "devices/zmbasedevice.h"
#include "link/tcbaseexchanger.h"
#include "lls/llsbussession.h"
#include "lls/llsframer.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QDebug>
#include <QTest>

namespace {
// The 9-byte read-data reply and a 48-byte parameter reply (index 19, value 1000000), both with their CRC.
const QByteArray kData = QByteArray::fromHex("3e05061910023412f1");
// 19 bytes of hex, then 28 zero bytes, then the final CRC byte: 19 + 28 + 1 = 48 bytes in all.
const QByteArray kParam = QByteArray::fromHex("3e05f000000000000000000013040040420f00") +
                          QByteArray(28, '\0') + QByteArray::fromHex("6c");

// A form showing the LLS bus conversation, as the LLS forms hold theirs.
class LlsProbe : public ZMBaseDevice {
  public:
    LlsProbe() {
        // The session is attached before the reply signal is connected, so each reply it decodes
        // from fed data is copied into delivered as its raw bytes and length.
        attach_session(&session);
        connect(&session, &LLSBusSession::reply_received, this, [this](const t_lls_data_read_reply& r) {
            delivered << QByteArray(reinterpret_cast<const char*>(r.raw), r.len);
        });
    }
    QList<QByteArray> delivered;

    // Passes the chunk through the form's RS-485 entry point; the length is narrowed to uint8_t,
    // so chunks fed here must stay below 256 bytes.
    void feed(QByteArray chunk) {
        on_rs485_data_received(reinterpret_cast<uint8_t*>(chunk.data()), static_cast<uint8_t>(chunk.size()));
    }
    // Bytes of a partial reply the session still holds; 0 means no reply is in progress.
    int lls_held() const { return session.lls_held(); }
    bool send_lls_read_data(uint8_t address) { return session.send_lls_read_data(address); }
    bool send_lls_read_param(uint8_t address, uint8_t idx) {
        return session.send_lls_read_param(address, idx);
    }
    bool send_lls_write_param(uint8_t address, const t_param_value& pv) {
        return session.send_lls_write_param(address, pv);
    }

  private:
    LLSBusSession session;
};

// The framer alone with a reply length table the test may replace, fed at the clock's current time.
class FramerProbe {
  public:
    QList<QByteArray> delivered;
    int table_len = 0; // when set, replaces the reply length table

    // The arrival time is zm::now_ms(), so under the manual clock every chunk lands at the same
    // instant unless the test advances it; delivered grows only when feed reports a complete reply
    // in r.
    void feed(const QByteArray& chunk) {
        t_lls_data_read_reply r;
        if (framer.feed(reinterpret_cast<const uint8_t*>(chunk.constData()), chunk.size(), zm::now_ms(), &r))
            delivered << QByteArray(reinterpret_cast<const char*>(r.raw), r.len);
    }

  private:
    // The length callback captures this, so table_len is read at every lookup and may be changed
    // between feeds; 0 falls back to the framer's default table.
    t_lls_framer framer{
        [this](uint8_t cmd) { return table_len ? table_len : t_lls_framer::default_reply_len(cmd); }};
};

class RecordingExchanger : public tcBaseExchanger {
  public:
    QList<QByteArray> sent;
    // Records the report id followed by the payload, so sent[i][0] is the report id and the packet
    // proper starts at offset 1; returning len reports the whole payload as sent.
    int SendRaw(uint8_t report_id, uint8_t* data, uint8_t len) override {
        sent << QByteArray(1, char(report_id)) + QByteArray(reinterpret_cast<const char*>(data), len);
        return len;
    }
};
} // namespace

class LLSReassemblyTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(5000); }
    void cleanup() { zm::testing::use_real_clock(); }

    // Steps: a hex chunk, or "+N" = N ms of silence followed by an idle tick.
    void assembly_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<QString>("log");
        // d and p are lowercase hex, so left/mid counts are hex digits, two per byte: d.left(8) is
        // the first 4 bytes and p.mid(40, 40) is bytes 20 to 39.
        const QString d = kData.toHex(), p = kParam.toHex();
        QTest::newRow("read data 4+5")
            << QStringList{d.left(8), d.mid(8)} << QList<QByteArray>{kData} << "Dallas CRC OK. len: 9";
        QTest::newRow("param 20+20+8")
            << QStringList{p.left(40), p.mid(40, 40), p.mid(80)} << QList<QByteArray>{kParam}
            << "LLS remain: 28; buf_ptr: 20; packet_len: 48";
        // After 40 bytes, 8 are still expected, but the next chunk brings 9 (the last 8 plus a
        // stray 3e). The whole partial reply is dropped, and only the read-data reply after it is
        // delivered.
        QTest::newRow("param 40+9 overrun, then a fresh reply")
            << QStringList{p.left(80), p.mid(80) + "3e", d} << QList<QByteArray>{kData}
            << "LLS packet len excced expected size. Size expected: 48; already have: 40; get: 9";
        // 3101066c is the same frame the read-data request helper sends to address 1 below; the
        // framer passes over it and still finds the header of the reply that follows.
        QTest::newRow("echo of the request ignored")
            << QStringList{"3101066c", d} << QList<QByteArray>{kData} << "LLS Get valid hdr. Expected len: 9";
        // d.left(10) is 5 bytes, so the sixth byte is replaced with 11; the CRC no longer matches
        // and nothing is delivered.
        QTest::newRow("corrupted byte")
            << QStringList{d.left(10) + "11" + d.mid(12)} << QList<QByteArray>{} << "LLS CRC error";
        // 501 ms of silence expires the 4 held bytes. The remaining 5 bytes then start no valid
        // header and are discarded, so only the complete reply fed after them is delivered.
        QTest::newRow("silence over 500 ms drops the partial reply")
            << QStringList{d.left(8), "+501", d.mid(8), d} << QList<QByteArray>{kData}
            << "LLS Got len: 9; buf_ptr: 0";
        // Exactly 500 ms keeps the partial reply: it is dropped only when more than 500 ms have
        // passed.
        QTest::newRow("500 ms is still in time") << QStringList{d.left(8), "+500", d.mid(8)}
                                                 << QList<QByteArray>{kData} << "Dallas CRC OK. len: 9";
        // The logged number comes from this test's own table lambda, which prints the command in
        // hex; the default length for command 7 is 4, so the 4-byte chunk is a whole reply.
        QTest::newRow("command 0x07 is 4 bytes")
            << QStringList{"3e050756"} << QList<QByteArray>{QByteArray::fromHex("3e050756")}
            << "Request command data len: 7";
        QTest::newRow("header in single bytes")
            << QStringList{"3e", "05", d.mid(4)} << QList<QByteArray>{kData}
            << "LLS Get valid hdr. Expected len: 9";
        QTest::newRow("two-byte start") << QStringList{"3e05", d.mid(4, 8), d.mid(12)}
                                        << QList<QByteArray>{kData} << "Dallas CRC OK. len: 9";
        // Only the two-byte start arrives before 600 ms of silence, so it is dropped and the full
        // reply that follows is assembled from its first byte.
        QTest::newRow("short start then silence")
            << QStringList{"3e05", "+600", d} << QList<QByteArray>{kData} << "Dallas CRC OK. len: 9";
        // A whole read-data reply, then a parameter reply split at 30 bytes; both come out in
        // order, and the checked log line belongs to the second, 48-byte one.
        QTest::newRow("two replies back to back")
            << QStringList{d, p.left(60), p.mid(60)} << QList<QByteArray>{kData, kParam}
            << "Dallas CRC OK. len: 48";
    }
    void assembly() {
        QFETCH(QStringList, steps);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(QString, log);
        zmtest::LogCapture cap;
        // The framer alone, no form: the form's table logs its lookups, the framer's own does not.
        t_lls_framer framer([](uint8_t cmd) {
            qDebug().noquote() << "Request command data len: " + QString::number(cmd, 16);
            return t_lls_framer::default_reply_len(cmd);
        });
        // now starts at the manual clock's 5000 ms, but it is a local counter handed to feed and
        // expire; the clock itself is never advanced in this test.
        qint64 now = 5000;
        QList<QByteArray> delivered;
        for (const QString& s : steps) {
            if (s.startsWith('+')) {
                now += s.mid(1).toInt();
                // expire runs after every silence step, as the form's tick would, so a partial
                // reply older than 500 ms is discarded before the next chunk arrives.
                framer.expire(now);
            } else {
                const QByteArray chunk = QByteArray::fromHex(s.toLatin1());
                t_lls_data_read_reply r;
                if (framer.feed(reinterpret_cast<const uint8_t*>(chunk.constData()), chunk.size(), now, &r))
                    delivered << QByteArray(reinterpret_cast<const char*>(r.raw), r.len);
            }
        }
        QCOMPARE(delivered, expected);
        // On failure the whole captured log is printed, showing which path the framer took.
        QVERIFY2(cap.contains(log), qPrintable(cap.lines().join('\n')));
    }

    // The form's tick drops a stale partial reply through the session it shows.
    void form_tick_expires_the_partial_reply() {
        // The form's own clock-driven path: advance_clock moves the manual clock, and
        // on_idle_inner is the tick that must clear the 4 held bytes before the next full reply
        // can be read from its start.
        LlsProbe dev;
        dev.feed(kData.left(4));
        QCOMPARE(dev.lls_held(), 4);
        zm::testing::advance_clock(501);
        dev.on_idle_inner();
        QCOMPARE(dev.lls_held(), 0);
        dev.feed(kData);
        QCOMPARE(dev.delivered, QList<QByteArray>{kData});
    }

    void nothing_outside_lls_mode_or_before_a_prefix() {
        LlsProbe dev;
        // The same 9 bytes as kData but with 00 in place of the leading 3e: nothing is delivered,
        // and the real reply fed afterwards still comes through once.
        dev.feed(QByteArray::fromHex("0005061910023412f1"));
        QVERIFY(dev.delivered.isEmpty());
        dev.feed(kData);
        QCOMPARE(dev.delivered.size(), 1);
    }

    // A table entry larger than the 128-byte buffer must not let a reply grow past it.
    void table_beyond_the_buffer_is_refused() {
        zmtest::LogCapture cap;
        FramerProbe dev;
        // 200 is beyond the 128-byte buffer; 240 bytes of 3e are fed in four chunks, and the
        // framer refuses the length instead of collecting past the buffer.
        dev.table_len = 200;
        QByteArray big(60, '\x3e');
        for (int i = 0; i < 4; ++i)
            dev.feed(big);
        QVERIFY(dev.delivered.isEmpty());
        QVERIFY(cap.contains("LLS reply len out of range: 200"));
        // Back on the default table, a normal reply is delivered, so the refusal left no state
        // behind.
        dev.table_len = 0;
        dev.feed(kData);
        QCOMPARE(dev.delivered, QList<QByteArray>{kData});
    }

    void request_helpers_send_rs485_packets() {
        zmtest::LogCapture cap;
        RecordingExchanger ex;
        LlsProbe dev;
        dev.set_exchanger(&ex);
        // The exchanger is set and the HID connection signalled first; in that state each of the
        // three helpers returns true and sends exactly one report.
        dev.on_hid_connect();
        QVERIFY(dev.send_lls_read_data(1));
        QVERIFY(dev.send_lls_read_param(5, 19));
        t_param_value pv;
        pv.idx = 11;
        pv.len = 2;
        pv.value[0] = 5;
        pv.pin = "1234";
        QVERIFY(dev.send_lls_write_param(5, pv));
        QCOMPARE(ex.sent.size(), 3);
        // Report 9; packet type 1, mode 1, reply wait 200, length, frame.
        QCOMPARE(ex.sent[0].left(10), QByteArray::fromHex("09"
                                                          "0101c800"
                                                          "04"
                                                          "3101066c"));
        // Second report, bytes 1 to 5: the same header as the first, but with length 0x30 = 48,
        // the full parameter frame.
        QCOMPARE(ex.sent[1].mid(1, 5), QByteArray::fromHex("0101c80030"));
        // After the 3-byte header and 9 zero bytes, the index 19 (0x13) sits at offset 12,
        // followed by zeros and the CRC as the last byte.
        QCOMPARE(ex.sent[1].mid(6, 48), QByteArray::fromHex("3105f0") + QByteArray(9, '\0') +
                                            QByteArray::fromHex("13") + QByteArray(34, '\0') +
                                            QByteArray::fromHex("9a"));
        // The PIN's digits travel as ASCII 31 32 33 34 right after the 3-byte header; the index 11
        // (0x0b) sits at offset 12 as in the read, and the length 2 follows it.
        QCOMPARE(ex.sent[2].mid(6, 48),
                 QByteArray::fromHex("3105f03132333400000000000b0201050000000000000000"
                                     "0000000000000000000000000000000000000000000000ec"));
        // The log names the sensor and the index but, as the last check shows, never the PIN
        // carried in the frame.
        QVERIFY(cap.contains("LLS Reading data sensor_id: 1"));
        QVERIFY(cap.contains("LLS Reading param_value. sensor_id: 5; idx: 19"));
        QVERIFY(cap.contains("Send rs485 request. len: 48"));
        QVERIFY(!cap.contains("1234"));
    }
};

ZM_TEST(LLSReassemblyTest)
#include "test_llsreassembly.moc"
