#include "data/connection.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "data/settings.h"
#include "data/transaction.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace garo;

// A commit the database refuses must not leave its transaction, and the locks it holds, behind
// for the rest of the run; and no write may wait for ever for a record another workstation
// holds. Embedded, and through the test server as the workshop's other workstations do.

namespace {

const QDate kDate(2024, 5, 10);

// Every commit of an attachment whose session holds the switch is refused, as a full disk
// refuses the write of the commit.
const QStringList kCommitRefusal {
    QStringLiteral("CREATE EXCEPTION e_commit_refused 'commit refused'"),
    QStringLiteral("CREATE TRIGGER t_commit_refused ON TRANSACTION COMMIT AS BEGIN"
                   " IF (RDB$GET_CONTEXT('USER_SESSION', 'REFUSE_COMMIT') = '1') THEN"
                   " EXCEPTION e_commit_refused; END"),
};

void exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        QFAIL(qPrintable(sql + ": " + query.lastError().text()));
}

QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query.value(0);
}

// From now on, every commit of `db`'s attachment is refused. The switch is set in a
// transaction rolled back, which fires no commit trigger.
void refuseCommits(QSqlDatabase &db)
{
    QVERIFY(db.transaction());
    scalar(db, "SELECT RDB$SET_CONTEXT('USER_SESSION', 'REFUSE_COMMIT', '1') FROM RDB$DATABASE");
    QVERIFY(db.rollback());
}

int activeTransactionsOf(const QSqlDatabase &observer, qint64 attachment)
{
    return scalar(observer,
                  QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS"
                                 " WHERE MON$ATTACHMENT_ID = %1 AND MON$STATE = 1")
                      .arg(attachment))
        .toInt();
}

} // namespace

class TestFailedCommit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusedCommitLeavesNothingOpen_data();
    void refusedCommitLeavesNothingOpen();
    void waitForAnotherWorkstationsLockIsBounded_data();
    void waitForAnotherWorkstationsLockIsBounded();

private:
    // The program's connection (kConnectionName) and another workstation's, to a fresh
    // database, embedded or through the test server.
    void connect(bool server);

    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDatabase> m_embedded;
    QSqlDatabase m_db;
    QSqlDatabase m_other;
};

void TestFailedCommit::init()
{
    QVERIFY(m_dir.isValid());
    setLockWaitLimit(20000);
}

void TestFailedCommit::cleanup()
{
    m_db = {};
    m_other = {};
    m_embedded.reset();
    for (const QString &name : {QStringLiteral("other"), QString::fromLatin1(kConnectionName)}) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

void TestFailedCommit::connect(bool server)
{
    TRConProp props;
    props.port = QStringLiteral("3050");
    props.user = QStringLiteral("SYSDBA");
    if (server) {
        GARO_REQUIRE_TEST_SERVER();
        // The server may run as another user: it must reach and write the file.
        QFile::setPermissions(m_dir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                  | QFile::ReadOther | QFile::ExeOther);
        const QString path = m_dir.filePath(QStringLiteral("%1.fdb").arg(QTest::currentDataTag()));
        test::createDatabase(path, false);
        QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
        props.database = test::testServer() + ':' + path;
        props.password = test::testServerPassword();
        m_db = configureConnection(props);
        openConnection(m_db);
    } else {
        m_embedded = std::make_unique<test::TestDatabase>(false);
        m_db = m_embedded->db();
        props.embedded = true;
        props.database = m_embedded->path();
        props.password = QStringLiteral("masterkey");
    }
    m_other = configureConnection(props, QStringLiteral("other"));
    openConnection(m_other);
}

void TestFailedCommit::refusedCommitLeavesNothingOpen_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("ownTransaction");
    QTest::newRow("embedded, transaction") << false << true;
    QTest::newRow("embedded, single statement") << false << false;
    QTest::newRow("server, transaction") << true << true;
    QTest::newRow("server, single statement") << true << false;
}

void TestFailedCommit::refusedCommitLeavesNothingOpen()
{
    QFETCH(bool, server);
    QFETCH(bool, ownTransaction);
    connect(server);
    for (const QString &sql : kCommitRefusal)
        exec(m_db, sql);
    // Both the series row and the setting exist, so the refused work holds their locks.
    QCOMPARE(workOrderNumber(kDate, m_db), QString("ZW/2024/1"));
    writeSetting(m_db, "firma", "przed");
    const qint64 attachment = attachmentId(m_db);
    QVERIFY(attachment != 0);
    refuseCommits(m_db);

    if (ownTransaction) {
        Transaction transaction(m_db);
        QCOMPARE(workOrderNumber(kDate, m_db), QString("ZW/2024/2"));
        QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, writeSetting(m_db, "firma", "po"));
    }

    // Nothing of the refused work holds a lock any more, here or for the other workstation.
    QCOMPARE(activeTransactionsOf(m_other, attachment), 0);
    setLockWaitLimit(5000);
    QVERIFY(m_db.isOpen());
    QCOMPARE(workOrderNumber(kDate, m_db), QString("ZW/2024/2"));
    QCOMPARE(workOrderNumber(kDate, m_other), QString("ZW/2024/3"));
    writeSetting(m_other, "firma", "inne");
    QCOMPARE(readSetting(m_db, "firma"), QString("inne"));
}

void TestFailedCommit::waitForAnotherWorkstationsLockIsBounded_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestFailedCommit::waitForAnotherWorkstationsLockIsBounded()
{
    QFETCH(bool, server);
    connect(server);
    QCOMPARE(workOrderNumber(kDate, m_db), QString("ZW/2024/1"));
    // The other workstation draws the next number and keeps its transaction open.
    QVERIFY(m_other.transaction());
    QCOMPARE(workOrderNumber(kDate, m_other), QString("ZW/2024/2"));

    setLockWaitLimit(1500);
    QElapsedTimer waited;
    waited.start();
    try {
        workOrderNumber(kDate, m_db);
        QFAIL("a number was drawn from a series another transaction holds");
    } catch (const LockTimeout &e) {
        QVERIFY2(e.text().contains("zajęty przez inne stanowisko"), qPrintable(e.text()));
        QVERIFY(e.text().contains("Spróbuj ponownie"));
    }
    QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));

    // Once the other workstation is done, the series serves again.
    QVERIFY(m_other.commit());
    QCOMPARE(workOrderNumber(kDate, m_db), QString("ZW/2024/3"));
}

QTEST_GUILESS_MAIN(TestFailedCommit)
#include "tst_failedcommit.moc"
