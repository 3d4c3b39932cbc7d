// The flow meter form opened as the main window opens it, with the meter played by libmodbus's RTU
// server: the simulated adapter puts every RS485 frame the form sends on a pseudo-terminal where
// libmodbus reads it, and returns libmodbus's reply in an RS485 receive packet. libmodbus, not this
// project, decides whether a frame is valid Modbus and what the reply bytes are.
#include "common/clock.h"
#include "flowmeter/dfmtestutil.h"
#include "flowmeter/zmdfmdevice.h"
#include "support/log_capture.h"
#include "support/ptypair.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <modbus.h>

using namespace zmtest;
using namespace zmsim;

namespace {
constexpr uint8_t kMeterUnit = 255;
// libmodbus 3.1.6 (Debian 12) refuses RTU unit ids above 247 in modbus_set_slave, and its RTU server
// silently ignores every request whose unit byte is not its own id (or broadcast 0, which it never
// answers). So the server runs as unit 247 and the line between it and the form relabels the unit byte:
// 255 -> 247 on the way in, 247 -> 255 on the way out.
//
// Relabelling must not hide a wrong CRC from libmodbus, so the CRC bytes are not recomputed: they are
// corrected. CRC-16/MODBUS is affine over messages of one length, crc(m ^ d) = crc(m) ^ crc(d) ^ crc(0),
// so XORing the frame's own CRC with crc(d) ^ crc(0) (d = the unit byte's change, 0 = zeros of the same
// length) gives the right CRC for the relabelled frame exactly when the frame's CRC was right before.
// libmodbus therefore still judges the CRC the form computed.
constexpr uint8_t kServerUnit = 247;

bool relabel(QByteArray* frame, uint8_t from, uint8_t to) {
    if (frame->size() < 4 || uint8_t(frame->at(0)) != from)
        return false;
    const int body = frame->size() - 2;
    QByteArray delta(body, '\0');
    delta[0] = static_cast<char>(from ^ to);
    const uint16_t fix = dfmtest::crc16_modbus(delta) ^ dfmtest::crc16_modbus(QByteArray(body, '\0'));
    (*frame)[0] = static_cast<char>(to);
    (*frame)[body] = static_cast<char>(uint8_t(frame->at(body)) ^ (fix & 0xFF));
    (*frame)[body + 1] = static_cast<char>(uint8_t(frame->at(body + 1)) ^ (fix >> 8));
    return true;
}

// The meter: libmodbus's RTU server on a pseudo-terminal with the meter's register map.
struct LibmodbusMeter {
    PtyPair pty;
    modbus_t* ctx = nullptr;
    modbus_mapping_t* map = nullptr;
    QList<QByteArray> accepted; // requests libmodbus received whole and with a valid CRC (unit relabelled)
    QList<QByteArray> replies;  // its replies as the form gets them
    int refused = 0;

