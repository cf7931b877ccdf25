#include "data/dataset.h"
#include "data/errors.h"
#include "testdb.h"

#include <QSignalSpy>
#include <QtTest>

using namespace garo;

// Seven work orders whose numbers, dates, flags, estimates and remarks give the sort, filter
// and search cases below (read in ZW_ID order).
static const char *const kOrders[] = {
    // id, number, date, due date, finished, estimate, remarks
    "1, 'ZW/2024/2', '2024-03-01', NULL, 0, 120, 'Łukasz'",
    "2, 'ZW/2024/10', '2024-03-15', '2024-03-20', 1, NULL, 'lis'",
    "3, 'ZW/2024/1', '2024-03-16', '2024-03-10', 0, 12.5, NULL",
    "4, 'ZW/2023/7', '2023-12-31', NULL, 1, 1234, 'Mak'",
    "5, 'ZW/2024/3', '2024-02-29', '2024-03-01', 0, 12, 'Zych'",
    "6, 'ZW/2024/4', '2024-03-02', '2024-03-02', 1, 0, 'Żak'",
    "7, 'ZW/2024/5', '2024-03-05', '2024-03-02', 0, 99, 'O''Brien'",
};

class TestDatasetView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sort_data();
    void sort();
    void sortKeepsCurrentRowAndNeedsNoQuery();
    void filter_data();
    void filter();
    void filterTimestampByDay();
    void badFilterKeepsPrevious();
    void locate_data();
    void locate();
    void disabledControlsHoldSignals();
    void appendAndCancelSignalRows();

private:
    QString ids() const
    {
        QStringList out;
        for (int r = 0; r < m_ds->rowCount(); ++r)
            out << m_ds->value(r, 0).toString();
        return out.join(',');
    }
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<Dataset> m_ds;
};

void TestDatasetView::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>(false);
    for (const char *values : kOrders) {
        m_db->exec(QString::fromUtf8(
                       "INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_term_realiz,"
                       " zw_f_zakonczone, zw_koszt_szac, zw_uwagi, zw_f_czeka_na_cze,"
                       " zw_f_gwarancyjne, zw_f_jazda_pr, zw_f_faktura, zw_f_pla_przel,"
                       " zw_f_przeglad, zw_f_niezgl, zw_f_zaplacono) VALUES (%1,"
                       " 0, 0, 0, 0, 0, '0', 0, 0)")
                       .arg(QString::fromUtf8(values)));
    }
}

void TestDatasetView::cleanupTestCase()
{
    m_db.reset();
}

void TestDatasetView::init()
{
    m_ds = std::make_unique<Dataset>(
        m_db->db(),
        "SELECT zw_id, zw_nr, zw_data, zw_term_realiz, zw_f_zakonczone,"
        " zw_koszt_szac, zw_uwagi FROM zlecenia_warsztatowe ORDER BY zw_id");
    m_ds->open();
}

void TestDatasetView::cleanup()
{
    m_ds.reset();
}

void TestDatasetView::sort_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("expected");
    QTest::newRow("numbers as texts, 10 before 2") << "ZW_NR" << false << "4,3,2,1,5,6,7";
    QTest::newRow("numbers as texts, descending") << "ZW_NR" << true << "7,6,5,1,2,3,4";
    QTest::newRow("Polish letters, null first") << "ZW_UWAGI" << false << "3,2,1,4,7,5,6";
    QTest::newRow("dates, nulls first, stable") << "ZW_TERM_REALIZ" << false << "1,4,5,6,7,3,2";
    QTest::newRow("stable on equal flags") << "ZW_F_ZAKONCZONE" << false << "1,3,5,7,2,4,6";
    QTest::newRow("stable on equal flags, descending")
        << "ZW_F_ZAKONCZONE" << true << "2,4,6,1,3,5,7";
    QTest::newRow("doubles") << "ZW_KOSZT_SZAC" << false << "2,6,5,3,7,1,4";
    QTest::newRow("doubles descending, null last") << "zw_koszt_szac" << true << "4,1,7,3,5,6,2";
    QTest::newRow("read order") << "" << false << "1,2,3,4,5,6,7";
}

void TestDatasetView::sort()
{
    QFETCH(QString, field);
    QFETCH(bool, descending);
    QFETCH(QString, expected);
    m_ds->setSort(field, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(ids(), expected);
    QCOMPARE(m_ds->sortField(), field);
    // A refresh reads again and keeps the order.
    m_ds->refresh();
    QCOMPARE(ids(), expected);
}

void TestDatasetView::sortKeepsCurrentRowAndNeedsNoQuery()
{
    QSignalSpy resets(m_ds.get(), &Dataset::rowsReset);
    QVERIFY(m_ds->locate("ZW_ID", 5));
    m_db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2000/1' WHERE zw_id = 5");
    m_ds->setSort("ZW_NR");
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 5);
    QCOMPARE(m_ds->currentRow(), 4);
    QCOMPARE(m_ds->value("ZW_NR").toString(), QString("ZW/2024/3")); // rows as read
    QCOMPARE(resets.size(), 1);
    m_db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2024/3' WHERE zw_id = 5");
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setSort("NO_SUCH_FIELD"));
}

