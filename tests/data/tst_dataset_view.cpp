/*
 * Opens a Dataset on the zlecenia_warsztatowe table of a test database and checks sorting,
 * filtering, locating, calculated fields and the signals it emits. initTestCase fills the table
 * once from kOrders, and init opens a fresh dataset on it before every test. Any test that changes
 * rows in the database therefore puts them back or deletes them before it ends. Expected results
 * are the ZW_ID values of the shown rows in order, as built by ids. Some tests change the database
 * after the read to show that sorting and in-memory filtering use the rows as they were read.
 */
#include "data/dataset.h"
#include "data/dataset_sql.h"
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
    void readsOnlyWhatTheFilterMayShow();
    void statementWithCondition_data();
    void statementWithCondition();
    void calculatedWhenNeeded();
    void refreshSortedKeepsTheRecord();
    void locate_data();
    void locate();
    void disabledControlsHoldSignals();
    void appendAndCancelSignalRows();

private:
    // Joins column 0 of every shown row with commas, so after a filter or sort it lists only the
    // visible rows in their shown order, for example 2,4,6.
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
    // Each kOrders entry fills the first seven values. The seven remaining flag columns get the
    // fixed values that follow it.
    for (const char *values : kOrders) {
        m_db->exec(QString::fromUtf8(
                       "INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_term_realiz,"
                       " zw_f_zakonczone, zw_koszt_szac, zw_uwagi, zw_f_czeka_na_cze,"
                       " zw_f_gwarancyjne, zw_f_jazda_pr, zw_f_faktura,"
                       " zw_f_przeglad, zw_f_niezgl, zw_f_zaplacono) VALUES (%1,"
                       " 0, 0, 0, 0, '0', 0, 0)")
                       .arg(QString::fromUtf8(values)));
    }
}

void TestDatasetView::cleanupTestCase()
{
    m_db.reset();
}

void TestDatasetView::init()
{
    // The SELECT orders by zw_id, so the read order, which is shown when no sort is set, is 1 to
    // 7.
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
    // Numbers are compared as text: ZW/2023/7, ZW/2024/1, ZW/2024/10, ZW/2024/2, /3, /4, /5, which
    // gives ids 4,3,2,1,5,6,7.
    QTest::newRow("numbers as texts, 10 before 2") << "ZW_NR" << false << "4,3,2,1,5,6,7";
    QTest::newRow("numbers as texts, descending") << "ZW_NR" << true << "7,6,5,1,2,3,4";
    // The null remark of order 3 comes first, then lis, Łukasz, Mak, O'Brien, Zych, Żak. So Ł
    // sorts right after l, and Ż after Z.
    QTest::newRow("Polish letters, null first") << "ZW_UWAGI" << false << "3,2,1,4,7,5,6";
    // Orders 1 and 4 have no due date and come first. Orders 6 and 7 share 2024-03-02 and keep
    // their read order.
    QTest::newRow("dates, nulls first, stable") << "ZW_TERM_REALIZ" << false << "1,4,5,6,7,3,2";
    QTest::newRow("stable on equal flags") << "ZW_F_ZAKONCZONE" << false << "1,3,5,7,2,4,6";
    // Descending puts the finished orders first, but within each flag value the rows keep their
    // read order instead of being reversed.
    QTest::newRow("stable on equal flags, descending")
        << "ZW_F_ZAKONCZONE" << true << "2,4,6,1,3,5,7";
    // The null estimate of order 2 sorts first ascending, followed by 0, 12, 12.5, 99, 120 and
    // 1234. Descending puts the null last, and the lower-case field name is still matched.
    QTest::newRow("doubles") << "ZW_KOSZT_SZAC" << false << "2,6,5,3,7,1,4";
    QTest::newRow("doubles descending, null last") << "zw_koszt_szac" << true << "4,1,7,3,5,6,2";
    // An empty field name restores the read order.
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
    // Only setSort is expected to reset the rows, so the reset count is checked once, after it.
    QSignalSpy resets(m_ds.get(), &Dataset::rowsReset);
    QVERIFY(m_ds->locate("ZW_ID", 5));
    // The database row is changed after the read, yet the value checked below is still ZW/2024/3.
    // This shows setSort orders the rows held in memory without a query.
    m_db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2000/1' WHERE zw_id = 5");
    m_ds->setSort("ZW_NR");
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 5);
    // Sorted by ZW_NR the order is 4,3,2,1,5,6,7, so order 5, which was located above, sits at row
    // 4 and stays current.
    QCOMPARE(m_ds->currentRow(), 4);
    QCOMPARE(m_ds->value("ZW_NR").toString(), QString("ZW/2024/3")); // rows as read
    QCOMPARE(resets.size(), 1);
    // Puts the number back because the table is shared by every later test.
    m_db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2024/3' WHERE zw_id = 5");
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setSort("NO_SUCH_FIELD"));
}