    LibmodbusMeter() {
        ctx = modbus_new_rtu(pty.slave_path.toLocal8Bit().constData(), 115200, 'N', 8, 1);
        if (!ctx || modbus_set_slave(ctx, kServerUnit) != 0 || modbus_connect(ctx) != 0) {
            qWarning("libmodbus cannot open %s", qPrintable(pty.slave_path));
            return;
        }
        // A frame libmodbus does not take whole must fail the test, not hang it.
        modbus_set_indication_timeout(ctx, 1, 0);
        map_blocks(true);
    }
    ~LibmodbusMeter() {
        if (map)
            modbus_mapping_free(map);
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    bool ok() const { return ctx && map; }

    // Input registers 1000..3015 (three blocks of 16 and the gaps between), or without block 3000;
    // holding registers 2000..2015, the settings the meter is written.
    void map_blocks(bool with_adc) {
        modbus_mapping_t* m =
            modbus_mapping_new_start_address(0, 0, 0, 0, 2000, 16, 1000, with_adc ? 2016 : 1016);
        if (map && m) {
            std::copy(map->tab_registers, map->tab_registers + 16, m->tab_registers);
            std::copy(map->tab_input_registers,
                      map->tab_input_registers + std::min(map->nb_input_registers, m->nb_input_registers),
                      m->tab_input_registers);
            modbus_mapping_free(map);
        }
        map = m;
    }
    uint16_t& input(int reg) { return map->tab_input_registers[reg - 1000]; }
    uint16_t& holding(int reg) { return map->tab_registers[reg - 2000]; }

    // One frame from the form; libmodbus's reply, or nothing when it did not take the frame.
    QByteArray serve(QByteArray frame) {
        if (!relabel(&frame, kMeterUnit, kServerUnit)) {
            ++refused;
            return {};
        }
        pty.write(frame);
        uint8_t req[MODBUS_RTU_MAX_ADU_LENGTH];
        const int n = modbus_receive(ctx, req);
        if (n <= 0) {
            ++refused;
            pty.take();
            return {};
        }
        accepted << QByteArray(reinterpret_cast<const char*>(req), n);
        if (modbus_reply(ctx, req, n, map) <= 0 || !pty.wait_readable(1000))
            return {};
        QByteArray reply = pty.take();
        relabel(&reply, kServerUnit, kMeterUnit);
        replies << reply;
        return reply;
    }
};

struct Bench {
    LibmodbusMeter meter;
    WindowRig rig;
    ZMDFMDevice* form = nullptr;

    Bench() {
        rig.sim.s->on_write = [this](const Report& r) {
            if (r.size() < 6 || r[0] != 9 || r[1] != zm::PKT_RS485_TX || r[2] != 1)
                return;
            const QByteArray reply =
                meter.serve(QByteArray(reinterpret_cast<const char*>(r.data() + 6), std::min<int>(r[5], 58)));
            if (reply.isEmpty())
                return;
            QByteArray packet(63, '\0');
            packet[0] = zm::PKT_RS485_RX;
            packet[4] = static_cast<char>(reply.size());
            packet.replace(5, reply.size(), reply);
            rig.sim.push_packet(packet);
        };
        rig.connect_link();
        form = rig.open<ZMDFMDevice>("btn_dfm_device");
    }
    void pump() { rig.pump(); }
    void tick() {
        zm::testing::advance_clock(500);
        form->on_idle_inner();
        pump();
    }
    void poll_all() {
        for (int i = 0; i < 3; ++i)
            tick();
    }
    QString text(const char* name) { return form->findChild<QLabel*>(name)->text(); }
    // Accepted requests as "function start count-or-value".
    QStringList requests() const {
        QStringList out;
        for (const QByteArray& q : meter.accepted)
            out << QString("%1 %2 %3")
                       .arg(uint8_t(q[1]))
                       .arg(uint8_t(q[2]) << 8 | uint8_t(q[3]))
                       .arg(uint8_t(q[4]) << 8 | uint8_t(q[5]));
        return out;
    }
};
} // namespace

class DFMLibmodbusTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    // The relabelling keeps a CRC's verdict: a right CRC stays right, a wrong one stays wrong.
    void relabelling_keeps_the_crc_verdict() {
        QByteArray good = QByteArray::fromHex("ff0403e800106468");
        QVERIFY(relabel(&good, 0xFF, 0xF7));
        QCOMPARE(good, dfmtest::with_crc(QByteArray::fromHex("f70403e80010")));
        QByteArray bad = QByteArray::fromHex("ff0403e800106469");
        QVERIFY(relabel(&bad, 0xFF, 0xF7));
        QVERIFY(bad != dfmtest::with_crc(QByteArray::fromHex("f70403e80010")));
    }

