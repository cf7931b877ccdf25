#include "modules/ksef/ksefsettings.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace garo;

// The KSeF settings of the workshop in the settings table, and the workstation's token file.
class TestKsefSettings : public QObject
{
    Q_OBJECT

private slots:
    void settingsRoundTrip();
    void tokenFile();
    void maskedToken_data();
    void maskedToken();
};

void TestKsefSettings::settingsRoundTrip()
{
    test::TestDatabase db;
    const KsefSettings fresh = readKsefSettings(db.db());
    QCOMPARE(fresh.environment, KsefEnvironment::Test);
    QVERIFY(!fresh.sendOnIssue);
    QCOMPARE(fresh.apiBase(), "https://api-test.ksef.mf.gov.pl/v2");
    QCOMPARE(fresh.qrBase(), "https://qr-test.ksef.mf.gov.pl");

    writeKsefSettings(db.db(),
                      {.environment = KsefEnvironment::Custom,
                       .customAddress = " http://127.0.0.1:4321/v2/ ",
                       .sendOnIssue = true});
    KsefSettings read = readKsefSettings(db.db());
    QCOMPARE(read.environment, KsefEnvironment::Custom);
    QCOMPARE(read.apiBase(), "http://127.0.0.1:4321/v2");
    QVERIFY(read.sendOnIssue);

    writeKsefSettings(db.db(), {.environment = KsefEnvironment::Production});
    read = readKsefSettings(db.db());
    QCOMPARE(read.apiBase(), "https://api.ksef.mf.gov.pl/v2");
    QCOMPARE(read.qrBase(), "https://qr.ksef.mf.gov.pl");
    QVERIFY(read.customAddress.isEmpty());
    QVERIFY(!read.sendOnIssue);
}

void TestKsefSettings::tokenFile()
{
    QTemporaryDir dir;
    const QString path = ksefTokenPath(Config(dir.path()));
    QCOMPARE(QFileInfo(path).dir().path(), dir.path());
    QCOMPARE(readKsefToken(path), QString());
    // A file left wider open by someone is replaced by one only its user reads.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("stary");
    old.close();
    QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    writeKsefToken(path, QStringLiteral("  20261216-EC-ABC|sekret \n"));
    QCOMPARE(readKsefToken(path), "20261216-EC-ABC|sekret");
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QVERIFY(!QFile::exists(path + ".new"));
    writeKsefToken(path, QString());
    QVERIFY(!QFile::exists(path));
}

void TestKsefSettings::maskedToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("masked");
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("short") << "abc" << QString(8, QChar(0x2022));
    QTest::newRow("long") << "20261216-EC-ABCDEFGH|x"
                          << QString("2026") + QString(18, QChar(0x2022));
}

void TestKsefSettings::maskedToken()
{
    QFETCH(QString, token);
    QFETCH(QString, masked);
    QCOMPARE(maskedKsefToken(token), masked);
}

QTEST_GUILESS_MAIN(TestKsefSettings)
#include "tst_ksefsettings.moc"
