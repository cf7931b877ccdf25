/*
 * Tests the numbering of document series: how a number is formed from prefix, counter, separator
 * and suffix, which series a document date selects, the row operations on auto_gen_nr, and drawing
 * numbers with or without the caller's transaction. Each database test works on its own test
 * database. The last test starts this same executable twice with kDrawArgument, and main sends
 * those runs to drawNumbers. Each child opens its own server connection, reports "ready" and waits
 * for "go" before drawing. Both children must be ready before either gets "go". The parent then
 * checks that the two outputs together are exactly 1/S to 1000/S and that they share a single
 * series row.
 */
#include "data/connection.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "testdb.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>
#include <QtTest>

using namespace garo;

namespace {

// The test executable started with this argument draws numbers in a process of its own.
constexpr char kDrawArgument[] = "--draw-numbers";
// Each child draws this many numbers, so the parent expects 2 * 500 = 1000 distinct numbers, "1/S"
// through "1000/S".
constexpr int kNumbersPerProcess = 500;
// Both children draw from this one object with an empty prefix and this suffix, so they compete
// for the same series row.
const QString kSharedObject = QStringLiteral("TEST_WSPOLNY");
const QString kSharedSuffix = QStringLiteral("S");

TRConProp serverProps(const QString &target)
{
    TRConProp props;
    props.port = QStringLiteral("3050"); // unused: the host and port are inside the target
    props.database = target; // host/port:path, so the client goes through the server
    props.user = QStringLiteral("SYSDBA");
    props.password = qEnvironmentVariable("GARO_TEST_SERVER_PASSWORD");
    return props;
}

// Child process: opens its own server connection, says "ready", waits for "go" on stdin and
// draws the numbers, one per line on stdout.
int drawNumbers(const QStringList &args)
{
    // Expected arguments are the program, kDrawArgument, the target and the count. Exit code 2
    // means too few arguments, 3 means no "go" arrived and 1 means a database Error.
    if (args.size() < 4)
        return 2;
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        QSqlDatabase db = configureConnection(serverProps(args.at(2)), QStringLiteral("child"));
        openConnection(db);
        // Qt::endl flushes, so the parent's canReadLine sees "ready" while this process blocks on
        // stdin.
        out << "ready" << Qt::endl;
        QFile in;
        // The read blocks until the parent writes a line. A failed open or any line other than
        // "go" ends the child with 3.
        if (!in.open(stdin, QIODevice::ReadOnly) || in.readLine().trimmed() != "go")
            return 3;
        const int count = args.at(3).toInt();
        for (int i = 0; i < count; ++i)
            out << nextNumber(kSharedObject, QString(), kSharedSuffix, "/", db) << '\n';
        // Numbers are written with '\n' and no flush, so this flush pushes them all out before the
        // process exits.
        out.flush();
    } catch (const Error &e) {
        // The parent shows this stderr text in its QVERIFY2 message when the exit code is not 0.
        err << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

// QtTest runs the private slots in declaration order: the formatting and date cases need no
// database, the middle group builds a fresh test database each, and the last needs a shared
// server.
class TestNumbering : public QObject
{
    Q_OBJECT
private slots:
    void formatSeriesNumber_data();
    void formatSeriesNumber();
    void documentSeries_data();
    void documentSeries();
    void documentWithoutDateHasNoSeries();

    void seriesOperations();
    void firstInvoiceNumberOfMonth();
    void firstWorkOrderNumberOfYear();
    void decemberThenJanuary();
    void continuesFromStoredCounterAndSeparator();
    void blankPrefixIsTheEmptySeries();
    void discardedNumberIsUsedUp();
    void valuesNeverBecomeStatementText();
    void insideCallersTransaction();

    void twoProcessesOnServerGetDistinctNumbers();
};

// A prefix or suffix that is only blanks or null is dropped together with its separator, while a
// non-blank prefix is kept as stored. For example, " ZW" with counter 2 gives " ZW/2", and an
// empty separator simply joins the parts: "ZW5X".
void TestNumbering::formatSeriesNumber_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invoice") << ""
                             << "3/2009"
                             << "/" << 7 << "7/3/2009";
    QTest::newRow("work order") << "ZW/2009"
                                << ""
                                << "/" << 15 << "ZW/2009/15";
    QTest::newRow("both") << "A"
                          << "B"
                          << "-" << 1 << "A-1-B";
    QTest::newRow("neither") << ""
                             << ""
                             << "/" << 42 << "42";
    QTest::newRow("blank prefix") << "   "
                                  << "3/2009"
                                  << "/" << 7 << "7/3/2009";
    QTest::newRow("blank suffix") << "ZW/2009"
                                  << "  "
                                  << "/" << 15 << "ZW/2009/15";
    QTest::newRow("null texts") << QString() << QString() << "/" << 3 << "3";
    QTest::newRow("prefix as stored") << " ZW"
                                      << ""
                                      << "/" << 2 << " ZW/2";
    QTest::newRow("no separator") << "ZW"
                                  << "X"
                                  << "" << 5 << "ZW5X";
}

void TestNumbering::formatSeriesNumber()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, separator);
    QFETCH(int, counter);
    // The object has no part in the text; only prefix, suffix, separator and counter are checked.
    const TrAGN series {kInvoiceObject, prefix, suffix, separator, counter};
    QTEST(garo::formatSeriesNumber(series), "expected");
}

