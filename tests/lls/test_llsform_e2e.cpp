// The LLS sensors form opened as the main window opens it, with the simulated adapter playing two LLS
// sensors behind its RS485 port and returning their replies split over several receive packets.
#include "app/zmconfigtool.h"
#include "common/clock.h"
#include "devices/zmdeviceholder.h"
#include "link/tchidexchanger.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/llssimsensor.h"
#include "simlib/simulated_adapter.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace zmtest;
using namespace zmsim;

namespace {
constexpr int kReplyChunk = 20; // the adapter hands long replies over in pieces

struct Bench : WindowRig {
    LLSSimSensor::Line line{{3, 7}};
    QSet<int> silent;           // addresses whose requests get no answer
    QList<QByteArray> requests; // every LLS request put on the line
    ZMLLSDevice* form = nullptr;

    Bench() {
        sim.s->on_write = [this](const Report& r) {
            if (r.size() < 6 || r[0] != 9 || r[1] != 1)
                return;
            const QByteArray frame(reinterpret_cast<const char*>(r.data() + 6), std::min<int>(r[5], 58));
            requests << frame;
            if (frame.size() > 1 && silent.contains(uint8_t(frame[1])))
                return;
            sim.push_rs485_reply(line.feed(frame, zm::now_ms()), kReplyChunk);
        };
        connect_link();
        form = open<ZMLLSDevice>("btn_dut_device");
    }
    void tick() {
        zm::testing::advance_clock(500);
        form->on_idle_inner();
        pump();
    }
    QString text(LLSTab* tab, const char* name) {
        if (auto* l = tab->findChild<QLabel*>(name))
            return l->text();
        return tab->findChild<QLineEdit*>(name)->text();
    }
    QList<int> param_reads(uint8_t address) {
        QList<int> idx;
        for (const QByteArray& f : requests)
            if (f.size() == 48 && uint8_t(f[1]) == address && uint8_t(f[2]) == 0xF0 && f[14] == 0)
                idx << uint8_t(f[12]);
        return idx;
    }
};
} // namespace

class LLSFormEndToEndTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    void finds_loads_shows_saves_and_loses_sensors() {
        Bench b;
        QVERIFY(b.form);
        QCOMPARE(b.win->holder()->windowTitle(), QString("Данные ДУТ/LLS"));
        LLSTab* first = b.form->tabs().value(0);

        // Searching: the first tab asks address 255 as soon as the form opens and adopts the sensor that
        // answers.
        b.pump();
        QCOMPARE(b.param_reads(255), QList<int>{0});
        QCOMPARE(int(first->sensor_address), 3);
        QList<int> all;
        for (int i = 1; i < 26; ++i)
            all << i;
        QCOMPARE(b.param_reads(3), all); // one read after each parameter reply, in index order
        QVERIFY(first->findChild<QPushButton*>("btn_save_changes")->isEnabled());
        QCOMPARE(b.text(first, "le_avg_interval"),
                 QString::number(b.line.sensor(3)->param(zm::LLS_P_AVG_STAGES).number()));

        // Data phase: every tick reads the live data.
        b.requests.clear();
        b.tick();
        QCOMPARE(b.requests.size(), 1);
        QCOMPARE(b.requests.value(0).left(3), QByteArray::fromHex("310306"));
        const zm::t_lls_data live = b.line.sensor(3)->live_data(zm::now_ms());
        QCOMPARE(b.text(first, "lbl_t"), QString::number(live.temperature));
        QCOMPARE(b.text(first, "lbl_n"), QString::number(live.level));
        QCOMPARE(b.text(first, "lbl_f_cur"), QString::number(live.frequency));

        // A second sensor in its own tab; data reads then alternate.
        LLSTab* second = b.form->add_sensor_tab("Бак 2", 7);
        b.tick();
        QCOMPARE(b.param_reads(7).size(), 26);
        b.requests.clear();
        b.tick();
        b.tick();
        QCOMPARE(b.requests.size(), 2);
        QCOMPARE(QSet<int>({uint8_t(b.requests[0][1]), uint8_t(b.requests[1][1])}), QSet<int>({3, 7}));
        QCOMPARE(b.text(second, "lbl_t"),
                 QString::number(b.line.sensor(7)->live_data(zm::now_ms()).temperature));

        // Save: the write carries the PIN, the sensor takes it and its reply clears the queue entry.
        second->findChild<QLineEdit*>("le_avg_interval")->setText("25");
        second->findChild<QPushButton*>("btn_save_changes")->click();
        QCOMPARE(b.form->queue().size(), 1);
        b.requests.clear();
        b.tick();
        QCOMPARE(b.requests.size(), 1);
        const QByteArray write = b.requests[0];
        QCOMPARE(write.left(3), QByteArray::fromHex("3107f0"));
        QCOMPARE(write.mid(3, 8), QByteArray("64027153"));
        QCOMPARE(int(write[14]), 1);
        QVERIFY(b.form->queue().isEmpty());
        QCOMPARE(b.line.sensor(7)->param(zm::LLS_P_AVG_STAGES).number(), 25);

        // The first sensor stops answering: after 6 s the tab says so and searches again.
        b.silent << 3 << 255;
        for (int i = 0; i < 13; ++i)
            b.tick();
        QCOMPARE(b.text(first, "lbl_info"), QString("Ошибка получения данных от датчика 3"));
        QCOMPARE(int(first->sensor_address), 255);
        b.requests.clear();
        b.tick();
        QCOMPARE(b.requests.value(0).left(3), QByteArray::fromHex("31fff0"));
    }
};
ZM_TEST(LLSFormEndToEndTest)
#include "test_llsform_e2e.moc"
