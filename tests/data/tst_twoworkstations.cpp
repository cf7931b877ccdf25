#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "testdb.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <QtTest>

using namespace garo;

// Two workstations on one database through the test server, each a process of its own: a
// save never writes back over a column the other saved, and a save that meets the other's
// change of the same record at the same moment says so in Polish and keeps the edit.

namespace {

// The test executable started with one of these arguments plays the other workstation.
constexpr char kHoldArgument[] = "--hold-row";
constexpr char kSaveArgument[] = "--save-field";
constexpr int kCustomer = 2;
constexpr int kSaves = 150;

std::unique_ptr<Dataset> openCustomer(const QSqlDatabase &db)
{
    auto ds = std::make_unique<Dataset>(
        db, QStringLiteral("SELECT * FROM kontrahenci WHERE k_id = %1").arg(kCustomer));
    ds->setUpdateTable("kontrahenci", "K_ID");
    ds->open();
    return ds;
}

bool waitForLine(QFile &in, const QByteArray &line)
{
    return in.readLine().trimmed() == line;
}

// Child: changes the customer's phone in a transaction of its own, says "locked", and
// commits a moment later.
int holdRow(const QStringList &args)
{
    QTextStream out(stdout);
    try {
        QSqlDatabase db = test::connectToTestServer(args.at(2), QStringLiteral("holder"));
        if (!db.transaction())
            return 2;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("UPDATE kontrahenci SET k_tel = 'zajęty' WHERE k_id = %1")
                        .arg(kCustomer)))
            throwDbError(q.lastError());
        out << "locked" << Qt::endl;
        QThread::msleep(1500);
        if (!db.commit())
            return 3;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

// Child: says "ready", waits for "go" and saves `field` of the customer `count` times from a
// dataset read once, as a window left open would; prints the last value saved.
int saveField(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString field = args.at(3);
    const int count = args.at(4).toInt();
    try {
        QSqlDatabase db = test::connectToTestServer(args.at(2), QStringLiteral("saver"));
        const auto customer = openCustomer(db);
        out << "ready" << Qt::endl;
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly) || !waitForLine(in, "go"))
            return 3;
        QString last;
        int conflicts = 0;
        for (int i = 0; i < count; ++i) {
            const QString value = field.right(3) + QString::number(i);
            customer->edit();
            customer->setValue(field, value);
            try {
                customer->post();
                last = value;
            } catch (const UpdateConflict &) {
                ++conflicts;
                customer->cancel();
            }
        }
        out << last << ' ' << conflicts << Qt::endl;
    } catch (const Error &e) {
        err << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

QString startChild(QProcess &child, const QStringList &args)
{
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted())
        return child.errorString();
    return {};
}

// The first line the child writes (waiting for it as long as it takes to come).
QByteArray readLineOf(QProcess &child)
{
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return "(nothing) " + child.readAllStandardError();
    }
    return child.readLine().trimmed();
}

} // namespace

class TestTwoWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void conflictReportedInPolishAndEditKept();
    void savesOfDifferentFieldsKeepEachOther();

private:
    QString m_target;
    QTemporaryDir m_dir;
};

void TestTwoWorkstations::init()
{
    GARO_REQUIRE_TEST_SERVER();
    QVERIFY(m_dir.isValid());
    // The server may run as another user: it must reach and write the file.
    QFile::setPermissions(m_dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString path = m_dir.filePath(QStringLiteral("%1.fdb").arg(QTest::currentTestFunction()));
    test::createDatabase(path);
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                              | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    m_target = test::testServer() + ':' + path;
}

void TestTwoWorkstations::cleanup()
{
    QSqlDatabase::database(QStringLiteral("here"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("here"));
}

void TestTwoWorkstations::conflictReportedInPolishAndEditKept()
{
    const QSqlDatabase db = test::connectToTestServer(m_target, QStringLiteral("here"));
    const auto customer = openCustomer(db);
    customer->edit();
    customer->setValue("K_FAX", "22 333 44 55");

    QProcess other;
    QVERIFY2(startChild(other, {kHoldArgument, m_target}).isEmpty(), "child not started");
    QCOMPARE(readLineOf(other), "locked");
    // Waits for the other workstation's commit, then meets its change of the record.
    try {
        customer->post();
        QFAIL("a save over a record changed at the same moment went through");
    } catch (const UpdateConflict &e) {
        QVERIFY2(e.text().contains("innym stanowisku"), qPrintable(e.text()));
        QVERIFY(e.text().contains("ponownie"));
        QVERIFY(isUpdateConflict(e));
    }
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(customer->state(), Dataset::State::Edit);
    QCOMPARE(customer->text("K_FAX"), "22 333 44 55");

    // Trying again saves the edit, and the other workstation's phone stays.
    QVERIFY(customer->post());
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT k_tel, k_fax FROM kontrahenci WHERE k_id = %1").arg(kCustomer)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), "zajęty");
    QCOMPARE(q.value(1).toString(), "22 333 44 55");
}

void TestTwoWorkstations::savesOfDifferentFieldsKeepEachOther()
{
    const QStringList fields = {"K_TEL", "K_FAX"};
    QProcess children[2];
    for (int i = 0; i < 2; ++i) {
        QVERIFY(
            startChild(children[i], {kSaveArgument, m_target, fields[i], QString::number(kSaves)})
                .isEmpty());
    }
    for (QProcess &child : children)
        QCOMPARE(readLineOf(child), "ready");
    // Written at once, so both save at the same moment.
    for (QProcess &child : children) {
        child.write("go\n");
        QVERIFY(child.waitForBytesWritten());
    }
    QStringList last;
    for (QProcess &child : children) {
        QVERIFY(child.waitForFinished(300000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        const QStringList words = QString::fromUtf8(readLineOf(child)).split(' ');
        QCOMPARE(words.size(), 2);
        QVERIFY2(!words[0].isEmpty(), "no save went through");
        last << words[0];
    }
    // What each saved last is what the record holds: no save put back the other's field.
    const QSqlDatabase db = test::connectToTestServer(m_target, QStringLiteral("here"));
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT k_tel, k_fax FROM kontrahenci WHERE k_id = %1").arg(kCustomer)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), last[0]);
    QCOMPARE(q.value(1).toString(), last[1]);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], kHoldArgument) == 0)
        return holdRow(app.arguments());
    if (argc > 4 && qstrcmp(argv[1], kSaveArgument) == 0)
        return saveField(app.arguments());
    TestTwoWorkstations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoworkstations.moc"