void TestNumbering::documentSeries_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("invoiceSuffix");
    QTest::addColumn<QString>("workOrderPrefix");
    QTest::newRow("March") << QDate(2009, 3, 1) << "3/2009"
                           << "ZW/2009";
    QTest::newRow("December") << QDate(2009, 12, 31) << "12/2009"
                              << "ZW/2009";
    QTest::newRow("January") << QDate(2010, 1, 1) << "1/2010"
                             << "ZW/2010";
}

void TestNumbering::documentSeries()
{
    QFETCH(QDate, date);
    // An invoice has an empty but non-null prefix and a month/year suffix without zero padding,
    // e.g. 2009-03-01 gives "3/2009". A work order has prefix "ZW/year" and an empty, non-null
    // suffix.
    const TrAGN invoice = invoiceSeries(date);
    QCOMPARE(invoice.object, "FAKTURA");
    QCOMPARE(invoice.prefix, "");
    QVERIFY(!invoice.prefix.isNull());
    QTEST(invoice.suffix, "invoiceSuffix");
    QCOMPARE(invoice.separator, "/");
    const TrAGN workOrder = workOrderSeries(date);
    QCOMPARE(workOrder.object, "ZLECENIE_WARSZTATOWE");
    QTEST(workOrder.prefix, "workOrderPrefix");
    QCOMPARE(workOrder.suffix, "");
    QVERIFY(!workOrder.suffix.isNull());
    QCOMPARE(workOrder.separator, "/");
}

void TestNumbering::documentWithoutDateHasNoSeries()
{
    // A null QDate selects no series and throws Error instead.
    QVERIFY_THROWS_EXCEPTION(Error, invoiceSeries(QDate()));
    QVERIFY_THROWS_EXCEPTION(Error, workOrderSeries(QDate()));
}

void TestNumbering::seriesOperations()
{
    test::TestDatabase tdb(false);
    const QSqlDatabase db = tdb.db();
    // A missing series reads as counter 0 with separator "/", and advancing it creates no row.
    QVERIFY(!seriesExists("X", "", "S", db));
    const TrAGN missing = readSeries("X", "", "S", db);
    QCOMPARE(missing.separator, "/");
    QCOMPARE(missing.counter, 0);
    advanceSeries("X", "", "S", db); // no row: nothing to advance
    QVERIFY(!seriesExists("X", "", "S", db));

    // Created at 4 with separator "-", one advance gives 5, read back with the given object and
    // suffix.
    createSeries("X", "", "S", 4, "-", db);
    QVERIFY(seriesExists("X", "", "S", db));
    QVERIFY(!seriesExists("X", "", "T", db));
    QVERIFY(!seriesExists("Y", "", "S", db));
    advanceSeries("X", "", "S", db);
    const TrAGN read = readSeries("X", "", "S", db);
    QCOMPARE(read.object, "X");
    QCOMPARE(read.suffix, "S");
    QCOMPARE(read.separator, "-");
    QCOMPARE(read.counter, 5);
    QVERIFY(tdb.scalar("SELECT agn_id FROM auto_gen_nr").toInt() > 0);

    try {
        // A second row with the same object, prefix and suffix is rejected with DbError code -803,
        // the unique-key violation.
        createSeries("X", "", "S", 0, "/", db);
        QFAIL("a second row of one series was accepted");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), -803);
    }
}

