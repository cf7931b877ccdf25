/*
 * Tests for the planning module: the rule for when two bookings of one point overlap, the wording
 * of the double-booking question, and the data module's search for a booking that clashes with the
 * edited row. Each overlap row is checked both ways round, so the rule must give the same answer
 * whichever booking comes first. clashOfCurrent puts three bookings into a fresh test database and
 * keeps one appended row open. Before each check it sets that row's point, start and hours, then
 * cancels it and edits a stored booking to test the remaining cases.
 */
#include "modules/planning/dmfplanus.h"
#include "testdb.h"

#include <QtTest>

using namespace garo;

// Two bookings of one service point overlapping, and the booking that the data module finds
// in the way of the one being edited.
class TestPlanningModule : public QObject
{
    Q_OBJECT
private slots:
    void overlap_data();
    void overlap();
    void question_data();
    void question();
    void clashOfCurrent();
};

// Bookings are treated as half-open spans, so touching ends do not overlap. For example, 9:00 for
// one hour ends at 10:00, just as the 10:00 booking starts, and does not overlap it. A zero-length
// booking is a single moment: it clashes inside a span or at the same start, but not at a span's
// end. A negative duration counts as zero.
void TestPlanningModule::overlap_data()
{
    QTest::addColumn<QTime>("start"); // of the second booking, on the day of the first
    QTest::addColumn<double>("hours");
    QTest::addColumn<double>("firstHours"); // the first starts at 10:00
    QTest::addColumn<bool>("overlap");
    QTest::newRow("inside") << QTime(10, 30) << 0.5 << 2.0 << true;
    QTest::newRow("around") << QTime(9, 0) << 4.0 << 2.0 << true;
    QTest::newRow("across the start") << QTime(9, 30) << 1.0 << 2.0 << true;
    // 11:59 plus one hour shares one minute, 11:59 to 12:00, with the 10:00 to 12:00 booking.
    QTest::newRow("across the end") << QTime(11, 59) << 1.0 << 2.0 << true;
    QTest::newRow("ending as it starts") << QTime(9, 0) << 1.0 << 2.0 << false;
    QTest::newRow("starting as it ends") << QTime(12, 0) << 1.0 << 2.0 << false;
    QTest::newRow("same start") << QTime(10, 0) << 1.0 << 2.0 << true;
    QTest::newRow("same start, no durations") << QTime(10, 0) << 0.0 << 0.0 << true;
    QTest::newRow("a moment inside") << QTime(11, 0) << 0.0 << 2.0 << true;
    QTest::newRow("a moment at its end") << QTime(12, 0) << 0.0 << 2.0 << false;
    QTest::newRow("around a moment") << QTime(9, 0) << 2.0 << 0.0 << true;
    QTest::newRow("negative duration is none") << QTime(9, 0) << -3.0 << 2.0 << false;
    // 0.75 hours is taken as 45 minutes, so the first booking ends exactly at 10:45. The hours
    // must not be cut to whole hours.
    QTest::newRow("fraction of an hour") << QTime(10, 45) << 1.0 << 0.75 << false;
}

void TestPlanningModule::overlap()
{
    QFETCH(QTime, start);
    QFETCH(double, hours);
    QFETCH(double, firstHours);
    QFETCH(bool, overlap);
    const QDate day(2031, 3, 4);
    const QDateTime first(day, QTime(10, 0));
    const QDateTime second(day, start);
    QCOMPARE(bookingsOverlap(first, firstHours, second, hours), overlap);
    // Swapping the arguments must give the same result.
    QCOMPARE(bookingsOverlap(second, hours, first, firstHours), overlap);
}

void TestPlanningModule::question_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<QString>("text");
    // 22:00 plus 1.5 hours ends on the same day, so only the end time is written.
    QTest::newRow("within a day")
        << 1.5
        << "Punkt Podnośnik jest już zarezerwowany na 2031-03-04 22:00–23:30 (WPI 4K721). "
           "Zapisać mimo to?";
    // 22:00 plus three hours passes midnight, so the end is written with its date.
    QTest::newRow("past midnight")
        << 3.0
        << "Punkt Podnośnik jest już zarezerwowany na 2031-03-04 22:00–2031-03-05 01:00 "
           "(WPI 4K721). Zapisać mimo to?";
    // With no duration, only the start is given.
    QTest::newRow("no duration")
        << 0.0
        << "Punkt Podnośnik jest już zarezerwowany na 2031-03-04 22:00 (WPI 4K721). "
           "Zapisać mimo to?";
}

