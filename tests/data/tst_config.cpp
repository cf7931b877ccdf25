/*
 * Tests how Config reads garo.ini. It covers the database settings with their defaults and the
 * rewriting of relative paths against the file's folder, sections and keys that ignore case and
 * blanks, quotes and line endings, conversion to whole numbers with its error text, and failures
 * on an unreadable file or a NUL byte. Before each test function init() gives a fresh temporary
 * folder. write() puts garo.ini there, and each Config is built on that folder, so no test sees
 * another test's file. A test may rewrite the file after building its Config, because Config reads
 * the file again at each call.
 */
#include "data/config.h"
#include "data/connection.h"
#include "data/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace garo;

class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function; replacing m_dir deletes the previous folder
    // together with its garo.ini.
    void init();
    void databaseSettings_data();
    void databaseSettings();
    void sectionsAndKeysIgnoreCaseAndBlanks();
    void valuesAreReadAtEveryUse();
    void integerConversion_data();
    void integerConversion();
    void longValueShownByItsStart();
    void pathsComeFromTheFolder();
    void quotesAndLineEnds_data();
    void quotesAndLineEnds();
    void unreadableFileSaysSo();
    void nulCharacterRefused();

private:
    // Replaces garo.ini in the current test's folder; Truncate makes sure a shorter text leaves no
    // tail of an earlier, longer one.
    void write(const QByteArray &text);
    // Owned for one test function; destroying it removes the folder and its file.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestConfig::write(const QByteArray &text)
{
    QFile f(m_dir->filePath("garo.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void TestConfig::databaseSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // Host and port also appear in the embedded rows, to show when the file's server values are
    // dropped.
    const QByteArray server = "host=srv\nport=3051\n";
    // Only the word yes, in any case, selects the embedded mode: the host from the file is
    // dropped, the port becomes 3050 and the database defaults to garo.fdb beside garo.ini.
    QTest::newRow("yes") << QByteArray("[database]\nembedded=yes\n" + server) << true << ""
                         << "3050"
                         << "@/garo.fdb"
                         << "sysdba"
                         << "quoinbelt";
    QTest::newRow("Yes") << QByteArray("[database]\nembedded=Yes\n" + server) << true << ""
                         << "3050"
                         << "@/garo.fdb"
                         << "sysdba"
                         << "quoinbelt";
    QTest::newRow("YES") << QByteArray("[database]\nembedded=YES\n") << true << ""
                         << "3050"
                         << "@/garo.fdb"
                         << "sysdba"
                         << "quoinbelt";
    // Other true-looking values, such as 1 and true, mean server mode: srv and 3051 are kept, and
    // with a host given the default name garo.fdb is not joined to the folder.
    QTest::newRow("1 is server") << QByteArray("[database]\nembedded=1\n" + server) << false
                                 << "srv"
                                 << "3051"
                                 << "garo.fdb"
                                 << "sysdba"
                                 << "quoinbelt";
    QTest::newRow("true is server")
        << QByteArray("[database]\nembedded=true\n" + server) << false << "srv"
        << "3051"
        << "garo.fdb"
        << "sysdba"
        << "quoinbelt";
    // With neither embedded nor a host, the port stays empty rather than 3050, and an absolute
    // path is kept as written; user and password fall back to their defaults.
    QTest::newRow("only database key")
        << QByteArray("[database]\ndatabase=/srv/garo.fdb\n") << false << ""
        << ""
        << "/srv/garo.fdb"
        << "sysdba"
        << "quoinbelt";
    QTest::newRow("all given") << QByteArray("[database]\nembedded=no\nhost=db.local\nport=3050\n"
                                             "database=d.fdb\nuser=warsztat\npassword=tajne\n")
                               << false << "db.local"
                               << "3050"
                               << "d.fdb"
                               << "warsztat"
                               << "tajne";
    // "@/" stands for the folder of garo.ini: a path this program opens itself never depends
    // on the folder it was started from.
    QTest::newRow("bare file name in the program's folder")
        << QByteArray("[database]\nembedded=YES\ndatabase=garo.fdb\n") << true << ""
        << "3050"
        << "@/garo.fdb"
        << "sysdba"
        << "quoinbelt";
    // The relative path is normalised, so data/../baza/garo.fdb becomes baza/garo.fdb under the
    // folder of garo.ini.
    QTest::newRow("relative path in the program's folder")
        << QByteArray("[database]\nembedded=YES\ndatabase=data/../baza/garo.fdb\n") << true << ""
        << "3050"
        << "@/baza/garo.fdb"
        << "sysdba"
        << "quoinbelt";
    // With no host, a relative name is joined to the folder even outside the embedded mode.
    QTest::newRow("relative path without a host")
        << QByteArray("[database]\ndatabase=w.fdb\n") << false << ""
        << ""
        << "@/w.fdb"
        << "sysdba"
        << "quoinbelt";
    // With a host, a name without any path is passed on unchanged.
    QTest::newRow("server's alias stays")
        << QByteArray("[database]\nhost=srv\nport=3050\ndatabase=garo\n") << false << "srv"
        << "3050"
        << "garo"
        << "sysdba"
        << "quoinbelt";
}

void TestConfig::databaseSettings()
{
    QFETCH(QByteArray, ini);
    write(ini);
    const TRConProp p = Config(m_dir->path()).databaseSettings();
    QTEST(p.embedded, "embedded");
    QTEST(p.host, "host");
    QTEST(p.port, "port");
    QFETCH(QString, database);
    // The rows write the expected path with @/ so they need not know the temporary folder; here @/
    // is replaced by that folder and a slash.
    QCOMPARE(p.database, database.replace("@/", m_dir->path() + "/"));
    QTEST(p.user, "user");
    QTEST(p.password, "password");
}

void TestConfig::sectionsAndKeysIgnoreCaseAndBlanks()
{
    // The comment line is skipped, section and key names match in any case and with blanks around
    // them, and values are trimmed.
    write("; comment\n"
          "[ DEFAULTS ]\n"
          "  Stawka_VAT   =   7  \n"
          "[Parameters]\n"
          "K_UA_ID=12\n"
          "[database]\n"
          "stawka_vat=99\n");
    const Config c(m_dir->path());
    // A key counts only in its own section, so stawka_vat=99 under [database] leaves the default
    // at 7.
    QCOMPARE(c.readDefault("stawka_vat"), "7");
    QCOMPARE(c.defaultVatRateKey(), 7);
    QCOMPARE(c.userRecordKey(), 12);
    // A missing key reads as an empty text; converting it to a number throws ConversionError
    // rather than giving 0.
    QCOMPARE(c.readDefault("jednostka_miary"), QString());
    QVERIFY_THROWS_EXCEPTION(ConversionError, c.defaultUnitKey());
}

void TestConfig::valuesAreReadAtEveryUse()
{
    // Config keeps no copy of the file: rewriting it between two calls on the same object moves
    // the result from 1 to 3.
    write("[defaults]\nstawka_vat=1\n");
    const Config c(m_dir->path());
    QCOMPARE(c.defaultVatRateKey(), 1);
    write("[defaults]\nstawka_vat=3\n");
    QCOMPARE(c.defaultVatRateKey(), 3);
}

void TestConfig::integerConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    // Only decimal digits with an optional leading sign convert; the value column matters only for
    // the valid rows.
    QTest::newRow("plain") << "3050" << true << 3050;
    QTest::newRow("minus") << "-1" << true << -1;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
    QTest::newRow("inner blank") << "30 50" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    // 99999999999 is beyond the int range, so it is refused instead of being wrapped.
    QTest::newRow("too big") << "99999999999" << false << 0;
}

void TestConfig::integerConversion()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(toInteger(text), value);
        return;
    }
    // The failure must be a ConversionError, and any other exception fails the test.
    try {
        toInteger(text);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        // The text names the value, so the general error box says what was wrong.
        QVERIFY2(e.text().contains("'" + text + "'"), qPrintable(e.text()));
    }
}