void TestNumbering::firstInvoiceNumberOfMonth()
{
    test::TestDatabase tdb(false);
    // The first draw of a month creates the row with counter 1. The query checks that the prefix
    // is stored as "" and not NULL, so later lookups with "" find the same row.
    QCOMPARE(invoiceNumber(QDate(2009, 3, 1), tdb.db()), "1/3/2009");
    QSqlQuery q(tdb.db());
    QVERIFY(q.exec("SELECT agn_object, agn_prefix, agn_suffix, agn_separator, agn_nr,"
                   " agn_prefix IS NULL FROM auto_gen_nr"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), "FAKTURA");
    QCOMPARE(q.value(1).toString(), "");
    QCOMPARE(q.value(2).toString(), "3/2009");
    QCOMPARE(q.value(3).toString(), "/");
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toBool(), false);
    QVERIFY(!q.next());
    // Another day of the same month reuses that row and gives 2.
    QCOMPARE(invoiceNumber(QDate(2009, 3, 31), tdb.db()), "2/3/2009");
}

void TestNumbering::firstWorkOrderNumberOfYear()
{
    test::TestDatabase tdb(false);
    QCOMPARE(workOrderNumber(QDate(2009, 5, 5), tdb.db()), "ZW/2009/1");
    QCOMPARE(workOrderNumber(QDate(2009, 12, 31), tdb.db()), "ZW/2009/2");
    // Work-order suffixes are stored as empty text, never NULL.
    QCOMPARE(tdb.scalar("SELECT COUNT(*) FROM auto_gen_nr WHERE agn_suffix IS NULL").toInt(), 0);
}

void TestNumbering::decemberThenJanuary()
{
    test::TestDatabase tdb(false);
    const QSqlDatabase db = tdb.db();
    // December and January invoices and 2009 and 2010 work orders each get their own row. Going
    // back to December continues at 3, and June 2009 continues the 2009 work-order row at 2.
    QCOMPARE(invoiceNumber(QDate(2009, 12, 15), db), "1/12/2009");
    QCOMPARE(invoiceNumber(QDate(2009, 12, 31), db), "2/12/2009");
    QCOMPARE(invoiceNumber(QDate(2010, 1, 2), db), "1/1/2010");
    QCOMPARE(workOrderNumber(QDate(2009, 12, 31), db), "ZW/2009/1");
    QCOMPARE(workOrderNumber(QDate(2010, 1, 2), db), "ZW/2010/1");
    // A late December document still continues its own series.
    QCOMPARE(invoiceNumber(QDate(2009, 12, 20), db), "3/12/2009");
    QCOMPARE(workOrderNumber(QDate(2009, 6, 1), db), "ZW/2009/2");
}

void TestNumbering::continuesFromStoredCounterAndSeparator()
{
    test::TestDatabase tdb(false);
    // As when the last paper invoice number is entered by hand.
    createSeries(kInvoiceObject, "", "3/2009", 41, "-", tdb.db());
    QCOMPARE(invoiceNumber(QDate(2009, 3, 10), tdb.db()), "42-3/2009");
}

void TestNumbering::blankPrefixIsTheEmptySeries()
{
    test::TestDatabase tdb(false);
    const QSqlDatabase db = tdb.db();
    // All three calls hit one row: a blank prefix, an empty prefix and a null prefix are the same
    // series, as the row count of 1 shows.
    QCOMPARE(nextNumber("X", "  ", "", "/", db), "1");
    // The database compares texts without their trailing blanks: the same series.
    QCOMPARE(nextNumber("X", "", "", "/", db), "2");
    QCOMPARE(nextNumber("X", QString(), QString(), "/", db), "3");
    QCOMPARE(tdb.scalar("SELECT COUNT(*) FROM auto_gen_nr").toInt(), 1);
}

void TestNumbering::discardedNumberIsUsedUp()
{
    test::TestDatabase tdb(false);
    const QSqlDatabase db = tdb.db();
    const QDate day(2009, 7, 1);
    // Drawing advances the stored counter at once, so a cancelled number is not given out again.
    QCOMPARE(workOrderNumber(day, db), "ZW/2009/1"); // the order is cancelled: nobody keeps it
    QCOMPARE(workOrderNumber(day, db), "ZW/2009/2");
    QCOMPARE(readSeries(kWorkOrderObject, "ZW/2009", "", db).counter, 2);
}

