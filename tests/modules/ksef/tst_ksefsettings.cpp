#include "modules/ksef/ksefsettings.h"
#include "testdb.h"

#include <QFile>
#include <QProcess>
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
    void desktopStore();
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

namespace {

// A secret store of the desktop kind on a private session bus: GNOME's keyring daemon with a
// fresh, unlocked keyring in a scratch home. The secrets that the tests write never reach the
// store of whoever runs them.
class PrivateKeyring
{
public:
    PrivateKeyring()
    {
        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        // A bus of its own that starts no service by itself: the store on it is the daemon
        // started here, with its keyring made and unlocked, never one activated on demand.
        const QString config = m_home.filePath(QStringLiteral("bus.conf"));
        QFile conf(config);
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write(
            QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                .arg(m_home.path())
                .toUtf8());
        conf.close();
        m_bus.setProcessEnvironment(env);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--print-address")});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
            return;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted())
            return;
        m_keyring.write("haslo-testowe");
        m_keyring.waitForBytesWritten(5000);
        m_keyring.closeWriteChannel();
        // Ready once its keyring is made and it answers on the bus.
        const QString keyring = m_home.filePath(QStringLiteral("data/keyrings/login.keyring"));
        for (int i = 0; i < 100 && !m_ready; ++i) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStringLiteral("secret-tool"),
                        {QStringLiteral("search"), QStringLiteral("nic"), QStringLiteral("x")});
            m_ready = QFile::exists(keyring) && probe.waitForFinished(5000) && probe.exitCode() <= 1
                && probe.readAllStandardError().isEmpty();
            if (!m_ready)
                QThread::msleep(100);
        }
        m_env = env;
    }
    ~PrivateKeyring()
    {
        for (QProcess *process : {&m_keyring, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
        }
    }
    bool ready() const { return m_ready; }
    QString address() const { return m_address; }
    // The secret the store itself holds under `key`, asked from outside this process (the
    // keychain keeps bytes as Base64 text); empty when it holds none.
    QByteArray lookup(const QString &key) const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.start(
            QStringLiteral("secret-tool"),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("user"), key});
        tool.waitForFinished(10000);
        for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
            if (line.startsWith("secret = "))
                return QByteArray::fromBase64(line.mid(9));
        }
        return {};
    }

private:
    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    QProcessEnvironment m_env;
    QString m_address;
    bool m_ready = false;
};

} // namespace

void TestKsefSettings::desktopStore()
{
    PrivateKeyring keyring;
    QVERIFY2(keyring.ready(),
             "no secret store on a private bus (dbus-daemon, gnome-keyring, "
             "secret-tool: script/deps --test installs them)");
    const QByteArray before = qgetenv(kSecretStoreVariable);
    qunsetenv(kSecretStoreVariable);
    const auto restore = qScopeGuard([&] { qputenv(kSecretStoreVariable, before); });

    // Where the desktop has no store, the file keeps the token.
    QTemporaryDir dir;
    const QString path = ksefTokenPath(Config(dir.path()));
    const WorkstationSecret secret = ksefTokenSecret(path);
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=") + QFile::encodeName(dir.filePath("brak-szyny")));
    writeKsefToken(path, QStringLiteral("bez-magazynu"));
    QCOMPARE(secretPlace(secret), SecretPlace::File);
    QCOMPARE(readKsefToken(path), "bez-magazynu");
    QVERIFY(QFile::remove(path));

    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toUtf8());
    // A token kept in a file before the store was used is still read, and moves into the store
    // when it is next saved.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("stary-token");
    old.close();
    QCOMPARE(readKsefToken(path), "stary-token");
    QCOMPARE(secretPlace(secret), SecretPlace::File);

    writeKsefToken(path, QStringLiteral("20261216-EC-ABC|sekret"));
    QCOMPARE(secretPlace(secret), SecretPlace::DesktopStore);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readKsefToken(path), "20261216-EC-ABC|sekret");
    QCOMPARE(keyring.lookup(QFileInfo(path).absoluteFilePath()), "20261216-EC-ABC|sekret");
    QVERIFY(secretPlaceText(secret, SecretPlace::DesktopStore).contains("magazynie"));
    // Another installation under the same account keeps its own.
    QTemporaryDir other;
    QCOMPARE(readKsefToken(ksefTokenPath(Config(other.path()))), QString());

    writeKsefToken(path, QString());
    QCOMPARE(secretPlace(secret), SecretPlace::None);
    QCOMPARE(readKsefToken(path), QString());
    QCOMPARE(keyring.lookup(QFileInfo(path).absoluteFilePath()), QByteArray());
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
