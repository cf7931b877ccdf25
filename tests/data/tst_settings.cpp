#include "data/settings.h"
#include "testdb.h"

#include <QtTest>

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
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ustawienia").toInt(), 1);

        removeSetting(db.db(), "faktura.podstawa_zwolnienia");
        QCOMPARE(readSetting(db.db(), "faktura.podstawa_zwolnienia", "brak"), QString("brak"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