void TestNumbering::valuesNeverBecomeStatementText()
{
    test::TestDatabase tdb(false);
    const QSqlDatabase db = tdb.db();
    const QString object = QStringLiteral("O'R; --");
    // Quotes, semicolons and comment marks come back unchanged in the number and act as an exact
    // lookup key. A different quoted text does not match.
    QCOMPARE(nextNumber(object, "'", "' OR 1=1", "/", db), "'/1/' OR 1=1");
    QCOMPARE(nextNumber(object, "'", "' OR 1=1", "/", db), "'/2/' OR 1=1");
    QVERIFY(seriesExists(object, "'", "' OR 1=1", db));
    QVERIFY(!seriesExists(object, "'", "x' OR '1'='1", db));
}

void TestNumbering::insideCallersTransaction()
{
    test::TestDatabase tdb(false);
    QSqlDatabase db = tdb.db();
    // Transaction::Join makes invoiceNumber run inside this outer transaction instead of one of
    // its own.
    Transaction outer(db, Transaction::Begin);
    QCOMPARE(invoiceNumber(QDate(2009, 3, 1), db, Transaction::Join), "1/3/2009");
    QCOMPARE(invoiceNumber(QDate(2009, 3, 1), db, Transaction::Join), "2/3/2009");
    // Still the caller's transaction: rolling it back removes what was drawn in it.
    outer.rollback();
    // After the rollback the row is gone, so the next draw starts again at 1.
    QVERIFY(!seriesExists(kInvoiceObject, "", "3/2009", db));
    QCOMPARE(invoiceNumber(QDate(2009, 3, 1), db), "1/3/2009");
}

void TestNumbering::twoProcessesOnServerGetDistinctNumbers()
{
    // The test skips unless GARO_TEST_SERVER names a server. GARO_REQUIRE_SERVER=1 turns that skip
    // into a failure.
    const QString server = qEnvironmentVariable("GARO_TEST_SERVER");
    if (server.isEmpty()) {
        if (qEnvironmentVariable("GARO_REQUIRE_SERVER") == "1")
            QFAIL("GARO_TEST_SERVER is not set");
        QSKIP("no Firebird server (GARO_TEST_SERVER) to share between processes");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The server may run as another user: it must reach and write the file.
    QFile::setPermissions(dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString path = dir.filePath("numbering.fdb");
    test::createDatabase(path, false);
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                              | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    // This "server:path" text goes to serverProps as the database, for the children and for the
    // final check.
    const QString target = server + ':' + path;

    QProcess children[2];
    for (QProcess &child : children) {
        // Same executable: main sees kDrawArgument as argv[1] and runs drawNumbers instead of the
        // tests.
        child.start(QCoreApplication::applicationFilePath(),
                    {kDrawArgument, target, QString::number(kNumbersPerProcess)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    }
    // Both connections are open before either draws, so they draw at the same moment.
    for (QProcess &child : children) {
        // Each read waits up to 60 s. On a timeout the child's stderr becomes the failure message.
        while (!child.canReadLine()) {
            QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
        }
        QCOMPARE(child.readLine().trimmed(), "ready");
    }
    // Written at once: QProcess would otherwise hold the second "go" until the first child ends.
    for (QProcess &child : children) {
        child.write("go\n");
        QVERIFY(child.waitForBytesWritten());
    }

    QStringList all;
    for (QProcess &child : children) {
        // Up to 300 s per child for its 500 draws.
        QVERIFY(child.waitForFinished(300000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 errors.constData());
        const QStringList numbers
            = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(numbers.size(), kNumbersPerProcess);
        all += numbers;
    }
    QSet<QString> expected;
    for (int n = 1; n <= 2 * kNumbersPerProcess; ++n)
        expected.insert(QString::number(n) + '/' + kSharedSuffix);
    // With 1000 drawn texts, a set of 1000 means no duplicates, and equality with 1..1000 means no
    // gaps.
    const QSet<QString> drawn(all.cbegin(), all.cend());
    QCOMPARE(drawn.size(), all.size()); // no number given twice
    QCOMPARE(drawn, expected); // and none skipped

    // One series row with the last number; read through the server, like the children.
    {
        // A connection named "check" is used, and it is closed inside this block so that
        // removeDatabase below runs after the QSqlDatabase and QSqlQuery objects are gone.
        QSqlDatabase db = configureConnection(serverProps(target), QStringLiteral("check"));
        openConnection(db);
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT COUNT(*), MAX(agn_nr) FROM auto_gen_nr"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 2 * kNumbersPerProcess);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A child run returns before any QtTest setup or slot runs.
    if (argc > 1 && qstrcmp(argv[1], kDrawArgument) == 0)
        return drawNumbers(app.arguments());
    TestNumbering test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_numbering.moc"
