/*
 * Checks how a Field turns values into display text and how it converts values assigned to it,
 * using calculated fields on a Dataset built over a default QSqlDatabase so nothing is read. Each
 * `_data` slot fills a table, and its partner slot fetches one row of it and runs one case. The
 * helper make builds a fresh dataset for every row, with a field labelled Iks, and the conversion
 * errors must quote that label.
 */
#include "data/dataset.h"
#include "data/errors.h"

#include <QtTest>

using namespace garo;

// Display texts and assignment conversions of fields; no database needed.
class TestDatasetField : public QObject
{
    Q_OBJECT
private slots:
    void displayText_data();
    void displayText();
    void convert_data();
    void convert();
    void badTextRefused_data();
    void badTextRefused();
    void calculatedTextWholeAndEmpty();

private:
    // Replaces m_dataset on every call, so the returned reference is valid only until the next
    // make. The format and size are passed on to the new calculated field.
    Field &make(FieldType type, const QString &format = {}, int size = 0)
    {
        m_dataset = std::make_unique<Dataset>(QSqlDatabase());
        Field &f = m_dataset->addCalculatedField("clc_x", type, size);
        f.setDisplayFormat(format).setLabel("Iks");
        return f;
    }
    std::unique_ptr<Dataset> m_dataset;
};

void TestDatasetField::displayText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const int dbl = int(FieldType::Double);
    // Display text uses a decimal comma and rounds to the places in the format. 12.34567 with four
    // places gives 12,3457, and -3.456 with two places gives -3,46.
    QTest::newRow("amount") << dbl << "0.00" << QVariant(1234.5) << "1234,50";
    QTest::newRow("price") << dbl << "0.0000" << QVariant(12.34567) << "12,3457";
    QTest::newRow("negative") << dbl << "0.00" << QVariant(-3.456) << "-3,46";
    // -0.001 rounds to zero at two places, and the expected text 0,00 has no minus sign.
    QTest::newRow("tiny negative is zero") << dbl << "0.00" << QVariant(-0.001) << "0,00";
    // With no format the shortest text is expected, and a whole double drops its fraction, so 22.0
    // shows as 22.
    QTest::newRow("no format, shortest") << dbl << "" << QVariant(0.1) << "0,1";
    QTest::newRow("no format, whole") << dbl << "" << QVariant(22.0) << "22";
    QTest::newRow("integer") << int(FieldType::Integer) << "" << QVariant(1234) << "1234";
    QTest::newRow("null") << dbl << "0.00" << QVariant() << "";
    QTest::newRow("date") << int(FieldType::Date) << "" << QVariant(QDate(2024, 3, 5))
                          << "2024-03-05";
    // In this format mm is the month and nn the minutes, so 14:07:31 shows as 14:07.
    QTest::newRow("timestamp format")
        << int(FieldType::Timestamp) << "yyyy-mm-dd hh:nn"
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31))) << "2024-03-05 14:07";
    // The mm that follows hh is read as minutes, while the mm after dd still gives the month 03.
    QTest::newRow("timestamp, mm after hh is minutes")
        << int(FieldType::Timestamp) << "dd.mm.yyyy hh:mm"
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7))) << "05.03.2024 14:07";
    // Without a format a timestamp keeps its seconds.
    QTest::newRow("timestamp default")
        << int(FieldType::Timestamp) << ""
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31))) << "2024-03-05 14:07:31";
    QTest::newRow("boolean") << int(FieldType::Boolean) << "" << QVariant(true) << "Tak";
}

void TestDatasetField::displayText()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(make(FieldType(type), format).displayText(value), expected);
}

void TestDatasetField::convert_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const int dbl = int(FieldType::Double), integer = int(FieldType::Integer);
    // Both a comma and a point are accepted as the decimal separator, and surrounding spaces are
    // dropped.
    QTest::newRow("comma decimal") << dbl << QVariant("12,5") << QVariant(12.5);
    QTest::newRow("point decimal") << dbl << QVariant(" 12.5 ") << QVariant(12.5);
    QTest::newRow("empty text is null") << dbl << QVariant("") << QVariant();
    QTest::newRow("integer text") << integer << QVariant("42") << QVariant(42);
    // A whole double assigned to an Integer field must come back with the int type.
    QTest::newRow("integer from double") << integer << QVariant(7.0) << QVariant(7);
    QTest::newRow("date text") << int(FieldType::Date) << QVariant("2024-02-29")
                               << QVariant(QDate(2024, 2, 29));
    QTest::newRow("date from timestamp")
        << int(FieldType::Date) << QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 0)))
        << QVariant(QDate(2024, 2, 29));
    QTest::newRow("timestamp text") << int(FieldType::Timestamp) << QVariant("2024-03-05 14:07")
                                    << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
}

void TestDatasetField::convert()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const QVariant got = make(FieldType(type)).convert(value);
    // Null results are compared only for null-ness. Any other result must also match the expected
    // type id, so a value with the right number but a different type fails.
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
    }
}

void TestDatasetField::badTextRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // Each text is malformed for its type: letters after the digits, two decimal commas, and 29
    // February of 2023, which is not a leap year.
    QTest::newRow("integer") << int(FieldType::Integer) << "12a";
    QTest::newRow("double") << int(FieldType::Double) << "1,2,3";
    QTest::newRow("date") << int(FieldType::Date) << "2023-02-29";
}

void TestDatasetField::badTextRefused()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    Field &f = make(FieldType(type));
    try {
        // The result is ignored. Only a thrown ConversionError passes, and its text must quote the
        // label that make set.
        f.convert(text);
        QFAIL("no error");
    } catch (const ConversionError &e) {
        QVERIFY2(e.text().contains("'Iks'"), qPrintable(e.text()));
    }
}

// A calculated text is only shown: it is kept whole whatever size was declared.
void TestDatasetField::calculatedTextWholeAndEmpty()
{
    // The declared size of 4 is not applied, so a five-character text comes back unchanged.
    Field &f = make(FieldType::Text, {}, 4);
    QCOMPARE(f.convert("12345"), QVariant("12345"));
    QCOMPARE(f.convert("1234"), QVariant("1234"));
    // '' stays '' unless the field stores NULL for empty texts.
    QVERIFY(!f.convert(QString("")).isNull());
    f.setNullForEmpty(true);
    QVERIFY(f.convert(QString("")).isNull());
}

QTEST_GUILESS_MAIN(TestDatasetField)
#include "tst_dataset_field.moc"