void TestConfig::longValueShownByItsStart()
{
    // A megabyte of garbage in every key that must hold a whole number.
    QByteArray huge(1 << 20, 'x');
    // Each of the four numeric keys gets 12ab followed by a megabyte of x; the message must quote
    // only the start of the value, so it stays under 100 characters.
    huge.prepend("12ab");
    write("[database]\nport=" + huge + "\n[defaults]\nstawka_vat=" + huge
          + "\njednostka_miary=" + huge + "\n[parameters]\nk_ua_id=" + huge + "\n");
    const Config c(m_dir->path());
    // databaseSettings() returns the port as text, so the port is converted by connectionString(),
    // and this read goes through it.
    const QList<std::function<void()>> reads {
        [&c] { connectionString(c.databaseSettings()); },
        [&c] { c.defaultVatRateKey(); },
        [&c] { c.defaultUnitKey(); },
        [&c] { c.userRecordKey(); },
    };
    for (const auto &read : reads) {
        try {
            read();
            QFAIL("no conversion error");
        } catch (const ConversionError &e) {
            QVERIFY2(e.text().size() < 100, qPrintable(e.text().left(100)));
            QVERIFY2(e.text().startsWith("'12abxxx"), qPrintable(e.text().left(100)));
            QVERIFY(e.text().endsWith(QStringLiteral("…' nie jest poprawną liczbą całkowitą")));
        }
    }
    // abbreviated() keeps a text of up to 40 characters whole; at 41 it keeps 39 and adds an
    // ellipsis, so the result is still 40 characters long.
    QCOMPARE(abbreviated("3050"), "3050");
    QCOMPARE(abbreviated(QString(40, 'a')), QString(40, 'a'));
    QCOMPARE(abbreviated(QString(41, 'a')), QString(39, 'a') + QStringLiteral("…"));
}

