/*
 * Runs lupdate over the whole source tree into a temporary copy of the English .ts file, so any
 * new tr() text is added to it, then reads the updated file as XML. It fails when any translation
 * is marked unfinished or is empty, listing each one by context and source text.
 */
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Every tr() text in the sources and forms must have a finished English translation.
class TranslationsTest : public QObject {
    Q_OBJECT
  private slots:
    void english_is_complete() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString ts = tmp.filePath("en.ts");
        QVERIFY(QFile::copy(QString(ZM_SOURCE_DIR) + "/translations/zm_config_tool_qt_en.ts", ts));
        // QFile::copy keeps the source file's permissions, which may be read-only, and lupdate has
        // to rewrite the copy.
        QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        lupdate.start(ZM_LUPDATE,
                      {"-silent", "-no-obsolete", "-locations", "none", "-source-language", "ru_RU",
                       "-target-language", "en_US", QString(ZM_SOURCE_DIR) + "/src", "-ts", ts});
        // lupdate scans every source and form under src, so it is given up to two minutes.
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);

        QFile f(ts);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QStringList missing;
        QString context, source;
        int messages = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // A context's name comes before its messages, and a source before its translation, so
            // both strings belong to the current message when its translation is read.
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")) {
                ++messages;
                const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
                const QString text = xml.readElementText();
                if (unfinished || text.isEmpty())
                    missing << context + ": " + source;
            }
        }
        QVERIFY(!xml.hasError());
        // Without this, a file with no messages would pass with nothing missing.
        QVERIFY(messages > 0);
        QVERIFY2(missing.isEmpty(), qPrintable("No English translation for:\n" + missing.join('\n')));
    }
};
ZM_TEST(TranslationsTest)
#include "test_translations.moc"
