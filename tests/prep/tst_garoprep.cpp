/*
 * Checks the garoprep program end to end. Each test copies the built executable from GARO_BIN_DIR
 * into a fresh temporary folder, runs it from another working directory, and then inspects the
 * garo.ini it leaves beside itself. The helpers ini and writeIni read and seed that file. runPrep
 * starts the program and returns its exit code, with standard output and error merged.
 * expectedLine gives the database key pointing at garo.fdb in the same folder.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Runs a copy of the built garoprep in a folder of its own, as an installation would.
class TestGaroprep : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void createsFileWithAbsolutePath();
    void secondRunLeavesOneKey();
    void keepsOtherSectionsKeysAndComments();
    void reportsWriteFailureWithPath();
    void newFileReadableByOwnerOnly();
    void keepsOwnerAndModeOfTheFile();

private:
    int runPrep(QString *output = nullptr);
    QByteArray ini() const;
    void writeIni(const QByteArray &text);
    QString expectedLine() const { return "database=" + m_dir->path() + "/garo.fdb"; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestGaroprep::init()
{
    // init runs before every test slot, so each test gets its own empty folder. Replacing the
    // pointer deletes the previous QTemporaryDir and with it the previous test's files.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString built = qEnvironmentVariable("GARO_BIN_DIR") + "/garoprep";
    // If GARO_BIN_DIR is unset or the build is missing, the copy fails and the message names the
    // path that was tried.
    QVERIFY2(QFile::copy(built, m_dir->filePath("garoprep")), qPrintable(built));
}

int TestGaroprep::runPrep(QString *output)
{
    QProcess p;
    // Merged channels let readAll return error messages too, which reportsWriteFailureWithPath
    // searches for the file's path.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Started from elsewhere: the folder must come from the executable, not the current one.
    p.setWorkingDirectory(QDir::tempPath());
    p.start(m_dir->filePath("garoprep"), {});
    p.waitForFinished(30000);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

QByteArray TestGaroprep::ini() const
{
    QFile f(m_dir->filePath("garo.ini"));
    // A file that is absent or cannot be opened reads as an empty array, so the comparisons then
    // fail on content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestGaroprep::writeIni(const QByteArray &text)
{
    QFile f(m_dir->filePath("garo.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void TestGaroprep::createsFileWithAbsolutePath()
{
    QCOMPARE(runPrep(), 0);
    // The whole file must be exactly one section header and one key, each ending in a newline,
    // with nothing else.
    QCOMPARE(QString::fromUtf8(ini()), "[database]\n" + expectedLine() + "\n");
    QVERIFY(QDir::isAbsolutePath(m_dir->path()));
}

void TestGaroprep::secondRunLeavesOneKey()
{
    QCOMPARE(runPrep(), 0);
    const QByteArray first = ini();
    QCOMPARE(runPrep(), 0);
    // The rerun must leave the file byte for byte as it was, and the key must not be duplicated.
    QCOMPARE(ini(), first);
    QCOMPARE(ini().count("database="), 1);
}

void TestGaroprep::keepsOtherSectionsKeysAndComments()
{
    // The header and the existing key are spelled in mixed and upper case, with blanks around the
    // equals sign, so finding them must ignore case and spacing.
    writeIni("; garo settings\n"
             "[DataBase]\n"
             "Embedded=YES\n"
             "DATABASE = /old/place/garo.fdb\n"
             "user=sysdba\n"
             "\n"
             "[defaults]\n"
             "stawka_vat=1\n"
             "jednostka_miary=1\n"
             "[parameters]\n"
             "k_ua_id=1\n");
    QCOMPARE(runPrep(), 0);
    // Only the key's line is replaced, in place and in lowercase form. The header keeps its
    // spelling, and the comment, the blank line and the other sections stay as they were.
    QCOMPARE(QString::fromUtf8(ini()),
             "; garo settings\n"
             "[DataBase]\n"
             "Embedded=YES\n"
                 + expectedLine()
                 + "\n"
                   "user=sysdba\n"
                   "\n"
                   "[defaults]\n"
                   "stawka_vat=1\n"
                   "jednostka_miary=1\n"
                   "[parameters]\n"
                   "k_ua_id=1\n");

    // A section without the key gets it at its end, before the next section.
    writeIni("[database]\nembedded=YES\n\n[parameters]\nk_ua_id=1\n");
    QCOMPARE(runPrep(), 0);
    QCOMPARE(QString::fromUtf8(ini()),
             "[database]\nembedded=YES\n" + expectedLine() + "\n\n[parameters]\nk_ua_id=1\n");
}

void TestGaroprep::reportsWriteFailureWithPath()
{
    // A folder in the file's place cannot be written, not even by root.
    QVERIFY(QDir(m_dir->path()).mkdir("garo.ini"));
    QString output;
    // Any nonzero exit code counts as the failure; the exact value is not checked.
    QVERIFY(runPrep(&output) != 0);
    QVERIFY2(output.contains(m_dir->filePath("garo.ini")), qPrintable(output));
}

void TestGaroprep::newFileReadableByOwnerOnly()
{
    // It holds the database password.
    QCOMPARE(runPrep(), 0);
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(m_dir->filePath("garo.ini")).constData(), &st), 0);
    // Masking with 07777 drops the file type bits, leaving only permission, setuid, setgid and
    // sticky bits to compare.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
}

void TestGaroprep::keepsOwnerAndModeOfTheFile()
{
    // Run as root on the workshop user's file, the file stays theirs, with its mode.
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    writeIni("[database]\nembedded=YES\n");
    const QByteArray path = QFile::encodeName(m_dir->filePath("garo.ini"));
    // Gives the file to uid and gid 65534 with mode 0640, so the check can tell whether garoprep,
    // running as root, rewrote it as its own.
    QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(path.constData(), 0640), 0);
    QCOMPARE(runPrep(), 0);
    struct stat st = {};
    QCOMPARE(::stat(path.constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(QString::fromUtf8(ini()), "[database]\nembedded=YES\n" + expectedLine() + "\n");
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

QTEST_GUILESS_MAIN(TestGaroprep)
#include "tst_garoprep.moc"
