#include "adapter/zmconfigdevice.h"
#include "app/zmconfigtool.h"
#include "calibration/pouringwizard.h"
#include "devices/zmbasedevice.h"
#include "devices/zmdeviceholder.h"
#include "flowmeter/zmdfmdevice.h"
#include "link/tchidexchanger.h"
#include "lls/llspouringtarget.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/simulated_adapter.h"
#include "support/looping_prompts.h"
#include "support/test_registry.h"

#include "common/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace zmtest;
using namespace zmsim;

namespace {
// One way a form opens a box: the main window's button that opens the form, what the technician does
// on it, and the kind of box that then runs its own event loop.
struct BoxCase {
    const char* name;
    const char* form_button;
    const char* box_kind;
    std::function<void(ZMBaseDevice*)> open_box;
};

template <class Form> std::function<void(ZMBaseDevice*)> slot(void (Form::*method)()) {
    return [method](ZMBaseDevice* f) { (qobject_cast<Form*>(f)->*method)(); };
}

const BoxCase kCases[] = {
    {"flow meter address", "btn_dfm_device", "dialog", slot(&ZMDFMDevice::on_btn_set_modbus_address_clicked)},
    {"flow meter pulses per litre", "btn_dfm_device", "dialog", slot(&ZMDFMDevice::on_btn_set_ppl_clicked)},
    {"flow meter firmware file", "btn_dfm_device", "file", slot(&ZMDFMDevice::on_btn_fw_update_clicked)},
    {"flow meter firmware load file", "btn_dfm_device", "file", slot(&ZMDFMDevice::on_btn_fw_load_clicked)},
    {"adapter firmware file", "btn_config", "file", slot(&ZMConfigDevice::on_btn_fw_update_clicked)},
    {"adapter save question", "btn_config", "question",
     [](ZMBaseDevice* f) {
         // Save asks only once every setting was read: the adapter answers the chain of reads first.
         f->on_idle_inner();
         auto* holder = qobject_cast<ZMDeviceHolder*>(f->window());
         for (int id = 0; id < 7; ++id) {
             QByteArray p(63, '\0');
             p[0] = 11;
             p[1] = char(id);
             p[2] = id == 4 || id == 5 ? char(0x80) : char(1); // speeds 9600 (0x2580), the rest 1
             p[3] = id == 4 || id == 5 ? char(0x25) : char(0);
             holder->dispatch_packet(reinterpret_cast<uint8_t*>(p.data()));
         }
         qobject_cast<ZMConfigDevice*>(f)->on_btn_save_clicked();
     }},
    {"LLS new sensor dialog", "btn_dut_device", "dialog",
     [](ZMBaseDevice* f) {
         auto* tabs = f->findChild<QTabWidget*>("tabWidget");
         qobject_cast<ZMLLSDevice*>(f)->on_tabWidget_tabBarClicked(tabs->count() - 1);
     }},
    {"LLS sensor firmware file", "btn_dut_device", "file",
     [](ZMBaseDevice* f) { f->findChild<LLSTab*>()->on_btn_fw_update_clicked(); }},
    {"LLS pouring resumption question", "btn_dut_device", "question",
     [](ZMBaseDevice* f) {
         // A calibration left unfinished for the tab's sensor: the wizard asks whether to carry on.
         auto* tab = f->findChild<LLSTab*>();
         t_pouring_session kept;
         kept.volume = 1000;
         kept.plan = {0, 500, 1000};
         kept.band = 2;
         kept.seconds = 10;
         kept.points = {{0, 120}};
         QDir().mkpath(t_pouring_session::FOLDER);
         QFile file(t_pouring_session::file_for(QStringLiteral("lls_%1").arg(tab->sensor_address)));
         if (file.open(QIODevice::WriteOnly))
             file.write(kept.to_json());
         file.close();
         PouringWizard::open_for(new LLSPouringTarget(tab), tab);
     }},
    {"LLS pouring CSV file", "btn_dut_device", "dialog",
     [](ZMBaseDevice* f) {
         auto* tab = f->findChild<LLSTab*>();
         QFile::remove(t_pouring_session::file_for(QStringLiteral("lls_%1").arg(tab->sensor_address)));
         if (PouringWizard* w = PouringWizard::open_for(new LLSPouringTarget(tab), tab))
             w->on_btn_save_csv_clicked();
     }},
};
} // namespace