void TestDatasetView::filter_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << ""
                          << "1,2,3,4,5,6,7";
    // Both date bounds are inclusive: 2024-03-01 and 2024-03-15 pass, while order 3 on 2024-03-16
    // and order 5 on 2024-02-29 do not.
    QTest::newRow("date range") << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15'"
                                << "1,2,6,7";
    QTest::newRow("text") << "ZW_NR = 'ZW/2024/10'"
                          << "2";
    // The doubled apostrophe inside the quoted literal stands for one apostrophe, so the condition
    // matches O'Brien.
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
    // Sorting by ZW_ID keeps ids in ascending order, so the expected lists can be compared
    // directly.
    m_ds->setSort("ZW_ID");
    m_ds->setFilter(condition);
    QCOMPARE(ids(), expected);
    QCOMPARE(m_ds->filter(), condition);
    m_ds->refresh(); // the filter stays on the rows read again
    QCOMPARE(ids(), expected);
}

void TestDatasetView::filterTimestampByDay()
{
    // Four timestamps around March. Midnight on 1 March and 18:30 on 31 March pass, while 23:59 on
    // 29 February and midnight on 1 April do not.
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (1, '2024-03-31 18:30', '2024-01-01 00:00')");
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (2, '2024-04-01 00:00', '2024-01-01 00:00')");
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (3, '2024-03-01 00:00', '2024-01-01 00:00')");
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) VALUES"
               " (4, '2024-02-29 23:59', '2024-01-01 00:00')");
    m_ds = std::make_unique<Dataset>(m_db->db(), "SELECT * FROM planowane_uslugi ORDER BY pu_id");
    // The expected 1,3 shows that a bare date used as the upper bound takes in the whole of that
    // day on a timestamp column.
    m_ds->setFilter("PU_DATA >= '2024-03-01' AND PU_DATA <= '2024-03-31'"); // before open
    m_ds->open();
    QCOMPARE(ids(), QString("1,3"));
    // Deletes the rows because the database stays in use for the other tests.
    m_db->exec("DELETE FROM planowane_uslugi");
}