void TestDatasetView::filter_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << ""
                          << "1,2,3,4,5,6,7";
    QTest::newRow("date range") << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15'"
                                << "1,2,6,7";
    QTest::newRow("text") << "ZW_NR = 'ZW/2024/10'"
                          << "2";
    QTest::newRow("text with apostrophe") << "ZW_UWAGI = 'O''Brien'"
                                          << "7";
    QTest::newRow("flag") << "ZW_F_ZAKONCZONE = 1"
                          << "2,4,6";
    QTest::newRow("together")
        << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15' AND ZW_F_ZAKONCZONE = 1"
        << "2,6";
}

void TestDatasetView::filter()
{
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    m_ds->setSort("ZW_ID");
    m_ds->setFilter(condition);
    QCOMPARE(ids(), expected);
    QCOMPARE(m_ds->filter(), condition);
    m_ds->refresh(); // the filter stays on the rows read again
    QCOMPARE(ids(), expected);
}

void TestDatasetView::filterTimestampByDay()
{
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (1, '2024-03-31 18:30', '2024-01-01 00:00')");
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (2, '2024-04-01 00:00', '2024-01-01 00:00')");
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (3, '2024-03-01 00:00', '2024-01-01 00:00')");
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (4, '2024-02-29 23:59', '2024-01-01 00:00')");
    m_ds = std::make_unique<Dataset>(m_db->db(), "SELECT * FROM planowane_uslugi ORDER BY pu_id");
    m_ds->setFilter("PU_DATA >= '2024-03-01' AND PU_DATA <= '2024-03-31'"); // before open
    m_ds->open();
    QCOMPARE(ids(), QString("1,3"));
    m_db->exec("DELETE FROM planowane_uslugi");
}

void TestDatasetView::badFilterKeepsPrevious()
{
    m_ds->setFilter("ZW_F_ZAKONCZONE = 1");
    QVERIFY(m_ds->locate("ZW_ID", 4));
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setFilter("ZW_F_ZAKONCZONE >> 1"));
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setFilter("P_NR_REJ = 'WX 1'")); // no such column
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setFilter("ZW_DATA >= '2024-02-30'")); // no such day
    QCOMPARE(m_ds->filter(), QString("ZW_F_ZAKONCZONE = 1"));
    QCOMPARE(ids(), QString("2,4,6"));
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 4);
    // The current row stays when it passes the new filter, else the first row is current.
    m_ds->setFilter("ZW_DATA <= '2024-01-01'");
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 4);
    m_ds->setFilter("ZW_F_ZAKONCZONE = 0");
    QCOMPARE(m_ds->currentRow(), 0);
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 1);
    m_ds->setFilter("ZW_ID = 99");
    QCOMPARE(m_ds->currentRow(), -1);
}

void TestDatasetView::locate_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expected"); // ZW_ID of the current row after; 0: not found
    const int prefix = Dataset::PartialKey | Dataset::CaseInsensitive;
    QTest::newRow("exact text") << ""
                                << ""
                                << "ZW_NR" << QVariant("ZW/2024/10") << 0 << 2;
    QTest::newRow("exact text, other case") << ""
                                            << ""
                                            << "ZW_NR" << QVariant("zw/2024/10") << 0 << 0;
    QTest::newRow("exact, case-insensitive")
        << ""
        << ""
        << "ZW_UWAGI" << QVariant("ŁUKASZ") << int(Dataset::CaseInsensitive) << 1;
    QTest::newRow("exact integer") << ""
                                   << ""
                                   << "ZW_ID" << QVariant(5) << 0 << 5;
    QTest::newRow("exact integer as text") << ""
                                           << ""
                                           << "ZW_ID" << QVariant("5") << 0 << 5;
    QTest::newRow("exact date") << ""
                                << ""
                                << "ZW_DATA" << QVariant(QDate(2024, 2, 29)) << 0 << 5;
    QTest::newRow("not found") << ""
                               << ""
                               << "ZW_NR" << QVariant("ZW/2024/99") << 0 << 0;
    QTest::newRow("prefix in read order") << ""
                                          << ""
                                          << "ZW_NR" << QVariant("zw/2024/1") << prefix << 2;
    QTest::newRow("prefix in sorted order") << "ZW_NR"
                                            << ""
                                            << "ZW_NR" << QVariant("zw/2024/1") << prefix << 3;
    QTest::newRow("Polish lower finds upper") << ""
                                              << ""
                                              << "ZW_UWAGI" << QVariant("łu") << prefix << 1;
    QTest::newRow("Polish upper finds lower ż") << ""
                                                << ""
                                                << "ZW_UWAGI" << QVariant("ŻA") << prefix << 6;
    QTest::newRow("prefix is case-sensitive without the option")
        << ""
        << ""
        << "ZW_UWAGI" << QVariant("ża") << int(Dataset::PartialKey) << 0;
    QTest::newRow("number by its text") << ""
                                        << ""
                                        << "ZW_KOSZT_SZAC" << QVariant("12") << prefix << 1;
    QTest::newRow("number by its text, sorted") << "ZW_KOSZT_SZAC"
                                                << ""
                                                << "ZW_KOSZT_SZAC" << QVariant("12") << prefix << 5;
    QTest::newRow("number with decimal comma") << ""
                                               << ""
                                               << "ZW_KOSZT_SZAC" << QVariant("12,") << prefix << 3;
    QTest::newRow("date by its text") << ""
                                      << ""
                                      << "ZW_DATA" << QVariant("2024-03-1") << prefix << 2;
    QTest::newRow("empty phrase finds the first row") << "ZW_NR"
                                                      << ""
                                                      << "ZW_NR" << QVariant("") << prefix << 4;
    QTest::newRow("hidden rows are not found") << ""
                                               << "ZW_F_ZAKONCZONE = 1"
                                               << "ZW_NR" << QVariant("ZW/2024/3") << prefix << 0;
    QTest::newRow("visible rows are") << ""
                                      << "ZW_F_ZAKONCZONE = 1"
                                      << "ZW_NR" << QVariant("ZW/2024/") << prefix << 2;
}

