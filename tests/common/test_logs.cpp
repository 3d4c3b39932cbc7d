#include "common/applog.h"
#include "support/test_registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <thread>

class LogsTest : public QObject {
    Q_OBJECT
  private slots:
    void debug_line_format() {
        QCOMPARE(zm::debug_log_line(QtWarningMsg, "12:00:01.002", "x"), QString("12:00:01.002 Warning: x"));
        QCOMPARE(zm::debug_log_line(QtCriticalMsg, "t", "y"), QString("t Critical: y"));
    }

    // Two threads logging at once must leave whole lines.
    void debug_log_from_two_threads() {
        QFile::remove("debug.log");
        auto writer = [](const char* who) {
            for (int i = 0; i < 200; ++i)
                zm::debug_log_handler(QtDebugMsg, QMessageLogContext(),
                                      QString("%1 message %2").arg(who).arg(i));
        };
        std::thread a(writer, "worker");
        std::thread b(writer, "gui");
        a.join();
        b.join();
        QFile f("debug.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 400);
        const QRegularExpression re(R"(^\d\d:\d\d:\d\d\.\d\d\d Debug: (worker|gui) message \d+$)");
        for (const QString& l : lines)
            QVERIFY2(re.match(l).hasMatch(), qPrintable(l));
    }

    // The file stays open between lines, yet a removed file is recreated (losing no later line), and at
    // its cap it is renamed to ".1" (one old file kept) and a new one begins.
    void debug_log_file_reopens_and_rotates() {
        QFile::remove("cap.log");
        QFile::remove("cap.log.1");
        auto read = [](const char* name) {
            QFile f(name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        zm::DebugLogFile log("cap.log", 25);
        log.write("line 1 ----\n"); // 12 bytes
        QVERIFY(QFile::remove("cap.log"));
        log.write("line 2 ----\n");
        QCOMPARE(read("cap.log"), QByteArray("line 2 ----\n"));
        log.write("line 3 ----\n"); // 24 bytes: still under the cap
        log.write("line 4 ----\n"); // would pass it: rotated first
        QCOMPARE(read("cap.log.1"), QByteArray("line 2 ----\nline 3 ----\n"));
        QCOMPARE(read("cap.log"), QByteArray("line 4 ----\n"));
        log.write("line 5 ----\n");
        log.write("line 6 ----\n");
        QCOMPARE(read("cap.log.1"), QByteArray("line 4 ----\nline 5 ----\n"));
        QCOMPARE(read("cap.log"), QByteArray("line 6 ----\n"));
    }

    void string_to_log_writes_app_log() {
        zm::init_app_log();
        zm::StringToLog(QString());
        zm::StringToLog("Проверка записи");
        QFile f("zm.config.tool.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QRegularExpression(R"(\[\d\d:\d\d:\d\d\] Проверка записи)")));
        QCOMPARE(text.count("Проверка"), 1);
    }
};
ZM_TEST(LogsTest)
#include "test_logs.moc"