void TestDatasetView::badFilterKeepsPrevious()
{
    m_ds->setFilter("ZW_F_ZAKONCZONE = 1");
    QVERIFY(m_ds->locate("ZW_ID", 4));
    // Each rejected filter throws Error: one for bad syntax, one for an unknown column and one for
    // an impossible date. After them the previous filter, its rows and the current order 4 all
    // remain.
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setFilter("ZW_F_ZAKONCZONE >> 1"));
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setFilter("P_NR_REJ = 'WX 1'")); // no such column
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->setFilter("ZW_DATA >= '2024-02-30'")); // no such day
    QCOMPARE(m_ds->filter(), QString("ZW_F_ZAKONCZONE = 1"));
    QCOMPARE(ids(), QString("2,4,6"));
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 4);
    // The current row stays when it passes the new filter, else the first row is current.
    m_ds->setFilter("ZW_DATA <= '2024-01-01'");
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 4);
    // Orders 1, 3, 5 and 7 pass and order 4 does not, so row 0, which holds order 1, becomes
    // current.
    m_ds->setFilter("ZW_F_ZAKONCZONE = 0");
    QCOMPARE(m_ds->currentRow(), 0);
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 1);
    m_ds->setFilter("ZW_ID = 99");
    // When no row is shown, the current row is -1.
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
    // PartialKey together with CaseInsensitive makes a case-insensitive prefix search.
    const int prefix = Dataset::PartialKey | Dataset::CaseInsensitive;
    QTest::newRow("exact text") << ""
                                << ""
                                << "ZW_NR" << QVariant("ZW/2024/10") << 0 << 2;
    // Without CaseInsensitive an exact match is case-sensitive, so the lower-case zw finds
    // nothing.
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
    // The search starts from the first shown row, not from the current last row. In read order
    // ZW/2024/2 does not start with zw/2024/1, but ZW/2024/10 of order 2 does. Sorted by number,
    // ZW/2024/1 of order 3 comes first.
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
    // Without CaseInsensitive, the lower-case ża is not a prefix of Żak.
    QTest::newRow("prefix is case-sensitive without the option")
        << ""
        << ""
        << "ZW_UWAGI" << QVariant("ża") << int(Dataset::PartialKey) << 0;
    // Numbers are matched by their display text. In read order, 120 of order 1 starts with 12.
    // Sorted by estimate, the plain 12 of order 5 comes before it.
    QTest::newRow("number by its text") << ""
                                        << ""
                                        << "ZW_KOSZT_SZAC" << QVariant("12") << prefix << 1;
    QTest::newRow("number by its text, sorted") << "ZW_KOSZT_SZAC"
                                                << ""
                                                << "ZW_KOSZT_SZAC" << QVariant("12") << prefix << 5;
    // With the decimal comma, 12, matches 12,5 of order 3 but not the plain 12 of order 5.
    QTest::newRow("number with decimal comma") << ""
                                               << ""
                                               << "ZW_KOSZT_SZAC" << QVariant("12,") << prefix << 3;
    // 2024-03-1 is a prefix of 2024-03-15 (order 2) but not of 2024-03-01 (order 1).
    QTest::newRow("date by its text") << ""
                                      << ""
                                      << "ZW_DATA" << QVariant("2024-03-1") << prefix << 2;
    // An empty prefix matches every row, so the first shown row is taken: order 4 when sorting by
    // number.
    QTest::newRow("empty phrase finds the first row") << "ZW_NR"
                                                      << ""
                                                      << "ZW_NR" << QVariant("") << prefix << 4;
    // With only the finished orders 2, 4 and 6 shown, ZW/2024/3 of order 5 is hidden and not
    // found. ZW/2024/ then matches order 2 first.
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
    // The last row is made current so that a successful locate counts as a move, and a failed one
    // must leave this row current.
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

    // Disabling nests. After two calls, a single enableControls still leaves controls disabled and
    // every signal held.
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

    // The second enable resumes and emits the held changes as one rowsReset and one
    // currentRowChanged carrying the current row. The cancelled edit leaves no rowDataChanged.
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
    // The new row is placed after the seven rows read, at index 7, and becomes current.
    m_ds->append();
    QCOMPARE(aboutInsert.size(), 1);
    QCOMPARE(aboutInsert[0][0].toInt(), 7);
    QCOMPARE(inserted[0][0].toInt(), 7);
    QCOMPARE(moves.last()[0].toInt(), 7);
    // Cancelling removes index 7 again with both remove signals, and row 0 becomes current.
    m_ds->cancel();
    QCOMPARE(aboutRemove.size(), 1);
    QCOMPARE(aboutRemove[0][0].toInt(), 7);
    QCOMPARE(removed[0][0].toInt(), 7);
    QCOMPARE(m_ds->rowCount(), 7);
    QCOMPARE(m_ds->currentRow(), 0);
}

QTEST_GUILESS_MAIN(TestDatasetView)
#include "tst_dataset_view.moc"

