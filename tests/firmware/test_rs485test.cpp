/*
 * Drives the main window's RS485 test button on a WindowRig. ScriptedPrompts supplies the chosen
 * file and records every dialog, the simulated adapter records every report written to it, and a
 * delay hook records sleeps. bus_stream joins the chunk payloads of the written reports so they
 * can be compared with a literal byte string. The tests send a 32-byte image, refuse unusable
 * files before anything goes out, and press the button without a link.
 */
#include "app/zmconfigtool.h"
#include "fwtestutil.h"
#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/log_capture.h"
#include "support/scripted_prompts.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QFile>
#include <QTest>

using namespace zmtest;
using namespace zmsim;

namespace {
// Returns the path only when the whole of `data` was written; otherwise it returns an empty
// string.
QString write_file(const QString& name, const QByteArray& data) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return {};
    return name;
}
// A file of `size` bytes that takes no room on disk.
QString sparse_file(const QString& name, qint64 size) {
    QFile f(name);
    // resize extends the new file to `size` without writing any data.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return {};
    return name;
}
} // namespace

// The main window's hidden "RS485 Test" button sends a firmware image to the bus through the exchanger.
class Rs485TestButtonTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowRig> rig;
    SimControl* sim = nullptr;
    ZMConfigTool* win = nullptr;
    ScriptedPrompts* prompts = nullptr;
    // Sleep requests in milliseconds, cleared for each test in init.
    QStringList waits;

    // Chunk payloads of the bus packets the adapter received, joined.
    QByteArray bus_stream() {
        QByteArray out;
        for (const Report& r : sim->written()) {
            // Only reports that start 9, 1, 2 carry chunks. Byte 5 holds the chunk length and the
            // payload starts at byte 6.
            if (r[0] != 9 || r[1] != 1 || r[2] != 2)
                continue;
            out += QByteArray(reinterpret_cast<const char*>(r.data()) + 6, r[5]);
        }
        return out;
    }

  private slots:
    // Each test gets a fresh rig and an empty sleep list. cleanup clears the hook before the rig
    // goes, because the hook captures this object.
    void init() {
        rig = std::make_unique<WindowRig>();
        sim = &rig->sim;
        win = rig->win.get();
        prompts = &rig->prompts;
        waits.clear();
        zm::testing::set_delay_hook([this](int ms) { waits << QString::number(ms); });
    }
    void cleanup() {
        zm::testing::set_delay_hook(nullptr);
        rig.reset();
    }

    void sends_header_and_data_to_the_bus() {
        win->exchanger()->Connect();
        LogCapture log;
        prompts->files << write_file("fw32.bin", fwtest::image(32));
        win->on_btn_rs485_test_clicked();

        QCOMPARE(prompts->calls.size(), 1);
        QCOMPARE(prompts->calls[0].kind, QString("file"));
        QCOMPARE(prompts->calls[0].title, QString("Открыть файл"));
        QCOMPARE(prompts->calls[0].text, QString("bin files (*.bin)"));
        // Every written report carries the same five-byte header.
        for (const Report& r : sim->written())
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.data()), 5),
                     QByteArray::fromHex("0901020000"));
        // The stream is two messages that begin with the same four bytes.
        QCOMPARE(bus_stream(),
                 QByteArray::fromHex("3b98adfd2800905678cefa1f262d343b424950575e656c737a81888f969"
                                     "da4abb2b9c0c7ced55628"
                                     "3b98adfd0a0091dca556"));
        // Sleeps of 35 and then 200 ms follow each message, and one 2000 ms sleep comes after the
        // messages.
        QCOMPARE(waits, QStringList({"35", "200", "35", "200", "2000"}));
        QVERIFY(log.contains("] fw load OK. Size: 32"));
        QVERIFY(log.contains("] fw_size: 32; sent: 31"));
    }

    // Rows for files the button refuses. The first prompt is the file dialog and the second is the
    // warning shown with this text. Files over 4194304 bytes are refused by size.
    void unusable_file_sends_nothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("dialog cancelled") << QString() << "Файл прошивки отсутствует.";
        QTest::newRow("missing") << "no-such.bin"
                                 << "Файл прошивки отсутствует.";
        QTest::newRow("empty") << write_file("empty.bin", {}) << "Файл прошивки пуст.";
        QTest::newRow("shorter than header")
            << write_file("short.bin", fwtest::image(30))
            << "Файл прошивки слишком короткий: 30 байт, меньше заголовка (31 байт).";
        // A wrong pick (a disk image, a video) is refused before it is read into memory.
        QTest::newRow("larger than 4 MiB")
            << sparse_file("big.bin", 4 * 1024 * 1024 + 1)
            << "Файл прошивки слишком большой: 4194305 байт, допустимо не более 4194304 байт.";
    }
    void unusable_file_sends_nothing() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        win->exchanger()->Connect();
        prompts->files << file;
        win->on_btn_rs485_test_clicked();
        QCOMPARE(prompts->calls.size(), 2);
        QCOMPARE(prompts->calls[1].kind, QString("warning"));
        QCOMPARE(prompts->calls[1].title, QString("Обновление прошивки"));
        QCOMPARE(prompts->calls[1].text, text);
        // A refused file leads to no write and no sleep.
        QVERIFY(sim->written().empty());
        QVERIFY(waits.isEmpty());
    }

    // Without Connect, the first send fails at offset 0. The failure is logged, nothing is
    // written, and the file dialog stays the only prompt.
    void without_link_the_failure_is_logged() {
        LogCapture log;
        prompts->files << write_file("fw.bin", fwtest::image(100));
        win->on_btn_rs485_test_clicked();
        QVERIFY(sim->written().empty());
        QVERIFY(waits.isEmpty());
        QVERIFY(log.contains("] Error send fw data at offset: 0"));
        QCOMPARE(prompts->calls.size(), 1); // a test button: no box about the outcome
    }
};

ZM_TEST(Rs485TestButtonTest)
#include "test_rs485test.moc"
