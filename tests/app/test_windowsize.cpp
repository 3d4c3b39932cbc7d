// The main window and each form's window open at the size they were closed at, and a size saved on a
// larger monitor is cut to the screen rather than putting the window's edges out of reach.
#include "common/settings.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QScreen>
#include <QTest>

using namespace zmtest;

class WindowSizeTest : public QObject {
    Q_OBJECT
    static QSize holder_size_after_open(WindowRig& rig) {
        rig.button("btn_config")->click();
        return rig.win->holder() ? rig.win->holder()->size() : QSize();
    }

  private slots:
    // Settings are cleared first, so sizes saved by earlier tests or runs cannot decide what a
    // window opens at.
    void init() {
        zm::open_settings()->clear();
        zm::open_settings("Laser")->setValue("ezcad_port", 0);
    }

    void form_window_keeps_its_size_per_form() {
        WindowRig rig;
        rig.connect_link();
        const QSize first = holder_size_after_open(rig);
        QVERIFY(first.isValid());
        // An odd offset from the default makes a chance match on reopening unlikely.
        const QSize chosen = first + QSize(37, 23);
        rig.win->holder()->resize(chosen);
        rig.win->holder()->close();
        // Events are processed after each close so the holder is gone before the next button opens
        // another.
        QCoreApplication::processEvents();
        QCOMPARE(holder_size_after_open(rig), chosen);
        rig.win->holder()->close();
        QCoreApplication::processEvents();

        // Another form does not take this one's size.
        rig.button("btn_can_device")->click();
        QVERIFY(rig.win->holder());
        // The CAN form must not reuse the configuration form's saved size.
        QVERIFY(rig.win->holder()->size() != chosen);
        rig.win->holder()->close();
        QCoreApplication::processEvents();
    }

    void size_larger_than_the_screen_is_cut_to_it() {
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        {
            WindowRig rig;
            // The main window is closed 600x400 larger than the screen's available area; reopened,
            // it must be exactly that area.
            rig.win->resize(room + QSize(600, 400));
            rig.win->close();
        }
        WindowRig rig;
        QCOMPARE(rig.win->size(), room);
        rig.connect_link();
        // A stored form size three times the screen, written directly into settings, must still
        // open within the screen.
        zm::open_settings("WindowSize")->setValue("ZMConfigDevice", room * 3);
        const QSize opened = holder_size_after_open(rig);
        QVERIFY2(opened.width() <= room.width() && opened.height() <= room.height(),
                 qPrintable(QString("%1x%2").arg(opened.width()).arg(opened.height())));
        rig.win->holder()->close();
    }

    void main_window_keeps_its_size() {
        const QSize chosen(777, 555);
        {
            WindowRig rig;
            rig.win->show();
            rig.win->resize(chosen);
            rig.win->close();
        }
        WindowRig rig;
        QCOMPARE(rig.win->size(), chosen);
    }
};
ZM_TEST(WindowSizeTest)
#include "test_windowsize.moc"