// With a key and a date filter set before the read, orders outside its days stay in the
// database until a filter may show them; the rows shown are those a whole read shows.
void TestDatasetView::readsOnlyWhatTheFilterMayShow()
{
    m_ds = std::make_unique<Dataset>(m_db->db(),
                                     "SELECT zw_id, zw_nr, zw_data, zw_f_zakonczone"
                                     " FROM zlecenia_warsztatowe ORDER BY zw_id");
    // The key field and the filter below are both set before open.
    m_ds->setKeyField("ZW_ID");
    const QString march = "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15'";
    m_ds->setFilter(march);
    m_ds->open();
    QCOMPARE(ids(), QString("1,2,6,7"));
    QVERIFY(m_ds->locate("ZW_ID", 6));
    auto insert = [this](int id, const char *day) {
        m_db->exec(QString("INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data,"
                           " zw_f_zakonczone, zw_f_czeka_na_cze, zw_f_gwarancyjne,"
                           " zw_f_jazda_pr, zw_f_faktura, zw_f_przeglad,"
                           " zw_f_niezgl, zw_f_zaplacono) VALUES (%1, 'ZW/X/%1', '%2', 1, 0, 0,"
                           " 0, 0, '0', 0, 0)")
                       .arg(id)
                       .arg(day));
    };
    // Orders 8 and 9 are added to the database after the read, and only order 9 falls inside the
    // days read.
    insert(8, "2024-02-01");
    insert(9, "2024-03-10");
    // Inside the days read: filtered in memory, nothing read.
    m_ds->setFilter("ZW_F_ZAKONCZONE = 1 AND ZW_DATA >= '2024-03-02' AND ZW_DATA < '2024-03-16'");
    QCOMPARE(ids(), QString("2,6"));
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 6);
    // Off: every order is read, the current one stays.
    m_ds->setFilter({});
    QCOMPARE(ids(), QString("1,2,3,4,5,6,7,8,9"));
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 6);
    // On again: everything is at hand already.
    m_db->exec("DELETE FROM zlecenia_warsztatowe WHERE zw_id IN (8, 9)");
    m_ds->setFilter(march);
    QCOMPARE(ids(), QString("1,2,6,7,9"));
    m_ds->refresh(); // read for the filter again
    QCOMPARE(ids(), QString("1,2,6,7"));
    // Wider than what was read: read again.
    m_ds->setFilter("ZW_DATA >= '2024-02-29'");
    QCOMPARE(ids(), QString("1,2,3,5,6,7"));
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 6);
}

void TestDatasetView::statementWithCondition_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("expected");
    const QString c = "zw_data >= DATE '2024-03-01'";
    QTest::newRow("no where") << "SELECT * FROM zw"
                              << "SELECT * FROM zw WHERE " + c;
    QTest::newRow("before order") << "SELECT a FROM zw ORDER BY a"
                                  << "SELECT a FROM zw WHERE " + c + " ORDER BY a";
    // The existing WHERE is wrapped in brackets before AND, so its OR does not swallow the new
    // condition.
    QTest::newRow("with the where's own alternatives kept together")
        << "SELECT a FROM zw WHERE a = 1 OR b = :p ORDER BY a"
        << "SELECT a FROM zw WHERE (a = 1 OR b = :p) AND " + c + " ORDER BY a";
    // WHERE and ORDER inside a subquery or a quoted literal are skipped, so the condition is
    // appended at the end.
    QTest::newRow("words in brackets and quotes are not the statement's")
        << "SELECT (SELECT MAX(x) FROM y WHERE y.z = zw.z ORDER BY 1) m, 'ORDER' FROM zw"
        << "SELECT (SELECT MAX(x) FROM y WHERE y.z = zw.z ORDER BY 1) m, 'ORDER' FROM zw WHERE "
            + c;
    // An empty expected result marks a statement that gets no condition: a grouped query, a UNION,
    // a FIRST limit, or anything that is not a SELECT.
    QTest::newRow("grouped") << "SELECT a, COUNT(*) FROM zw GROUP BY a"
                             << "";
    QTest::newRow("union") << "SELECT a FROM zw UNION SELECT a FROM zw2"
                           << "";
    QTest::newRow("first") << "SELECT FIRST 10 a FROM zw"
                           << "";
    QTest::newRow("not a select") << "EXECUTE PROCEDURE p"
                                  << "";
}

