/*
 * Checks how Transaction scopes share one connection. A Transaction made with Begin owns the
 * database transaction; one made with Join takes part in it but leaves committing to the owner. A
 * joined part that ends without commit makes the owner's commit throw Error, and both parts' rows
 * are rolled back. Begin over an open transaction and Join with none open are both refused. The
 * units and addUnit helpers count and insert the rows each test checks.
 */
#include "data/errors.h"
#include "data/numbering.h"
#include "data/transaction.h"
#include "testdb.h"

#include <QtTest>

using namespace garo;

class TestTransaction : public QObject
{
    Q_OBJECT

private:
    // Counts only units whose abbreviation starts with T, the ones these tests add; every test
    // expects none of them before it starts.
    int units(const test::TestDatabase &db) const
    {
        return db.scalar("SELECT COUNT(*) FROM jednostki_miary WHERE jm_skrot LIKE 'T%'").toInt();
    }
    void addUnit(const test::TestDatabase &db, const QString &name) const
    {
        // The key comes from generator g_jednostki_miary and the name is used as both abbreviation
        // and full name. It is pasted into the SQL text unquoted, so only plain names such as T1
        // fit.
        db.exec(QString("INSERT INTO jednostki_miary (jm_id, jm_skrot, jm_nazwa)"
                        " VALUES (GEN_ID(g_jednostki_miary, 1), '%1', '%1')")
                    .arg(name));
    }

private slots:
    void commitSavesAndDestructionRollsBack()
    {
        test::TestDatabase db(false);
        {
            Transaction t(db.db(), Transaction::Begin);
            QVERIFY(t.isOwn());
            addUnit(db, "T1");
            t.commit();
        }
        {
            Transaction t(db.db(), Transaction::Begin);
            addUnit(db, "T2");
            // leaves without commit, as when an error escapes
        }
        // Only T1 is left: the second scope ended without commit, so its Transaction rolled T2
        // back.
        QCOMPARE(units(db), 1);
    }

    void joinedPartLeavesTheCommitToItsOwner()
    {
        test::TestDatabase db(false);
        Transaction outer(db.db(), Transaction::Begin);
        {
            Transaction inner(db.db(), Transaction::Join);
            QVERIFY(!inner.isOwn());
            addUnit(db, "T1");
            // A joined part's commit saves nothing by itself; the owner's rollback below removes
            // both T1 and T2.
            inner.commit();
        }
        addUnit(db, "T2");
        outer.rollback();
        QCOMPARE(units(db), 0);
    }

    void failedJoinedPartFailsTheOwnersCommit()
    {
        test::TestDatabase db(false);
        Transaction outer(db.db(), Transaction::Begin);
        addUnit(db, "T1");
        {
            Transaction inner(db.db(), Transaction::Join);
            addUnit(db, "T2");
        }
        // The joined part ended without commit, so the owner cannot commit: it throws and rolls
        // back T1 together with T2.
        QVERIFY_THROWS_EXCEPTION(Error, outer.commit());
        QCOMPARE(units(db), 0);
        // The connection is usable for the next transaction.
        Transaction next(db.db(), Transaction::Begin);
        QVERIFY(next.isOwn());
        addUnit(db, "T3");
        next.commit();
        QCOMPARE(units(db), 1);
    }

    // Beginning over an open transaction would silently make the inner part the owner of
    // nothing; joining where none is open would save each statement on its own.
    void misplacedBeginOrJoinIsRefused()
    {
        test::TestDatabase db(false);
        // Join with no open transaction throws while constructing, so no Transaction object is
        // left behind.
        QVERIFY_THROWS_EXCEPTION(Error, Transaction(db.db(), Transaction::Join));
        Transaction outer(db.db(), Transaction::Begin);
        QVERIFY_THROWS_EXCEPTION(Error, Transaction(db.db(), Transaction::Begin));
        // The refused one left the owner's transaction as it was.
        addUnit(db, "T1");
        outer.commit();
        QCOMPARE(units(db), 1);
        Transaction next(db.db(), Transaction::Begin);
        QVERIFY(next.isOwn());
    }

    void numberDrawnInsideIsGivenBackWithIt()
    {
        test::TestDatabase db(false);
        const QDate date(2024, 5, 10);
        {
            Transaction t(db.db(), Transaction::Begin);
            // ZW/2024/1 is drawn inside t, which ends without commit. The draw is rolled back with
            // it, so the next draw, made outside any transaction, gets the same number again.
            QCOMPARE(workOrderNumber(date, db.db(), Transaction::Join), QString("ZW/2024/1"));
        }
        QCOMPARE(workOrderNumber(date, db.db()), QString("ZW/2024/1"));
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