void TestConfig::pathsComeFromTheFolder()
{
    const Config c(m_dir->path());
    // Both paths are the folder joined with a fixed file name.
    QCOMPARE(c.path(), m_dir->path() + "/garo.ini");
    QCOMPARE(c.helpFilePath(), m_dir->path() + "/garo.qch");
    // exists() looks at the file at each call, so it turns true once write() has created garo.ini.
    QVERIFY(!c.exists());
    write("[database]\n");
    QVERIFY(c.exists());
    // Without a folder the executable's folder is used, whatever the current directory is.
    QDir::setCurrent(m_dir->path());
    // The current directory now differs from the executable's folder, and the default Config still
    // takes applicationDirPath().
    QCOMPARE(Config().path(), QCoreApplication::applicationDirPath() + "/garo.ini");
}

void TestConfig::quotesAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Matching quotes of either kind are removed and the blanks inside them kept; quotes that do
    // not pair stay as text, and empty quotes give an empty value.
    QTest::newRow("double quotes")
        << QByteArray("[database]\nuser=\"warsztat\"\npassword=\" a b \"\n") << "warsztat"
        << " a b ";
    // A password key that is absent keeps its default.
    QTest::newRow("single quotes") << QByteArray("[database]\nuser='warsztat'\n") << "warsztat"
                                   << "quoinbelt";
    QTest::newRow("quotes that do not pair stay")
        << QByteArray("[database]\nuser=\"warsztat'\npassword=\"\n") << "\"warsztat'"
        << "\"";
    QTest::newRow("empty in quotes") << QByteArray("[database]\nuser=\"\"\n") << ""
                                     << "quoinbelt";
    // A lone CR and CR LF each end a line, as LF does.
    QTest::newRow("CR alone") << QByteArray("[database]\ruser=warsztat\rpassword=tajne\r")
                              << "warsztat"
                              << "tajne";
    QTest::newRow("CR LF") << QByteArray("[database]\r\nuser=warsztat\r\npassword=tajne\r\n")
                           << "warsztat"
                           << "tajne";
}

void TestConfig::quotesAndLineEnds()
{
    QFETCH(QByteArray, ini);
    write(ini);
    const TRConProp p = Config(m_dir->path()).databaseSettings();
    QTEST(p.user, "user");
    QTEST(p.password, "password");
}

void TestConfig::unreadableFileSaysSo()
{
    if (::geteuid() == 0)
        QSKIP("the superuser reads every file");
    write("[database]\nport=3050\n");
    // With only the owner's write bit set, the file exists but cannot be read. The read must fail
    // with the unreadable-file message, not be taken as an empty file that later fails as a
    // number.
    QFile::setPermissions(m_dir->filePath("garo.ini"), QFile::WriteOwner);
    const Config c(m_dir->path());
    QVERIFY(c.exists());
    try {
        c.databaseSettings();
        QFAIL("an unreadable garo.ini read as empty");
    } catch (const Error &e) {
        QVERIFY2(e.text().startsWith("Nie można odczytać pliku garo.ini: "), qPrintable(e.text()));
        QVERIFY(!e.text().contains("liczbą całkowitą"));
    }
}

void TestConfig::nulCharacterRefused()
{
    // The explicit length 50 keeps the NUL byte and the text after it in the QByteArray, instead
    // of ending the literal at the NUL.
    write(QByteArray("[database]\nuser=war\0sztat\n[defaults]\nstawka_vat=1\n", 50));
    const Config c(m_dir->path());
    try {
        c.databaseSettings();
        QFAIL("a NUL in a value was taken");
    } catch (const Error &e) {
        // The error must name both the NUL and the key that holds it.
        QVERIFY2(e.text().contains("NUL") && e.text().contains("user"), qPrintable(e.text()));
    }
    // Another section is read as it stands.
    QCOMPARE(c.defaultVatRateKey(), 1);
}

// The application object this creates supplies applicationDirPath() to pathsComeFromTheFolder.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