// Whatever closes a form while one of its boxes runs a nested event loop, the form is not deleted under
// its own code, the box closes, nothing more is sent for the form, and the main window goes on.
class LifecycleTest : public QObject {
    Q_OBJECT
  private slots:
    void form_closed_inside_a_box_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("pull"); // the adapter is pulled; otherwise the holder is closed
        for (int i = 0; i < int(sizeof kCases / sizeof kCases[0]); ++i) {
            QTest::newRow(qPrintable(QString("%1, adapter pulled").arg(kCases[i].name))) << i << true;
            QTest::newRow(qPrintable(QString("%1, window closed").arg(kCases[i].name))) << i << false;
        }
    }
    void form_closed_inside_a_box() {
        QFETCH(int, index);
        QFETCH(bool, pull);
        const BoxCase& c = kCases[index];

        LoopingPrompts prompts;
        SimControl sim;
        ZMConfigTool win(sim.port());
        win.exchanger()->Connect();
        QVERIFY(win.is_connected());

        QPointer<ZMBaseDevice> form;
        QPointer<ZMDeviceHolder> holder;
        size_t written_at_close = 0;
        bool box_returned = false;
        prompts.on_holder = [&](QDialog* d) {
            holder = qobject_cast<ZMDeviceHolder*>(d);
            form = holder->device();
            c.open_box(form);
            box_returned = true;
        };
        prompts.inside_kind = c.box_kind;
        prompts.inside = [&] {
            if (pull) {
                sim.set([](SimAdapterState& s) { s.unplugged = true; });
                while (win.exchanger()->loop_pass() == tcBaseExchanger::Pass::Busy) {
                }
            } else {
                holder->close();
            }
            written_at_close = sim.written().size();
        };

        win.findChild<QPushButton*>(c.form_button)->click();

        QVERIFY(box_returned);
        QCOMPARE(prompts.boxes.first().kind, QString("dialog")); // the holder
        bool box_seen = false;
        for (const auto& b : prompts.boxes.mid(1)) {
            if (b.kind != c.box_kind)
                continue;
            box_seen = true;
            QVERIFY2(!b.ended_itself, "the box stayed open after its form closed");
            break;
        }
        QVERIFY(box_seen);
        QVERIFY(holder.isNull());
        QVERIFY(form.isNull());
        QVERIFY(win.holder() == nullptr);
        QCOMPARE(sim.written().size(), written_at_close);
        QCOMPARE(win.is_connected(), !pull);

        // The main window connects again as usual once the adapter is back.
        sim.set([](SimAdapterState& s) { s.unplugged = false; });
        win.exchanger()->Connect();
        QVERIFY(win.is_connected());
    }

    // The adapter pulled in the middle of a firmware upload: one failure box that names the cause and
    // what state the device may be left in, then the form closes as usual. The window's X or Esc is
    // refused instead: the image goes whole.
    void upload_interrupted_data() {
        QTest::addColumn<QString>("form_button");
        QTest::addColumn<bool>("pull");
        QTest::addColumn<QString>("result");
        const QString failed =
            "critical: Обновление прошивки не выполнено: Связь прервалась при передаче данных";
        QTest::newRow("flow meter, adapter pulled")
            << "btn_dfm_device" << true
            << failed + " (смещение 256). Расходомер может потребовать повторной загрузки прошивки.";
        QTest::newRow("LLS sensor, adapter pulled")
            << "btn_dut_device" << true
            << failed + " (смещение 291). Датчик может потребовать повторной загрузки прошивки.";
        QTest::newRow("flow meter, window closed")
            << "btn_dfm_device" << false << "information: Обновление прошивки завершено";
        QTest::newRow("LLS sensor, window closed")
            << "btn_dut_device" << false << "information: Обновление прошивки завершено";
    }
    void upload_interrupted() {
        QFETCH(QString, form_button);
        QFETCH(bool, pull);
        QFETCH(QString, result);
        QTemporaryDir dir;
        QFile f(dir.filePath("fw.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray image(2000, '\x11');
        image.replace(0, 4, QByteArray::fromHex("5678cefa"));
        f.write(image);
        f.close();

        LoopingPrompts prompts;
        prompts.file = f.fileName();
        SimControl sim;
        ZMConfigTool win(sim.port());
        win.exchanger()->Connect();
        QPointer<ZMBaseDevice> form;
        QPointer<ZMDeviceHolder> holder;
        prompts.on_holder = [&](QDialog* d) {
            holder = qobject_cast<ZMDeviceHolder*>(d);
            form = holder->device();
            if (auto* dfm = qobject_cast<ZMDFMDevice*>(form))
                dfm->on_btn_fw_load_clicked();
            else
                form->findChild<LLSTab*>()->on_btn_fw_update_clicked();
        };
        int waits = 0;
        bool open_after_close = false;
        zm::testing::set_delay_hook([&](int) {
            if (++waits != 8)
                return;
            if (pull) {
                sim.set([](SimAdapterState& s) { s.unplugged = true; });
                while (win.exchanger()->loop_pass() == tcBaseExchanger::Pass::Busy) {
                }
            } else {
                holder->close();
                open_after_close = !holder->is_closed();
            }
            // The form hears it when its transfer next lets events through.
            QCoreApplication::processEvents();
        });
        win.findChild<QPushButton*>(form_button)->click();
        zm::testing::set_delay_hook(nullptr);

        QVERIFY(waits >= 8);
        QVERIFY(form.isNull());
        QVERIFY(win.holder() == nullptr);
        QCOMPARE(open_after_close, !pull);
        QStringList results;
        for (const auto& b : prompts.boxes) {
            if (b.kind == "information" || b.kind == "critical")
                results << b.kind + ": " + b.text;
        }
        QCOMPARE(results, QStringList{result});
    }
};
ZM_TEST(LifecycleTest)
#include "test_lifecycle.moc"