void TestDatasetView::locate()
{
    QFETCH(QString, sort);
    QFETCH(QString, filter);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, options);
    QFETCH(int, expected);
    m_ds->setSort(sort);
    m_ds->setFilter(filter);
    m_ds->last();
    const int before = m_ds->value("ZW_ID").toInt();
    QSignalSpy moves(m_ds.get(), &Dataset::currentRowChanged);
    const bool found = m_ds->locate(field, value, Dataset::LocateOptions(options));
    QCOMPARE(found, expected != 0);
    QCOMPARE(m_ds->value("ZW_ID").toInt(), expected ? expected : before);
    if (!found)
        QCOMPARE(moves.size(), 0);
}

void TestDatasetView::disabledControlsHoldSignals()
{
    QSignalSpy resets(m_ds.get(), &Dataset::rowsReset);
    QSignalSpy moves(m_ds.get(), &Dataset::currentRowChanged);
    QSignalSpy changes(m_ds.get(), &Dataset::rowDataChanged);
    QSignalSpy states(m_ds.get(), &Dataset::stateChanged);

    m_ds->disableControls();
    m_ds->disableControls();
    QVERIFY(m_ds->controlsDisabled());
    m_ds->next();
    m_ds->setSort("ZW_NR");
    m_ds->edit();
    m_ds->setValue("ZW_UWAGI", "x");
    m_ds->cancel();
    m_ds->enableControls();
    QVERIFY(m_ds->controlsDisabled());
    QCOMPARE(resets.size() + moves.size() + changes.size() + states.size(), 0);

    m_ds->enableControls();
    QVERIFY(!m_ds->controlsDisabled());
    QCOMPARE(resets.size(), 1);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0][0].toInt(), m_ds->currentRow());
    QCOMPARE(changes.size(), 0);

    // Nothing held: nothing emitted on resume.
    m_ds->disableControls();
    m_ds->enableControls();
    QCOMPARE(resets.size(), 1);
}

void TestDatasetView::appendAndCancelSignalRows()
{
    QSignalSpy aboutInsert(m_ds.get(), &Dataset::rowAboutToBeInserted);
    QSignalSpy inserted(m_ds.get(), &Dataset::rowInserted);
    QSignalSpy aboutRemove(m_ds.get(), &Dataset::rowAboutToBeRemoved);
    QSignalSpy removed(m_ds.get(), &Dataset::rowRemoved);
    QSignalSpy moves(m_ds.get(), &Dataset::currentRowChanged);
    m_ds->append();
    QCOMPARE(aboutInsert.size(), 1);
    QCOMPARE(aboutInsert[0][0].toInt(), 7);
    QCOMPARE(inserted[0][0].toInt(), 7);
    QCOMPARE(moves.last()[0].toInt(), 7);
    m_ds->cancel();
    QCOMPARE(aboutRemove.size(), 1);
    QCOMPARE(aboutRemove[0][0].toInt(), 7);
    QCOMPARE(removed[0][0].toInt(), 7);
    QCOMPARE(m_ds->rowCount(), 7);
    QCOMPARE(m_ds->currentRow(), 0);
}

QTEST_GUILESS_MAIN(TestDatasetView)
#include "tst_dataset_view.moc"
