#include "common/applog.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTime>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Set in a child process that ends by exit(): what the test harness itself leaves allocated is no fault
// of the child's and must not change its exit status.
bool g_no_leak_check = false;
} // namespace
extern "C" int __lsan_is_turned_off() {
    return g_no_leak_check ? 1 : 0;
}

class LogsTest : public QObject {
    Q_OBJECT
  private slots:
    void debug_line_format() {
        QCOMPARE(zm::debug_log_line(QtWarningMsg, "12:00:01.002", "x"), QString("12:00:01.002 Warning: x"));
        QCOMPARE(zm::debug_log_line(QtCriticalMsg, "t", "y"), QString("t Critical: y"));
    }

    // A radio name, a server body or a device reply cannot forge a line of its own.
    void outside_text_is_escaped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "ZMD_FUEL_12 Уровень"
                               << "ZMD_FUEL_12 Уровень";
        QTest::newRow("ascii") << "LLS Got len: 9; buf_ptr: 0 ~"
                               << "LLS Got len: 9; buf_ptr: 0 ~";
        QTest::newRow("forged line") << "ZMD\n12:00:00.000 Debug: fake"
                                     << "ZMD\\x0a12:00:00.000 Debug: fake";
        QTest::newRow("controls") << QString("a\rb\tc") + QChar(0x1B) + "d" + QChar(0x7F)
                                  << "a\\x0db\\x09c\\x1bd\\x7f";
    }
    void outside_text_is_escaped() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(zm::log_escape(text), escaped);
        QFile::remove("debug.log");
        zm::debug_log_handler(QtDebugMsg, QMessageLogContext(), "Name: " + text);
        QFile f("debug.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].mid(12), " Debug: Name: " + escaped);
        // The local time of day, to the millisecond.
        const QTime logged = QTime::fromString(lines[0].left(12), "hh:mm:ss.zzz");
        QVERIFY2(logged.isValid(), qPrintable(lines[0]));
        const int off = std::abs(logged.msecsTo(QTime::currentTime()));
        QVERIFY2(off < 2000 || off > 24 * 3600 * 1000 - 2000, qPrintable(lines[0]));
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

    // Once installed, the debug log gathers lines and writes them in batches: none may be lost when the
    // run ends, whether it returns, stops on a fatal message or dies of a crash signal. Each case runs in
    // a child process that ends that way; its debug.log must hold every line it logged.
    void batched_lines_survive_the_end_data() {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("signal"); // 0: a normal exit
        QTest::newRow("exit") << "exit" << 0;
        QTest::newRow("fatal message") << "fatal" << int(SIGABRT);
        QTest::newRow("segmentation fault") << "segv" << int(SIGSEGV);
        QTest::newRow("abort") << "abort" << int(SIGABRT);
    }
    void batched_lines_survive_the_end() {
        QFETCH(QString, end);
        QFETCH(int, signal);
        const QString dir = "child-" + end;
        QVERIFY(QDir().mkpath(dir));
        QFile::remove("debug.log"); // a file this process has open would be taken over by the child
        const QByteArray how = end.toLatin1();
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            if (::chdir(dir.toLocal8Bit().constData()) != 0)
                ::_exit(99);
            zm::install_debug_log();
            for (int i = 0; i < 1000; ++i)
                qDebug().noquote() << "line" << i;
            if (how == "exit") {
                g_no_leak_check = true;
                std::exit(0);
            }
            if (how == "fatal")
                qFatal("the end");
            if (how == "segv")
                std::raise(SIGSEGV);
            std::abort();
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        if (signal == 0) {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        } else {
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), signal);
        }
        QFile f(dir + "/debug.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 1000, qPrintable(QString::number(lines.size())));
        for (int i = 0; i < 1000; ++i)
            QVERIFY2(lines[i].endsWith(QString(" Debug: line %1").arg(i)), qPrintable(lines[i]));
        if (end == "fatal")
            QVERIFY(lines.last().endsWith(" Fatal: the end"));
    }

    // The application log gains a line every two seconds without the adapter: at its cap it becomes
    // "zm.config.tool.1.log" (one old file kept) and a new one begins.
    void app_log_is_capped() {
        zm::init_app_log();
        const QString line(1000, QLatin1Char('a'));
        for (size_t written = 0; written < zm::APP_LOG_CAP * 2 + 4096; written += 1024)
            zm::app_log_record(line);
        QVERIFY(QFileInfo("zm.config.tool.1.log").exists());
        QVERIFY(!QFileInfo("zm.config.tool.2.log").exists());
        QVERIFY(QFileInfo("zm.config.tool.log").size() <= qint64(zm::APP_LOG_CAP));
        QVERIFY(QFileInfo("zm.config.tool.1.log").size() <= qint64(zm::APP_LOG_CAP));
        QVERIFY(QFileInfo("zm.config.tool.1.log").size() > qint64(zm::APP_LOG_CAP) - 2048);
    }
};
ZM_TEST(LogsTest)
#include "test_logs.moc"
