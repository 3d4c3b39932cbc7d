// The flow meter form on the simulated adapter: what goes out on the RS485 line, what the labels show,
// the setting dialogs and the firmware transfer.
#include "common/clock.h"
#include "flowmeter/dfmtestutil.h"
#include "flowmeter/zmdfmdevice.h"
#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"

#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zmtest;
using namespace zmsim;
using dfmtest::read_reply;

namespace {
// Every value label of the form. Tests check all of them against "---" or against what they showed
// before.
const char* const kValueLabels[] = {"lbl_current_data", "lbl_reverse_counter", "lbl_counter_1",
                                    "lbl_counter_2",    "lbl_counter_3",       "lbl_current_data_ltr",
                                    "lbl_tmp_ext",      "lbl_tmp_int",         "lbl_momentary_counter",
                                    "lbl_netaddress",   "lbl_fw_version",      "lbl_ppl_value",
                                    "lbl_adc_values1",  "lbl_adc_values2",     "lbl_adc_values3"};

// Builds the 16 registers that one poll reads, all zero except the listed index/value pairs.
QVector<uint16_t> block(std::initializer_list<std::pair<int, uint16_t>> set) {
    QVector<uint16_t> regs(16, 0);
    for (const auto& [i, v] : set)
        regs[i] = v;
    return regs;
}

// The form is wired to a tcHIDExchanger on the simulated adapter. Hooks record bus traffic and
// waits in one ordered event list.
struct Rig {
    ScriptedPrompts prompts;
    SimControl sim;
    tcHIDExchanger ex{sim.port()};
    std::unique_ptr<ZMDFMDevice> form;
    // In order: "f<hex>" an RS485 request frame, "c<len>" a firmware chunk packet, "w<ms>" a wait.
    QStringList events;
    // When set, every wait also runs the form's idle handler, so a test can see whether polling
    // sends frames during a transfer.
    bool tick_in_waits = false;     // the form's timer firing while a transfer waits
    std::function<void()> in_waits; // the technician's hand while a transfer waits
    // When this is 0 or more, the write that brings `writes` up to this count sets fail_writes, so
    // the simulated adapter fails the writes after it. -1 leaves writes alone.
    int refuse_writes_after = -1;
    int writes = 0;

    Rig() {
        // Only id-9 reports of type PKT_RS485_TX are recorded. Mode byte 1 is a request frame,
        // logged as hex from byte 6 for the length in byte 5. Any other mode is logged as a chunk
        // of that length.
        sim.s->on_write = [this](const Report& r) {
            if (r.size() < 6 || r[0] != 9 || r[1] != zm::PKT_RS485_TX)
                return;
            if (r[2] == 1)
                events << "f" + QByteArray(reinterpret_cast<const char*>(r.data() + 6), r[5]).toHex();
            else
                events << "c" + QString::number(r[5]);
            if (refuse_writes_after >= 0 && ++writes >= refuse_writes_after) {
                std::lock_guard<std::mutex> l(sim.s->m);
                sim.s->fail_writes = true;
            }
        };
        // Each wait is recorded first, then the optional tick and the optional hand run inside it,
        // while the transfer is still waiting.
        zm::testing::set_delay_hook([this](int ms) {
            events << "w" + QString::number(ms);
            if (tick_in_waits)
                form->on_idle_inner();
            if (in_waits)
                in_waits();
        });
        // The link is connected before the form is attached and told of it, so polls go out from
        // the first tick.
        ex.Connect();
        form = std::make_unique<ZMDFMDevice>();
        form->set_exchanger(&ex);
        form->on_hid_connect();
    }
    ~Rig() {
        form.reset();
        zm::testing::set_delay_hook(nullptr);
    }

