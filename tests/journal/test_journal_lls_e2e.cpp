// The LLS sensors form opened from the main window, the simulated adapter playing a sensor: what the
// technician does there reaches the main window's journal as exactly the matching entries, each once the
// sensor answered, and a write the sensor refused is journalled as refused.
#include "app/zmconfigtool.h"
#include "common/clock.h"
#include "journal/journalwait.h"
#include "journal/servicejournal.h"
#include "lls/ctvaluesinputdialog.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/llssimsensor.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zmtest;
using zmsim::Report;

namespace {
struct Rig : WindowRig {
    LLSSimSensor::Line line{{3}};
    ZMLLSDevice* form = nullptr;

    Rig() {
        sim.s->on_write = [this](const Report& r) {
            if (r.size() < 6 || r[0] != 9 || r[1] != 1)
                return;
            const QByteArray frame(reinterpret_cast<const char*>(r.data() + 6), std::min<int>(r[5], 58));
            const QByteArray reply = line.feed(frame, zm::now_ms());
            for (int at = 0; at < reply.size(); at += 20) {
                const QByteArray part = reply.mid(at, 20);
                QByteArray packet(63, '\0');
                packet[0] = 6;
                packet[4] = static_cast<char>(part.size());
                packet.replace(5, part.size(), part);
                sim.push_packet(packet);
            }
        };
        connect_link();
    }
    void tick() {
        zm::testing::advance_clock(500);
        form->on_idle_inner();
        pump();
    }
};

QString row(const t_journal_entry& e) {
    return QStringList{e.action, e.outcome, e.subject, e.old_value, e.new_value}.join('|');
}
} // namespace

class JournalLLSEndToEndTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { zm::testing::use_manual_clock(); }
    void cleanup() { zm::testing::use_real_clock(); }

    void save_calibration_and_refusal_become_entries() {
        Rig r;
        ServiceJournal* journal = zm::service_journal();
        QVERIFY(journal);
        auto* technician = r.win->findChild<QLineEdit*>("le_technician");
        technician->setText("Петров");
        emit technician->editingFinished();

        r.form = r.open<ZMLLSDevice>("btn_dut_device");
        QVERIFY(r.form);
        r.pump();
        LLSTab* tab = r.form->tabs().value(0);
        QCOMPARE(int(tab->sensor_address), 3);
        QVERIFY(tab->findChild<QPushButton*>("btn_save_changes")->isEnabled());
        LLSSimSensor* sensor = r.line.sensor(3);
        const QString old_avg = QString::number(sensor->param(zm::LLS_P_AVG_STAGES).number());
        const QString serial = QString::number(sensor->param(zm::LLS_P_SERIAL).number());
        // Loading the sensor wrote nothing.
        QCOMPARE(journal_entries(*journal).size(), 0);

        // A parameter save.
        tab->findChild<QLineEdit*>("le_avg_interval")->setText("25");
        tab->findChild<QPushButton*>("btn_save_changes")->click();
        r.tick();
        QCOMPARE(sensor->param(zm::LLS_P_AVG_STAGES).number(), 25);

        // A full-level calibration, typed into its input box.
        r.prompts.on_dialog = [](QDialog* d) {
            if (auto* in = qobject_cast<QInputDialog*>(d))
                in->setIntValue(900);
            if (auto* ct = qobject_cast<CTValuesInputDialog*>(d)) {
                ct->findChild<QLineEdit*>("le_dut_value")->setText("3000");
                ct->findChild<QLineEdit*>("le_dut_volume")->setText("75");
            }
            d->accept();
            return int(QDialog::Accepted);
        };
        tab->findChild<QPushButton*>("btn_calibrate_full")->click();
        for (int i = 0; i < 4; ++i)
            r.tick();
        QCOMPARE(sensor->param(zm::LLS_P_NORM_VALUE_MAX).number(), 900);

        // A calibration record: its entry, then the table the sensor holds afterwards.
        tab->on_btn_ct_add_record_clicked();
        for (int i = 0; i < 3; ++i)
            r.tick();
        QString table;
        for (const zm::t_ct_record& rec : sensor->ct_records())
            table += QString("%1;%2\n").arg(rec.value).arg(rec.volume);
        QVERIFY(table.contains("3000;75\n"));

        // A write with a PIN the sensor does not take.
        tab->pin = "11111111";
        tab->findChild<QLineEdit*>("le_avg_interval")->setText("30");
        tab->findChild<QPushButton*>("btn_save_changes")->click();
        r.tick();
        QCOMPARE(sensor->param(zm::LLS_P_AVG_STAGES).number(), 25);
        for (int i = 0; i < 3; ++i)
            r.tick(); // polls and reads only: nothing more to journal

        QCOMPARE(journal_flush(*journal).first, 0);
        QVector<t_journal_entry> got = journal_entries(*journal);
        QStringList rows;
        for (const t_journal_entry& e : got) {
            rows << row(e);
            QCOMPARE(e.device_kind, QString("lls"));
            QCOMPARE(e.device_id, serial);
            QCOMPARE(e.device_address, QString("3"));
            QCOMPARE(e.technician, QString("Петров"));
            QVERIFY(!e.device_info.isEmpty());
            QVERIFY(!e.detail.contains("11111111") && !e.detail.contains("64027153"));
        }
        rows.sort();
        const QString avg = zm::lls_param_name(zm::LLS_P_AVG_STAGES);
        QStringList expected = {"calibrate_full|ok|||900", "ct_add|ok|||3000;75", "ct_table|ok|||",
                                "param_write|ok|" + avg + "|" + old_avg + "|25",
                                "param_write|refused|" + avg + "|25|30"};
        expected.sort();
        QCOMPARE(rows, expected);
        for (const t_journal_entry& e : got) {
            if (e.action == "ct_table")
                QCOMPARE(e.detail, table);
            if (e.outcome == "refused")
                QCOMPARE(e.detail, QString("ПИН-код не принят"));
        }
    }
};

ZM_TEST(JournalLLSEndToEndTest)
#include "test_journal_lls_e2e.moc"
