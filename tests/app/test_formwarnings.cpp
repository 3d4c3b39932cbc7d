// Qt's own warnings at start and when a form or dialog opens: a technician who runs the tool with
// QT_FATAL_WARNINGS=1 (or reads its console) must see none. Most come from setupUi wiring slots by name,
// where a method named on_<something> that no child matches earns a warning.
#include "app/desk_dialogs.h"
#include "common/settings.h"
#include "lls/calibrationpanel.h"
#include "lls/llstab.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QMutex>
#include <QTest>
#include <functional>
#include <memory>

using namespace zmtest;

namespace {
// Every warning (and worse) said while it lives; debug lines pass through untouched.
class WarningTrap {
  public:
    WarningTrap() {
        active = this;
        previous = qInstallMessageHandler(&WarningTrap::handler);
    }
    ~WarningTrap() {
        qInstallMessageHandler(previous);
        active = nullptr;
    }
    QStringList said() const {
        QMutexLocker lock(&mutex);
        return lines;
    }

  private:
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
        if (type == QtDebugMsg || type == QtInfoMsg) {
            if (active && active->previous)
                active->previous(type, ctx, msg);
            return;
        }
        // The offscreen platform's own note on every top-level window: it says nothing about the tool.
        if (msg == QLatin1String("This plugin does not support propagateSizeHints()"))
            return;
        if (active) {
            QMutexLocker lock(&active->mutex);
            active->lines << msg;
        }
    }
    static inline WarningTrap* active = nullptr;
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QStringList lines;
};
} // namespace

class FormWarningsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // The BLE form's bridge on any free port, so this program runs beside others that open it.
        zm::open_settings("Laser")->setValue("ezcad_port", 0);
    }

    void opening_a_form_says_no_warning_data() {
        QTest::addColumn<QString>("button");
        for (const char* b : {"btn_dfm_device", "btn_can_device", "btn_ble_device", "btn_dut_device",
                              "btn_config", "btn_ble_base_device", "btn_lls_on_usb_rs485_adapter"})
            QTest::newRow(b) << QString(b);
    }
    void opening_a_form_says_no_warning() {
        QFETCH(QString, button);
        WarningTrap trap;
        {
            WindowRig rig;
            rig.connect_link();
            rig.button(button.toLatin1().constData())->click();
            QCoreApplication::processEvents();
            if (rig.win->holder())
                rig.win->holder()->close();
        }
        QVERIFY2(trap.said().isEmpty(), qPrintable(trap.said().join('\n')));
    }

    void opening_a_dialog_says_no_warning_data() {
        add_dialog_rows();
        QTest::newRow("lls tab") << MakeWidget([] { return new LLSTab; });
        QTest::newRow("calibration") << MakeWidget([] { return new CalibrationPanel; });
    }
    void opening_a_dialog_says_no_warning() {
        QFETCH(MakeWidget, make);
        WarningTrap trap;
        {
            std::unique_ptr<QWidget> w(make());
            w->show();
            QCoreApplication::processEvents();
        }
        QVERIFY2(trap.said().isEmpty(), qPrintable(trap.said().join('\n')));
    }
};
ZM_TEST(FormWarningsTest)
#include "test_formwarnings.moc"