    QString text(const char* name) { return form->findChild<QLabel*>(name)->text(); }
    QProgressBar* progress() { return form->findChild<QProgressBar*>("pb_fw_update"); }
    void click(const char* name) { form->findChild<QPushButton*>(name)->click(); }
    // Moves the manual clock 500 ms and runs the idle handler; each tick sends one poll.
    void tick() {
        zm::testing::advance_clock(500);
        form->on_idle_inner();
    }
    // Hands reply bytes straight to the form's receive handler, bypassing the adapter.
    void feed(QByteArray payload) {
        form->on_rs485_data_received(reinterpret_cast<uint8_t*>(payload.data()),
                                     static_cast<uint8_t>(payload.size()));
    }
    // Polls the block at `start` and answers it.
    void answer(uint16_t start, const QByteArray& reply) {
        // The form rotates through the three blocks, so up to three ticks bring the wanted start
        // register into the current request before the reply is fed.
        for (int i = 0; i < 3 && form->modbus_request_register() != start; ++i)
            tick();
        QCOMPARE(form->modbus_request_register(), start);
        feed(reply);
    }
    // Only request frames, in the order sent.
    QStringList frames() const { return events.filter(QRegularExpression("^f")); }
};

// A test image of `size` bytes as dfm.bin in `dir`; empty when it could not be written.
QString write_image(const QTemporaryDir& dir, int size) {
    const QString path = dir.filePath("dfm.bin");
    QFile f(path);
    // The file must be written in full, or the path comes back empty and the caller's check fails.
    if (!f.open(QIODevice::WriteOnly) || f.write(dfmtest::fw_image(size)) != size)
        return {};
    return path;
}
} // namespace

class DFMFormTest : public QObject {
    Q_OBJECT
  private slots:
    // With the manual clock, time moves only through advance_clock, so the 10 s timeout can be
    // counted in ticks.
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    // A fresh form shows "---" in every label, and its progress bar is hidden with no text.
    void starts_with_dashes_and_hidden_progress() {
        Rig rig;
        for (const char* l : kValueLabels)
            QCOMPARE(rig.text(l), QString("---"));
        QVERIFY(rig.progress()->isHidden());
        QVERIFY(!rig.progress()->isTextVisible());
    }

