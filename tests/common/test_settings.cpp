#include "common/settings.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

// The INI holds the LLS PIN and the BLE passwords: it is created, and stays after every save, readable by
// its owner only; an older file readable by others is made private when the tool opens it.
class SettingsTest : public QObject {
    Q_OBJECT
    static constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

  private slots:
    void ini_is_owner_only_data() {
        QTest::addColumn<bool>("existing_public_file");
        QTest::newRow("created by the tool") << false;
        QTest::newRow("left readable by an older version") << true;
    }
    void ini_is_owner_only() {
        QFETCH(bool, existing_public_file);
        const QString path = zm::SETTINGS_FILE;
        QFile::remove(path);
        if (existing_public_file) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[LLSFuel]\npin=1111\n");
            f.close();
            QVERIFY(f.setPermissions(kOwnerOnly | QFile::ReadGroup | QFile::ReadOther));
        }
        // A read alone creates nothing.
        QCOMPARE(zm::open_settings("LLSFuel")->value("pin", "none").toString(),
                 QString(existing_public_file ? "1111" : "none"));
        QCOMPARE(QFile::exists(path), existing_public_file);
        for (const char* pin : {"64027153", "12345678"}) {
            zm::open_settings("LLSFuel")->setValue("pin", pin); // written when it goes, as the tool does
            QCOMPARE(QFile(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser), kOwnerOnly);
        }
        QCOMPARE(zm::open_settings("LLSFuel")->value("pin").toString(), QString("12345678"));
    }
};
ZM_TEST(SettingsTest)
#include "test_settings.moc"