void TestDatasetView::statementWithCondition()
{
    QFETCH(QString, select);
    QTEST(sqlmeta::withCondition(select, "zw_data >= DATE '2024-03-01'"), "expected");
}

// The calc handler runs for a row when one of its calculated fields is first wanted, and
// again when its values change.
void TestDatasetView::calculatedWhenNeeded()
{
    // Closed first so the calculated field and its handler can be added before the read.
    m_ds->close();
    int calls = 0;
    m_ds->addCalculatedField("clc_nr", FieldType::Text, 20);
    m_ds->setCalcHandler([&calls](CalcRow &row) {
        ++calls;
        row.setValue("clc_nr", row.text("ZW_NR").toLower());
    });
    m_ds->open();
    const int column = m_ds->fieldIndex("clc_nr");
    // Opening the dataset and reading a stored field run nothing.
    QCOMPARE(calls, 0);
    QCOMPARE(m_ds->value(2, 0).toInt(), 3); // a stored field
    QCOMPARE(calls, 0);
    // The first display of a calculated value runs the handler for that row. Reading the value
    // again does not run it.
    QCOMPARE(m_ds->displayText(2, column), QString("zw/2024/1"));
    QCOMPARE(m_ds->value(2, column).toString(), QString("zw/2024/1"));
    QCOMPARE(calls, 1);
    m_ds->setSort("clc_nr", Qt::DescendingOrder);
    // Sorting needs a value from every row, so the other six rows are calculated, making seven
    // calls. Descending, the lower-case numbers run zw/2024/5, /4, /3, /2, /10, /1, then
    // zw/2023/7.
    QCOMPARE(ids(), QString("7,6,5,1,2,3,4"));
    QCOMPARE(calls, 7);
    // Filtering and locating on the calculated field reuse the values already calculated, so the
    // count is still seven afterwards.
    m_ds->setFilter("clc_nr = 'zw/2023/7'");
    QCOMPARE(ids(), QString("4"));
    m_ds->setFilter({});
    QVERIFY(m_ds->locate("clc_nr", "zw/2024/4"));
    QCOMPARE(calls, 7);
    m_ds->edit();
    // Changing ZW_NR recalculates the row, and cancel brings back the earlier calculated value.
    m_ds->setValue("ZW_NR", "ZW/2024/44");
    QCOMPARE(m_ds->value("clc_nr").toString(), QString("zw/2024/44"));
    m_ds->cancel();
    QCOMPARE(m_ds->value("clc_nr").toString(), QString("zw/2024/4"));
    m_ds->refresh();
    // After refresh the sort on the calculated field still holds.
    QCOMPARE(ids(), QString("7,6,5,1,2,3,4"));
}

void TestDatasetView::refreshSortedKeepsTheRecord()
{
    // With ZW_ID as the key, order 5 is expected to stay current across the new read.
    m_ds->setKeyField("ZW_ID");
    QVERIFY(m_ds->locate("ZW_ID", 5));
    m_db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2000/1' WHERE zw_id = 5");
    // Unlike setSort, refreshSorted reads the table again. Order 5 now has ZW/2000/1 and sorts
    // last when descending, giving 7,6,1,2,3,4,5.
    m_ds->refreshSorted("ZW_NR", Qt::DescendingOrder);
    QCOMPARE(ids(), QString("7,6,1,2,3,4,5"));
    QCOMPARE(m_ds->value("ZW_ID").toInt(), 5);
    QCOMPARE(m_ds->sortOrder(), Qt::DescendingOrder);
    // Puts the number back for the later tests.
    m_db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2024/3' WHERE zw_id = 5");
    QVERIFY_THROWS_EXCEPTION(Error, m_ds->refreshSorted("NO_SUCH_FIELD", Qt::AscendingOrder));
}