    // Every tick reads the next block whether or not the last one was answered; the request goes out as
    // an RS485 bus request (mode 1, 200 ms reply wait).
    void polls_the_three_blocks_in_turn() {
        // Four ticks poll blocks 1000, 2000 and 3000, then 1000 again.
        Rig rig;
        for (int i = 0; i < 4; ++i)
            rig.tick();
        QCOMPARE(rig.frames(), (QStringList{"fff0403e800106468", "fff0407d00010e495", "fff040bb800106619",
                                            "fff0403e800106468"}));
        const Report r = rig.sim.written().front();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.data()), 6), QByteArray::fromHex("090101c80008"));
    }

    // After on_hid_disconnect the poll cannot be sent, and the failure is logged.
    void unsent_poll_is_logged() {
        Rig rig;
        rig.form->on_hid_disconnect();
        LogCapture cap;
        rig.tick();
        QVERIFY(cap.contains("Modbus request error"));
    }

    // Each row answers one block with a few registers set and checks one label. 32-bit values take
    // the low word from the lower register: register 1 = 1 gives 65536.
    void labels_show_registers_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QVector<uint16_t>>("regs");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("32 bits, low word 1") << 1000 << block({{0, 1}}) << "lbl_current_data"
                                             << "1";
        QTest::newRow("32 bits, high word 1") << 1000 << block({{1, 1}}) << "lbl_current_data"
                                              << "65536";
        // Registers 2 and 3 form 0x12345678 = 305419896.
        QTest::newRow("sabotage") << 1000 << block({{2, 0x5678}, {3, 0x1234}}) << "lbl_reverse_counter"
                                  << "305419896";
        QTest::newRow("counter 1") << 1000 << block({{4, 7}}) << "lbl_counter_1"
                                   << "7";
        // Counter 2 is registers 6 and 7, so register 7 = 2 gives 2 × 65536 = 131072.
        QTest::newRow("counter 2") << 1000 << block({{7, 2}}) << "lbl_counter_2"
                                   << "131072";
        // Both words at 0xFFFF give 4294967295, so the value is shown unsigned.
        QTest::newRow("counter 3") << 1000 << block({{8, 0xFFFF}, {9, 0xFFFF}}) << "lbl_counter_3"
                                   << "4294967295";
        // Litres are the 32-bit value over 1000 with three decimals, padded to 8 characters: 1234
        // gives "   1.234".
        QTest::newRow("litres padded to 8") << 1000 << block({{10, 1234}}) << "lbl_current_data_ltr"
                                            << "   1.234";
        // 20000001 has no single-precision form: the meter's tool shows 20000.000, double precision
        // 20000.001.
        QTest::newRow("litres in single precision")
            << 1000 << block({{10, 0x2D01}, {11, 0x0131}}) << "lbl_current_data_ltr"
            << "20000.000";
        // Register 11 = 2550 divided by 100 gives "  25.500", and register 12 is not used for this
        // label.
        QTest::newRow("external temperature at offset 11")
            << 1000 << block({{11, 2550}, {12, 999}}) << "lbl_tmp_ext"
            << "  25.500";
        // The processor temperature is divided by 100: 4321 gives "  43.210".
        QTest::newRow("processor temperature") << 1000 << block({{13, 4321}}) << "lbl_tmp_int"
                                               << "  43.210";
        // Registers 14 and 15 form 100000, which over 1000 gives " 100.000".
        QTest::newRow("momentary flow") << 1000 << block({{14, 0x86A0}, {15, 1}}) << "lbl_momentary_counter"
                                        << " 100.000";
        QTest::newRow("network address") << 2000 << block({{0, 17}}) << "lbl_netaddress"
                                         << "17";
        // 0x0201: the low byte 01 gives the number before the dot and the high byte 02 the number
        // after it.
        QTest::newRow("firmware version low byte first") << 2000 << block({{3, 0x0201}}) << "lbl_fw_version"
                                                         << "1.2";
        // Register 2004 over 100: 230 gives "   2.300".
        QTest::newRow("pulses per litre") << 2000 << block({{4, 230}}) << "lbl_ppl_value"
                                          << "   2.300";
        // The ADC labels show a/b/b−a: 40 − 100 = −60, 65535 − 5 = 65530, 2 − 1 = 1.
        QTest::newRow("adc 1 negative difference") << 3000 << block({{0, 100}, {1, 40}}) << "lbl_adc_values1"
                                                   << "100/40/-60";
        QTest::newRow("adc 2") << 3000 << block({{2, 5}, {3, 65535}}) << "lbl_adc_values2"
                               << "5/65535/65530";
        QTest::newRow("adc 3") << 3000 << block({{4, 1}, {5, 2}}) << "lbl_adc_values3"
                               << "1/2/1";
    }
    void labels_show_registers() {
        QFETCH(int, start);
        QFETCH(QVector<uint16_t>, regs);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        Rig rig;
        rig.answer(uint16_t(start), read_reply(regs));
        QCOMPARE(rig.text(qPrintable(label)), expected);
    }

    // A reply with fewer registers than asked for changes only the labels whose registers all came;
    // an exception reply changes none, and nothing is read past the payload (ASan watches).
    void short_replies_change_only_what_they_carry_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("changed");
        // The byte count says 16 registers (a reply that counts fewer answers no read of the form's);
        // fewer came before the CRC.
        QTest::newRow("four registers")
            << read_reply({1, 0, 2, 0}, 32) << QStringList{"lbl_current_data", "lbl_reverse_counter"};
        // Register 4 comes without register 5, so counter 1, which needs both, stays as it was.
        QTest::newRow("five registers: no half value")
            << read_reply({1, 0, 2, 0, 3}, 32) << QStringList{"lbl_current_data", "lbl_reverse_counter"};
        // Three registers complete only the pair 0–1.
        QTest::newRow("byte count claims 32, six bytes came")
            << read_reply({1, 0, 2}, 32) << QStringList{"lbl_current_data"};
        // A reply with function 0x84 and exception code 2 carries no registers.
        QTest::newRow("exception 2") << QByteArray::fromHex("ff8402a331") << QStringList{};
        QTest::newRow("no registers") << read_reply({}, 32) << QStringList{};
    }
    void short_replies_change_only_what_they_carry() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, changed);
        Rig rig;
        // Sets values in registers 0, 2, 4, 10, 13 and 14 so that any label the second reply
        // touches visibly changes.
        rig.answer(1000, read_reply(block({{0, 9}, {2, 9}, {4, 9}, {10, 9000}, {13, 900}, {14, 9000}})));
        QMap<QString, QString> before;
        for (const char* l : kValueLabels)
            before[l] = rig.text(l);
        LogCapture cap;
        rig.answer(1000, reply);
        // The parse is logged as OK even for short and exception replies.
        QVERIFY(cap.contains("Modbus packet parse OK"));
        for (const char* l : kValueLabels) {
            if (changed.contains(l))
                QVERIFY2(rig.text(l) != before[l], l);
            else
                QCOMPARE(rig.text(l), before[l]);
        }
    }

    // The reply arrives during the first tick. Twenty more ticks (10 s) keep the value, and the
    // twenty-first puts "---" in every label.
    void silent_meter_falls_back_to_dashes_after_10_s() {
        Rig rig;
        rig.answer(1000, read_reply(block({{0, 5}})));
        QCOMPARE(rig.text("lbl_current_data"), QString("5"));
        // The reply came during the first tick; 20 more ticks are exactly 10 s later.
        for (int i = 0; i < 20; ++i)
            rig.tick();
        QCOMPARE(rig.text("lbl_current_data"), QString("5"));
        rig.tick();
        for (const char* l : kValueLabels)
            QCOMPARE(rig.text(l), QString("---"));
        // An answer brings the values back and restarts the period.
        rig.answer(2000, read_reply(block({{0, 3}})));
        QCOMPARE(rig.text("lbl_netaddress"), QString("3"));
    }

    // The dialog starts from the shown address (1 when there is none); a confirmed value is written to
    // register 2000, a cancelled dialog writes nothing.
    void address_dialog_data() {
        // A shown value of 17 starts the dialog at 17; with no reply the dialog starts at 1.
        QTest::addColumn<int>("shown"); // -1: no reply yet, "---"
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("initial");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("no data: starts at 1") << -1 << true << 1 << QStringList{"fff0607d000015d59"};
        QTest::newRow("shown address") << 17 << true << 17 << QStringList{"fff0607d000115c95"};
        QTest::newRow("cancelled") << 17 << false << 17 << QStringList{};
    }
    void address_dialog() {
        QFETCH(int, shown);
        QFETCH(bool, accept);
        QFETCH(int, initial);
        QFETCH(QStringList, frames);
        Rig rig;
        if (shown >= 0)
            rig.answer(2000, read_reply(block({{0, uint16_t(shown)}})));
        rig.events.clear();
        QStringList seen;
        // Records the dialog's title, its label and its value within its integer range, then
        // accepts or rejects it as the row says.
        rig.prompts.on_dialog = [&](QDialog* d) {
            auto* in = qobject_cast<QInputDialog*>(d);
            seen << in->windowTitle() << in->labelText()
                 << QString("%1 in %2..%3").arg(in->intValue()).arg(in->intMinimum()).arg(in->intMaximum());
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        };
        LogCapture cap;
        rig.click("btn_set_modbus_address");
        QCOMPARE(seen, (QStringList{"Сетевой адрес", "Введите сетевой адрес",
                                    QString("%1 in 1..254").arg(initial)}));
        QCOMPARE(rig.frames(), frames);
        // "Modbus address set OK" is logged only when the dialog was accepted.
        QCOMPARE(cap.contains("Modbus address set OK"), accept);
        // The form is not left busy whichever way the dialog closed.
        QVERIFY(!rig.form->is_busy());
    }

    // An accepted write after a disconnect is logged as an error.
    void address_write_not_sent_is_logged() {
        Rig rig;
        rig.form->on_hid_disconnect();
        rig.prompts.on_dialog = [](QDialog*) { return int(QDialog::Accepted); };
        LogCapture cap;
        rig.click("btn_set_modbus_address");
        QVERIFY(cap.contains("Modbus address set ERROR"));
    }

    // A shown register 2004 over 100 sets the starting value (1230 gives 12.3). With no reply the
    // dialog starts at 200.0, and -1 in entered keeps the starting value.
    void ppl_dialog_data() {
        QTest::addColumn<int>("shown"); // register 2004, -1: "---"
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("initial");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("log");
        // In double precision 2.3 * 100 is 229.99999999999997, which would truncate to 229.
        QTest::newRow("2.3 -> 230") << 1230 << 2.3 << 12.3 << QStringList{"fff0607d400e65cd2"}
                                    << "Setting PLL value: 230";
        QTest::newRow("12.3 -> 1230")
            << -1 << 12.3 << 200.0 << QStringList{"fff0607d404ce5e0c"} << "Setting PLL value: 1230";
        // OK on the value shown ("  12.340") writes it back as it was, not rounded to 12.3.
        QTest::newRow("shown hundredths kept")
            << 1234 << -1.0 << 12.34 << QStringList{"fff0607d404d25fc5"} << "Setting PLL value: 1234";
        // Above the limit the dialog takes its maximum; the register gets the most it holds.
        QTest::newRow("dialog's rounded limit")
            << -1 << 700.0 << 200.0 << QStringList{"fff0607d4fffe1d28"} << "Setting PLL value: 65534";
        // Accepting the default 200.0 still writes a frame and logs "PLL set OK".
        QTest::newRow("unchanged default")
            << -1 << -1.0 << 200.0 << QStringList{"fff0607d44e20e920"} << "PLL set OK";
    }
    void ppl_dialog() {
        QFETCH(int, shown);
        QFETCH(double, entered);
        QFETCH(double, initial);
        QFETCH(QStringList, frames);
        QFETCH(QString, log);
        Rig rig;
        if (shown >= 0)
            rig.answer(2000, read_reply(block({{4, uint16_t(shown)}})));
        rig.events.clear();
        double seen = -1;
        QStringList texts;
        rig.prompts.on_dialog = [&](QDialog* d) {
            auto* in = qobject_cast<QInputDialog*>(d);
            seen = in->doubleValue();
            texts << in->windowTitle() << in->labelText() << QString::number(in->doubleDecimals());
            if (entered >= 0)
                in->setDoubleValue(entered);
            return int(QDialog::Accepted);
        };
        LogCapture cap;
        rig.click("btn_set_ppl");
        QCOMPARE(seen, initial);
        // The dialog offers two decimals.
        QCOMPARE(texts, (QStringList{"Коэффициент расхода", "Введите коэффциент расхода, имп./литр", "2"}));
        QCOMPARE(rig.frames(), frames);
        QVERIFY(cap.contains(log));
    }

    // A rejected ppl dialog and a rejected dialog from on_pushButton_clicked: two dialogs are
    // counted and no frame is sent.
    void ppl_cancel_writes_nothing() {
        Rig rig;
        rig.prompts.on_dialog = [](QDialog*) { return int(QDialog::Rejected); };
        rig.click("btn_set_ppl");
        rig.form->on_pushButton_clicked();
        QCOMPARE(rig.prompts.count("dialog"), 2);
        QVERIFY(rig.frames().isEmpty());
    }

    // Rows convert litres per pulse to the register value, for example 0.1 to 10 and 0 to 0.
    void ppl_register_value_data() {
        QTest::addColumn<double>("ppl");
        QTest::addColumn<int>("reg");
        QTest::newRow("655.35: single precision gives 65534.996") << 655.35 << 65534;
        // The dialog's one decimal turns its limit into 655.4; 65540 would wrap to 4.
        QTest::newRow("655.4 kept within the register") << 655.4 << 65534;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("0.1") << 0.1 << 10;
    }
    void ppl_register_value() {
        QFETCH(double, ppl);
        QFETCH(int, reg);
        QCOMPARE(int(ZMDFMDevice::ppl_register_value(ppl)), reg);
    }

    // With reboot: the reboot write and its second, then 600 bytes as three 276-byte block messages of
    // five chunks each, the erase wait once after the second. Polling rests meanwhile.
    void firmware_update_with_reboot() {
        // One reboot frame is followed by a 1000 ms wait. Each block is chunks of 58, 58, 58, 58
        // and 44 bytes (276 in all), with 35 ms after each chunk and 200 ms after the block. The
        // 2000 ms erase wait comes once, between the second and third blocks.
        Rig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath("dfm.bin");
        const QByteArray image = dfmtest::fw_image(600);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(image);
        }
        rig.prompts.files << path;
        rig.tick_in_waits = true;
        QList<QByteArray> chunks;
        // The rig's own hook is kept and called first, so events are still recorded while chunk
        // payloads are collected.
        const auto chunk_hook = rig.sim.s->on_write;
        rig.sim.s->on_write = [&](const Report& r) {
            chunk_hook(r);
            if (r[2] == 2)
                chunks << QByteArray(reinterpret_cast<const char*>(r.data() + 6), r[5]);
        };
        LogCapture cap;
        rig.click("btn_fw_update");

        const QString block = "c58 w35 c58 w35 c58 w35 c58 w35 c44 w35 w200";
        const QStringList expected =
            ("fff0607d215b3727c w1000 " + block + " " + block + " w2000 " + block).split(' ');
        QCOMPARE(rig.events, expected);
        QCOMPARE(cap.count("Wait flash erase..."), 1);
        QVERIFY(cap.contains("fw load OK. Size: 600"));
        QVERIFY(cap.contains("Reboot CMD send OK"));
        QCOMPARE(rig.prompts.calls.last().kind, QString("information"));
        QCOMPARE(rig.prompts.calls.last().text, QString("Обновление прошивки завершено"));

        QByteArray stream;
        for (const QByteArray& c : chunks)
            stream += c;
        QCOMPARE(stream.size(), 3 * 276);
        for (int m = 0; m < 3; ++m) {
            const QByteArray msg = stream.mid(m * 276, 276);
            // Every block message starts with seven fixed bytes, then two bytes copied from image
            // offsets 16–17, then its offset as 4 little-endian bytes, then four more fixed bytes.
            QCOMPARE(msg.left(7), QByteArray::fromHex("3b98adfd140101"));
            QCOMPARE(msg.mid(7, 2), image.mid(16, 2));
            const char offset_le[4] = {0, char(m), 0, 0}; // m * 256, little-endian
            QCOMPARE(msg.mid(9, 4), QByteArray(offset_le, 4));
            QCOMPARE(msg.mid(13, 4), QByteArray::fromHex("58020000"));
        }
        // The last block carries 88 image bytes; the rest of its area still holds the second block's.
        const QByteArray last = stream.mid(2 * 276 + 17, 256);
        // The third block starts at image byte 512 and carries the 88 bytes up to 600. Its other
        // 168 bytes are image bytes 344..511, left from the second block.
        QCOMPARE(last.left(88), image.mid(512, 88));
        QCOMPARE(last.mid(88), image.mid(256 + 88, 256 - 88));

        QVERIFY(rig.progress()->isHidden());
        QCOMPARE(rig.progress()->maximum(), 600);
        // The bar stops at 512, the start of the last block, and is hidden at the end.
        QCOMPARE(rig.progress()->value(), 512);
        QVERIFY(!rig.form->is_busy());
        rig.events.clear();
        // One tick after the transfer sends one poll frame again.
        rig.tick();
        QCOMPARE(rig.frames().size(), 1); // polling resumes
    }

    // btn_fw_load sends no reboot frame. 300 bytes need two blocks of five chunks, 10 chunks in
    // all.
    void firmware_load_without_reboot_sends_blocks_only() {
        Rig rig;
        QTemporaryDir dir;
        const QString path = write_image(dir, 300);
        QVERIFY(!path.isEmpty());
        rig.prompts.files << path;
        rig.click("btn_fw_load");
        QVERIFY(rig.frames().isEmpty());
        QCOMPARE(rig.events.filter("c").size(), 10);
        QCOMPARE(rig.prompts.calls[0].kind, QString("file"));
        QCOMPARE(rig.prompts.calls[0].title, QString("Открыть файл"));
        QCOMPARE(rig.prompts.calls[0].text, QString("bin files (*.bin)"));
        QCOMPARE(rig.prompts.calls.last().text, QString("Обновление прошивки завершено"));
    }

    // Nothing reaches the meter, not even the reboot, when there is no image it can take.
    void unusable_file_sends_nothing_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file chosen
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("dialog cancelled") << QByteArray() << "warning"
                                          << "Файл прошивки отсутствует.";
        QByteArray bad = dfmtest::fw_image(300);
        // Zeroing the first preamble byte makes the image refused with a critical box before
        // anything is sent.
        bad[0] = 0;
        QTest::newRow("no preamble") << bad << "critical"
                                     << "Обновление прошивки не выполнено: Файл не является образом прошивки "
                                        "(неверная сигнатура).";
    }
    void unusable_file_sends_nothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        Rig rig;
        QTemporaryDir dir;
        if (!content.isNull()) {
            QFile f(dir.filePath("x.bin"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            rig.prompts.files << f.fileName();
        }
        rig.click("btn_fw_update");
        // No frame, chunk or wait happens.
        QVERIFY(rig.events.isEmpty());
        QCOMPARE(rig.prompts.calls.last().kind, kind);
        QCOMPARE(rig.prompts.calls.last().text, text);
        QVERIFY(!rig.form->is_busy());
    }

    // Every button of the form pressed during an upload, each accepting its box: the bus carries the
    // upload's frames and nothing else, and one result box ends it.
    void buttons_pressed_during_upload_start_nothing() {
        Rig rig;
        QTemporaryDir dir;
        const QString path = write_image(dir, 600);
        QVERIFY(!path.isEmpty());
        // Three files are queued so that any further upload a click started would find a file; the
        // count of one file dialog shows none did.
        rig.prompts.files << path << path << path;
        rig.prompts.on_dialog = [](QDialog* d) {
            d->accept();
            return int(QDialog::Accepted);
        };
        rig.tick_in_waits = true;
        int presses = 0;
        // On the fourth wait of the upload every button of the form is clicked once.
        rig.in_waits = [&] {
            if (presses++ != 3)
                return;
            for (QPushButton* b : rig.form->findChildren<QPushButton*>())
                QTest::mouseClick(b, Qt::LeftButton);
        };
        rig.click("btn_fw_load");
        // Confirms the clicks really happened during the transfer.
        QVERIFY(presses > 3);
        QVERIFY(rig.frames().isEmpty());
        QCOMPARE(rig.events.filter("c").size(), 15); // three blocks of five chunks, once
        QCOMPARE(rig.prompts.count("file"), 1);
        QCOMPARE(rig.prompts.count("dialog"), 0);
        QCOMPARE(rig.prompts.count("information") + rig.prompts.count("critical"), 1);
        QCOMPARE(rig.prompts.calls.last().text, QString("Обновление прошивки завершено"));
        // The form is usable again afterwards.
        for (QPushButton* b : rig.form->findChildren<QPushButton*>())
            QVERIFY(b->isEnabled());
        QVERIFY(!rig.form->is_busy());
    }

    // The link drops in the second block: the technician is told it failed and where, never "finished".
    void failed_transfer_reported_as_failure() {
        Rig rig;
        QTemporaryDir dir;
        QFile f(dir.filePath("dfm.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dfmtest::fw_image(600));
        f.close();
        rig.prompts.files << f.fileName();
        // Writes fail after the seventh report, which is two chunks into the second block, so the
        // error names offset 256, where that block starts.
        rig.refuse_writes_after = 7; // five chunks of the first block, two of the second
        LogCapture cap;
        rig.click("btn_fw_load");
        QVERIFY(cap.contains("Error send fw data at offset: 256"));
        QCOMPARE(rig.prompts.calls.last().kind, QString("critical"));
        QCOMPARE(
            rig.prompts.calls.last().text,
            QString("Обновление прошивки не выполнено: Связь прервалась при передаче данных (смещение 256). "
                    "Расходомер может потребовать повторной загрузки прошивки."));
        QVERIFY(!rig.prompts.calls.last().text.contains("завершено"));
        // After the failure the bar is hidden again and the form is no longer busy.
        QVERIFY(rig.progress()->isHidden());
        QVERIFY(!rig.form->is_busy());
    }
};
ZM_TEST(DFMFormTest)
#include "test_dfmform.moc"
