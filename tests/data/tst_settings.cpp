#include "data/connection.h"
#include "data/settings.h"
#include "data/transaction.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QtTest>

#include <optional>

using namespace garo;

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void keptReplacedAndRemoved()
    {
        test::TestDatabase db(false);
        QCOMPARE(readSetting(db.db(), "faktura.podstawa_zwolnienia", "brak"), QString("brak"));

        const QString basis = "art. 113 ust. 1 ustawy o podatku od towarów i usług – zwolnienie";
        writeSetting(db.db(), "faktura.podstawa_zwolnienia", basis);
        QCOMPARE(readSetting(db.db(), "faktura.podstawa_zwolnienia"), basis);

        // A second write replaces the value; an empty text is kept as a value of its own.
        writeSetting(db.db(), "faktura.podstawa_zwolnienia", QString(""));
        QCOMPARE(readSetting(db.db(), "faktura.podstawa_zwolnienia", "brak"), QString(""));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ustawienia "
                           "WHERE u_klucz = 'faktura.podstawa_zwolnienia'")
                     .toInt(),
                 1);

        removeSetting(db.db(), "faktura.podstawa_zwolnienia");
        QCOMPARE(readSetting(db.db(), "faktura.podstawa_zwolnienia", "brak"), QString("brak"));
    }

    // Another workstation in the middle of writing the same setting holds its row: the write
    // here gives up after the bounded wait, in Polish, and goes through once the other is done.
    void waitForAnotherWorkstationIsBounded()
    {
        test::TestDatabase db(false);
        writeSetting(db.db(), "firma", "przed");
        {
            QSqlDatabase other = test::connectEmbedded(db.path(), "other");
            std::optional<Transaction> held(std::in_place, other, Transaction::Begin);
            writeSetting(other, "firma", "inne");
            setLockWaitLimit(1000);
            QElapsedTimer waited;
            waited.start();
            QVERIFY_THROWS_EXCEPTION(LockTimeout, writeSetting(db.db(), "firma", "tu"));
            QVERIFY_THROWS_EXCEPTION(LockTimeout, removeSetting(db.db(), "firma"));
            QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
            setLockWaitLimit(20000);
            held->commit();
            held.reset();
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        writeSetting(db.db(), "firma", "tu");
        QCOMPARE(readSetting(db.db(), "firma"), QString("tu"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
