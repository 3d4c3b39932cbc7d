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