    void meter_served_by_libmodbus() {
        Bench b;
        QVERIFY(b.meter.ok());
        QVERIFY(b.form);
        QCOMPARE(b.rig.win->holder()->windowTitle(), QString("Расходомер Земарк"));
        b.meter.input(1000) = 0x86A0; // 100000 units, low word first
        b.meter.input(1001) = 0x0001;
        b.meter.input(1004) = 7;
        b.meter.input(1010) = 1234;
        b.meter.input(1011) = 0;
        b.meter.input(1013) = 4321;
        b.meter.input(2000) = 17;
        b.meter.input(2003) = 0x0201;
        b.meter.input(2004) = 230;
        b.meter.input(3000) = 100;
        b.meter.input(3001) = 40;
        LogCapture cap;

        // Polling: libmodbus takes every read (CRC, function 4, 16 registers) and answers it.
        b.poll_all();
        QCOMPARE(b.meter.refused, 0);
        QCOMPARE(b.requests(), (QStringList{"4 1000 16", "4 2000 16", "4 3000 16"}));
        for (const QByteArray& r : b.meter.replies)
            QCOMPARE(r.left(3), QByteArray::fromHex("ff0420"));
        QCOMPARE(b.text("lbl_current_data"), QString("100000"));
        QCOMPARE(b.text("lbl_counter_1"), QString("7"));
        QCOMPARE(b.text("lbl_current_data_ltr"), QString("   1.234"));
        QCOMPARE(b.text("lbl_tmp_int"), QString("  43.210"));
        QCOMPARE(b.text("lbl_netaddress"), QString("17"));
        QCOMPARE(b.text("lbl_fw_version"), QString("1.2"));
        QCOMPARE(b.text("lbl_ppl_value"), QString("   2.300"));
        QCOMPARE(b.text("lbl_adc_values1"), QString("100/40/-60"));
        QVERIFY(!cap.contains("Invalid modbus"));

        // Writes land in libmodbus's map; the meter shows its settings in its input registers.
        b.meter.accepted.clear();
        b.rig.prompts.on_dialog = [](QDialog* d) {
            auto* in = qobject_cast<QInputDialog*>(d);
            if (in->inputMode() == QInputDialog::IntInput)
                in->setIntValue(42);
            else
                in->setDoubleValue(12.3);
            return int(QDialog::Accepted);
        };
        b.form->findChild<QPushButton*>("btn_set_modbus_address")->click();
        b.form->findChild<QPushButton*>("btn_set_ppl")->click();
        b.pump();
        QCOMPARE(b.requests(), (QStringList{"6 2000 42", "6 2004 1230"}));
        QCOMPARE(b.meter.holding(2000), uint16_t(42));
        QCOMPARE(b.meter.holding(2004), uint16_t(1230));
        QCOMPARE(b.meter.replies.last().left(2), QByteArray::fromHex("ff06")); // echoed, not an exception
        b.meter.input(2000) = b.meter.holding(2000);
        b.meter.input(2004) = b.meter.holding(2004);
        b.poll_all();
        QCOMPARE(b.text("lbl_netaddress"), QString("42"));
        QCOMPARE(b.text("lbl_ppl_value"), QString("  12.300"));

        // Without block 3000 libmodbus answers its read with a real exception reply (illegal data
        // address): the ADC labels keep what they showed and nothing else changes.
        b.meter.map_blocks(false);
        b.meter.input(1004) = 8;
        cap.clear();
        b.meter.replies.clear();
        b.poll_all();
        QCOMPARE(b.meter.refused, 0);
        QCOMPARE(b.meter.replies.size(), 3);
        QCOMPARE(b.meter.replies[2].left(3), QByteArray::fromHex("ff8402"));
        QVERIFY(cap.contains("Modbus exception 2 at register 3000"));
        QCOMPARE(b.text("lbl_adc_values1"), QString("100/40/-60"));
        QCOMPARE(b.text("lbl_adc_values2"), QString("0/0/0"));
        QCOMPARE(b.text("lbl_counter_1"), QString("8"));
        QCOMPARE(b.text("lbl_netaddress"), QString("42"));
    }
};
ZM_TEST(DFMLibmodbusTest)
#include "test_dfm_libmodbus.moc"