void TestPlanningModule::question()
{
    QFETCH(double, hours);
    QFETCH(QString, text);
    // The point name carries a trailing space, yet the expected text has one space before "jest",
    // so the name is trimmed.
    const BookingClash clash {.point = "Podnośnik ",
                              .start = QDateTime(QDate(2031, 3, 4), QTime(22, 0)),
                              .hours = hours,
                              .what = "WPI 4K721"};
    QCOMPARE(doubleBookingQuestion(clash), text);
}

void TestPlanningModule::clashOfCurrent()
{
    test::TestDatabase db;
    const QDate day(2031, 3, 4);
    // On point 3 (Podnośnik): 08:00 for an hour without vehicle or note, 10:00 for two hours
    // with vehicle 1; on point 4 at 10:00 with a note only.
    db.exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr, pu_pus_id,"
            " pu_czas_trwania) VALUES (901, '2031-03-04 08:00', CURRENT_TIMESTAMP, 3, 1)");
    db.exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr, pu_pus_id, pu_p_id,"
            " pu_czas_trwania) VALUES (902, '2031-03-04 10:00', CURRENT_TIMESTAMP, 3, 1, 2)");
    db.exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr, pu_pus_id,"
            " pu_dane_klienta, pu_czas_trwania) VALUES (903, '2031-03-04 10:00',"
            " CURRENT_TIMESTAMP, 4, 'Kowalski,\ntel. 600 100 200', 1)");
    // Booking 901 has only a system key, 902 has vehicle 1, and 903 has a two-line customer note.
    // These cover each way of naming the clashing booking.
    TdmfPlanUs dmf(db.db());
    Dataset &pu = *dmf.qryPlanUs();
    pu.open();
    // One appended row stays in insert state for every clashAt call. It is cancelled only before
    // the stored booking is edited.
    pu.append();
    const auto clashAt = [&](int point, const QTime &time, double hours) {
        pu.setValue("PU_PUS_ID", point);
        pu.setValue("PU_DATA", QDateTime(day, time));
        pu.setValue("PU_CZAS_TRWANIA", hours);
        return dmf.clashOfCurrent();
    };

    // 07:30 for four hours runs to 11:30, which covers both 901 and 902. The one reported is 901,
    // the earlier start.
    std::optional<BookingClash> clash = clashAt(3, QTime(7, 30), 4);
    QVERIFY(clash);
    // The first in time, named by its key when nothing else tells what it is.
    QCOMPARE(clash->start, QDateTime(day, QTime(8, 0)));
    QCOMPARE(clash->point, "Podnośnik");
    QCOMPARE(clash->what, "Nr sys. 901");
    // 11:30 to 12:30 meets only 902, which is reported with its full two hours.
    clash = clashAt(3, QTime(11, 30), 1);
    QVERIFY(clash);
    QCOMPARE(clash->what, "WPI 4K721");
    QCOMPARE(clash->hours, 2.0);
    clash = clashAt(4, QTime(10, 30), 1);
    QVERIFY(clash);
    // The newline in the note becomes a space.
    QCOMPARE(clash->what, "Kowalski, tel. 600 100 200");
    // 9:00 to 10:00 touches the end of 901 and the start of 902 without overlapping either.
    QVERIFY(!clashAt(3, QTime(9, 0), 1));
    // A moment at 12:00 sits at 902's end, so it does not clash.
    QVERIFY(!clashAt(3, QTime(12, 0), 0));
    // Nothing is booked on point 1.
    QVERIFY(!clashAt(1, QTime(10, 0), 2));

    // A booking is not in its own way; one without a point is in nobody's.
    pu.cancel();
    QVERIFY(pu.locate("PU_ID", 902));
    pu.edit();
    // The edited 902 is skipped when it is compared with itself.
    QVERIFY(!dmf.clashOfCurrent());
    pu.setValue("PU_PUS_ID", QVariant());
    // At 8:00 this would meet 901 on point 3, but with no point it is compared with nothing.
    pu.setValue("PU_DATA", QDateTime(day, QTime(8, 0)));
    QVERIFY(!dmf.clashOfCurrent());
    pu.cancel();
}

QTEST_GUILESS_MAIN(TestPlanningModule)
#include "tst_planningmodule.moc"
