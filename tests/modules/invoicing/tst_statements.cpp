/*
 * Tests the bank statement import. It reads MT940 and CSV files by a profile of key=value lines
 * that sets the format, encoding, separator and which subfields or columns hold what. It also
 * covers the error texts for broken files, proposeMatch's rules for matching an incoming amount to
 * open invoices, and the built-in profiles kept in the settings table. Statements are written as
 * text by mt940() and details(), turned into the profile's bytes by encoded(), then read. The
 * database tests issue a real invoice, store statement lines, decide on them and check the
 * payments and the waiting lines. A batch of decisions books whole or not at all.
 */
#include "data/errors.h"
#include "issuedinvoice.h"
#include "modules/invoicing/statementbook.h"
#include "modules/workorders/payments.h"
#include "scriptedmessages.h"

#include <QtTest>

using namespace garo;

namespace {

// The Polish letters the test files use, in each code page (as the code pages define them).
QByteArray encoded(const QString &text, const QString &encoding)
{
    // Only the letters the test texts use have bytes. Each array holds one byte per code page,
    // indexed in the order the comment lists.
    static const QHash<QChar, std::array<char, 3>> letters {
        // CP852, windows-1250, ISO-8859-2
        {QChar(u'Ł'), {'\x9d', '\xa3', '\xa3'}}, {QChar(u'ł'), {'\x88', '\xb3', '\xb3'}},
        {QChar(u'ó'), {'\xa2', '\xf3', '\xf3'}}, {QChar(u'ś'), {'\x98', '\x9c', '\xb6'}},
        {QChar(u'ą'), {'\xa5', '\xb9', '\xb1'}}, {QChar(u'ż'), {'\xbe', '\xbf', '\xbf'}},
        {QChar(u'ź'), {'\xab', '\x9f', '\xbc'}}, {QChar(u'ć'), {'\x86', '\xe6', '\xe6'}},
    };
    if (encoding == "UTF-8")
        return text.toUtf8();
    // Picks the array index; any encoding other than CP852 or windows-1250 uses the third.
    const int page = encoding == "CP852" ? 0 : encoding == "windows-1250" ? 1 : 2;
    QByteArray bytes;
    // ASCII characters pass through unchanged; any other character not in the table stops the test
    // with qFatal.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            bytes += char(c.unicode());
        else if (letters.contains(c))
            bytes += letters[c][page];
        else
            qFatal("no byte for %s", qPrintable(QString(c)));
    }
    return bytes;
}

// Both accounts are read back by the readers without their country letters, as the checks below
// expect.
const QString kOwnAccount = QStringLiteral("PL55102010390000270201234567");
const QString kPayerAccount = QStringLiteral("PL61109010140000071219812874");

// An MT940 statement with the entries given as ":61:" texts, each followed by its ":86:"
// details laid out with `sep`.
QString mt940(const QString &number, const QList<std::pair<QString, QString>> &entries)
{
    QString text = QStringLiteral(":20:MT940\r\n:25:/%1\r\n:28C:%2\r\n:60F:C261201PLN1000,00\r\n")
                       .arg(kOwnAccount, number);
    for (const auto &[entry, details] : entries)
        text += QStringLiteral(":61:%1\r\n:86:%2\r\n").arg(entry, details);
    return text + QStringLiteral(":62F:C261215PLN5000,00\r\n-\r\n");
}

// Details in the layout of a profile: the title in subfields 20 and 21, the payer's name in
// 32 and 33 (27 and 28 for "<"), the account in 38.
QString details(const QString &sep, const QString &title, const QString &name)
{
    // The name's subfield numbers depend on the separator: kLt ("<") reads the name from 27-29 and
    // kPlus from 32 and 33.
    const QString n1 = sep == "<" ? "27" : "32";
    const QString n2 = sep == "<" ? "28" : "33";
    // The title is split after 20 characters and the name after 15, so the readers must join two
    // subfields back together.
    return "152" + sep + "00PRZELEW" + sep + "20" + title.left(20) + sep + "21" + title.mid(20)
        + sep + n1 + name.left(15) + sep + n2 + name.mid(15) + sep + "38" + kPayerAccount;
}

// Parses a profile under the name "test".
StatementProfile profile(const QString &text)
{
    return StatementProfile::parse("test", text);
}

// The two MT940 profiles differ in encoding, separator and the subfields that hold the payer's
// name.
const StatementProfile kLt = profile(
    "rodzaj=mt940\nkodowanie=CP852\nseparator=<\ntytul=20-25\nnadawca=27-29,32,33\nrachunek=38");
const StatementProfile kPlus = profile(
    "rodzaj=mt940\nkodowanie=UTF-8\nseparator=+\ntytul=20-25\nnadawca=32,33\nrachunek=38");

// customerKey is key × 10, so each invoice has its own customer; the date defaults to 2026-12-01.
OpenInvoice invoice(int key, const QString &number, qint64 left, const QString &account = {},
                    const QDate &date = QDate(2026, 12, 1))
{
    return {.key = key,
            .customerKey = key * 10,
            .number = number,
            .date = date,
            .left = left,
            .customerAccount = account};
}

} // namespace

class TestStatements : public QObject
{
    Q_OBJECT
private slots:
    void mt940Profiles_data();
    void mt940Profiles();
    void csvEncodings_data();
    void csvEncodings();
    void brokenFiles_data();
    void brokenFiles();
    void matching_data();
    void matching();
    void builtInProfiles();
    void importedOnceAndBooked();
    void failedBookingBooksNothing();
};

// Credits and reversed debits are incoming; debits and reversed credits are left out.
void TestStatements::mt940Profiles_data()
{
    QTest::addColumn<StatementProfile>("profile");
    QTest::addRow("< in code page 852") << kLt;
    QTest::addRow("+ in UTF-8") << kPlus;
}

void TestStatements::mt940Profiles()
{
    QFETCH(StatementProfile, profile);
    const QString sep = profile.value("separator");
    // Four entries: a credit (C), a debit (D), a reversed credit (RC), and a reversed debit (RD)
    // with no entry date and the amount 7,5.
    const QString text = mt940(
        "12/2026",
        {{"2612121212C123,00NTRFNONREF",
          details(sep, "Zapłata za FV 1/12/2026 źródło", "Łódź Transport Drogowy Kaczmarek")},
         {"2612131213D50,00NTRFNONREF", details(sep, "Opłata za prowadzenie", "Bank")},
         {"2612141214RC10,00NTRFNONREF", details(sep, "Storno", "Bank")},
         {"261215RD7,5NTRFNONREF", details(sep, "Zwrot obciążenia", "Bank")}});
    const QList<StatementLine> lines
        = readMt940(encoded(text, profile.value("kodowanie")), profile);
    // Only the credit and the reversed debit are kept. Their positions are 1 and 4 because every
    // :61: is counted.
    QCOMPARE(lines.size(), 2);
    // The own account is read without the slash and the country letters.
    QCOMPARE(lines[0].account, "55102010390000270201234567");
    QCOMPARE(lines[0].statementNumber, "12/2026");
    QCOMPARE(lines[0].position, 1);
    // The value date 261212 reads as 2026-12-12.
    QCOMPARE(lines[0].date, QDate(2026, 12, 12));
    QCOMPARE(lines[0].amount, 12300);
    QCOMPARE(lines[0].title, "Zapłata za FV 1/12/2026 źródło");
    // Title and name are joined from two subfields each and decoded from the profile's encoding.
    QCOMPARE(lines[0].payerName, "Łódź Transport Drogowy Kaczmarek");
    QCOMPARE(lines[0].payerAccount, "61109010140000071219812874");
    QCOMPARE(lines[0].fileLine, 5);
    QCOMPARE(lines[1].position, 4);
    // 7,5 is read as 750 grosze.
    QCOMPARE(lines[1].amount, 750);
    QCOMPARE(lines[1].title, "Zwrot obciążenia");
    QVERIFY(lines[0].fingerprint() != lines[1].fingerprint());
}

void TestStatements::csvEncodings_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addRow("windows-1250") << "windows-1250";
    QTest::addRow("ISO-8859-2") << "ISO-8859-2";
    QTest::addRow("UTF-8") << "UTF-8";
}

// A bank's CSV: a header, dates as the profile says, a decimal comma with thousands grouped,
// quoted texts with the separator inside; outgoing payments are left out.
void TestStatements::csvEncodings()
{
    QFETCH(QString, encoding);
    // A header of one row, dates as dd.MM.yyyy, a decimal comma, and the own account taken from
    // the profile. Columns are numbered from 1.
    const StatementProfile p
        = profile("rodzaj=csv\nkodowanie=" + encoding
                  + "\nseparator=;\nnaglowek=1\ndata=dd.MM.yyyy\nprzecinek=1\nrachunek_wlasny="
                  + kOwnAccount + "\nkolumny=data=1,nadawca=2,tytul=3,kwota=4,rachunek=5");
    const QString text
        = "Data;Kontrahent;Tytuł;Kwota;Rachunek\r\n"
          "12.12.2026;\"Kaczmarek; Łódź\";\"Płatność za FV 1/12/2026, rata\";1.230,50;"
        + kPayerAccount
        + "\r\n"
          "13.12.2026;Bank;Opłata;-5,00;\r\n"
          "\r\n"
          "14.12.2026;Król;zapłata 2-12-2026;99;\r\n";
    const QList<StatementLine> lines = readCsv(encoded(text, encoding), p);
    // The outgoing and empty rows are dropped, leaving 2 lines.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].date, QDate(2026, 12, 12));
    // 1.230,50 is read as 123050 grosze.
    QCOMPARE(lines[0].amount, 123050);
    QCOMPARE(lines[0].payerName, "Kaczmarek; Łódź");
    QCOMPARE(lines[0].title, "Płatność za FV 1/12/2026, rata");
    QCOMPARE(lines[0].payerAccount, "61109010140000071219812874");
    QCOMPARE(lines[0].account, "55102010390000270201234567");
    QCOMPARE(lines[0].fileLine, 2);
    QCOMPARE(lines[1].amount, 9900);
    QCOMPARE(lines[1].fileLine, 5);
    QVERIFY(lines[0].position != lines[1].position);
}

void TestStatements::brokenFiles_data()
{
    QTest::addColumn<StatementProfile>("profile");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The first line does not start with a :NN: field.
    QTest::addRow("not a statement")
        << kPlus << QByteArray("Szanowni Państwo,\nw załączeniu faktura.\n")
        << "Wiersz 1: plik nie jest wyciągiem MT940 (wiersz nie zaczyna się od pola „:NN:”).";
    // :20: is there but :25: is not.
    QTest::addRow("no account")
        << kPlus << QByteArray(":20:X\n:61:261212C1,00NTRFX\n:62F:C1\n")
        << "Wiersz 1: plik nie jest wyciągiem MT940 (brak pól :20: i :25:).";
    const QString whole = mt940("1", {{"2612121212C123,00NTRFNONREF", "+20FV 1/12/2026"}});
    QTest::addRow("cut off") << kPlus << whole.left(whole.indexOf(":62F:")).toUtf8()
                             << "Wiersz 6: wyciąg jest niekompletny: brak salda końcowego (:62F:).";
    QTest::addRow("broken entry")
        << kPlus
        << mt940("1", {{"2612121212C123,00NTRFNONREF", "+20A"}, {"26121X12C5,00NTRF", "+20B"}})
               .toUtf8()
        << "Wiersz 7: nieprawidłowa pozycja wyciągu (:61:): „26121X12C5,00NTRF”.";
    // A CSV profile of three columns with no own account, used by the three rows below.
    const StatementProfile csv = profile("rodzaj=csv\nkodowanie=UTF-8\nseparator=;\nnaglowek=1\n"
                                         "data=yyyy-MM-dd\nkolumny=data=1,kwota=2,tytul=3");
    // Row 3 has its date in a different format from the profile's.
    QTest::addRow("csv date") << csv
                              << QByteArray("Data;Kwota;Tytul\n2026-12-01;5,00;A\n"
                                            "01.12.2026;5,00;B\n")
                              << "Wiersz 3: nieprawidłowa data „01.12.2026” (oczekiwany format"
                                 " yyyy-MM-dd).";
    // The amount carries currency text.
    QTest::addRow("csv amount") << csv << QByteArray("Data;Kwota;Tytul\n2026-12-01;5 zł;A\n")
                                << "Wiersz 2: nieprawidłowa kwota „5 zł”.";
    // A row with 2 of the 3 columns the profile needs.
    QTest::addRow("csv columns") << csv << QByteArray("Data;Kwota;Tytul\n2026-12-01;5,00\n")
                                 << "Wiersz 2: za mało kolumn (jest 2, potrzeba 3).";
}

void TestStatements::brokenFiles()
{
    QFETCH(StatementProfile, profile);
    QFETCH(QByteArray, bytes);
    try {
        // Given both MT940 and CSV profiles, readStatement must throw a StatementError with the
        // row's text.
        readStatement(bytes, profile);
        QFAIL("read");
    } catch (const StatementError &e) {
        QTEST(e.text(), "message");
    }
}

void TestStatements::matching_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QList<OpenInvoice>>("open");
    QTest::addColumn<QString>("parts"); // "key:amount ..."
    QTest::addColumn<QList<int>>("candidates");
    QTest::addColumn<QString>("reason");

    // Three open invoices: 1 without an account; 2 and 3 with the payer's account and 24600 left
    // each, invoice 3 dated a day earlier.
    const QString payer = "61109010140000071219812874";
    const QList<OpenInvoice> three {invoice(1, "1/12/2026", 12300),
                                    invoice(2, "11/12/2026", 24600, payer),
                                    invoice(3, "2/12/2026", 24600, payer, QDate(2026, 11, 30))};
    QTest::addRow("number as written")
        << "Zapłata FV 1/12/2026" << 12300LL << "" << three << "1:12300" << QList<int> {}
        << "numer faktury 1/12/2026 w tytule; kwota równa"
           " pozostałej do zapłaty";
    // Other separators and case still find 1/12/2026, and a part payment of 5000 goes to it whole.
    QTest::addRow("number with other separators and case")
        << "fv-1.12 2026 czesc" << 5000LL << "" << three << "1:5000" << QList<int> {}
        << "numer faktury 1/12/2026 w tytule";
    // Without a year, "11/12" fits only 11/12/2026. The reason lists all three signs that fit.
    QTest::addRow("no year, one invoice")
        << "faktura 11/12" << 24600LL << payer << three << "2:24600" << QList<int> {}
        << "numer faktury 11/12/2026 (bez roku) w tytule; kwota"
           " równa pozostałej do zapłaty; rachunek nadawcy"
           " zgodny z rachunkiem klienta";
    const QList<OpenInvoice> twoYears {invoice(4, "5/12/2025", 10000),
                                       invoice(5, "5/12/2026", 20000)};
    // 15000 equals neither amount left, so nothing is booked and both invoices are candidates.
    QTest::addRow("ambiguous number")
        << "FV 5/12" << 15000LL << "" << twoYears << "" << QList<int> {4, 5}
        << "numer w tytule pasuje do kilku faktur: 5/12/2025,"
           " 5/12/2026";
    // 20000 equals invoice 5's amount left, which settles the doubt.
    QTest::addRow("ambiguous number, the amount decides")
        << "FV 5/12" << 20000LL << "" << twoYears << "5:20000" << QList<int> {}
        << "numer faktury 5/12/2026 (bez roku) w tytule; kwota równa pozostałej do zapłaty";
    // 49200 = 24600 + 24600, and invoice 3, the older, is paid first.
    QTest::addRow("split over several, by date")
        << "FV 2/12/2026, FV 11/12/2026" << 49200LL << "" << three << "3:24600 2:24600"
        << QList<int> {} << "numery faktur w tytule: 11/12/2026, 2/12/2026";
    // Of 40000, invoice 3 gets 24600 and invoice 1 gets 12300. The remaining 3100 goes to invoice
    // 2, which stays part paid.
    QTest::addRow("split, short: the last stays part paid")
        << "faktury 1/12/2026 11/12/2026 2/12/2026" << 40000LL << "" << three
        << "3:24600 1:12300 2:3100" << QList<int> {}
        << "numery faktur w tytule: 1/12/2026, 11/12/2026, 2/12/2026";
    // 40000 − 24600 − 12300 = 3100 is left over and reported as unsettled 31,00 zł.
    QTest::addRow("split, more than all: the rest unsettled")
        << "1/12/2026 i 2/12/2026" << 40000LL << "" << three << "3:24600 1:12300" << QList<int> {}
        << "numery faktur w tytule: 1/12/2026, 2/12/2026; nierozliczone 31,00 zł";
    // With no number in the title, an amount equal to one invoice's amount left picks it.
    QTest::addRow("amount alone") << "przelew" << 12300LL << "" << three << "1:12300"
                                  << QList<int> {}
                                  << "kwota równa pozostałej do zapłaty za fakturę 1/12/2026";
    // 24600 fits two invoices and no account decides, so they are candidates only.
    QTest::addRow("amount of two, account of neither")
        << "przelew" << 24600LL << "" << three << "" << QList<int> {2, 3}
        << "kilka faktur na tę kwotę: 11/12/2026, 2/12/2026";
    // The payer's account fits both too, so they remain candidates.
    QTest::addRow("account and amount of two")
        << "przelew" << 24600LL << payer << three << "" << QList<int> {2, 3}
        << "kilka faktur klienta na tę kwotę: 11/12/2026, 2/12/2026";
    // Only invoice 2 has the payer's account, so even 100 goes to it.
    QTest::addRow("account, one invoice")
        << "przelew" << 100LL << payer
        << QList<OpenInvoice> {invoice(1, "1/12/2026", 12300),
                               invoice(2, "11/12/2026", 24600, payer)}
        << "2:100" << QList<int> {} << "rachunek nadawcy klienta";
    QTest::addRow("nothing") << "czynsz" << 777LL << "" << three << "" << QList<int> {}
                             << "nie znaleziono pasującej faktury";
}

void TestStatements::matching()
{
    QFETCH(QString, title);
    QFETCH(qint64, amount);
    QFETCH(QString, account);
    QFETCH(QList<OpenInvoice>, open);
    // The line's date is fixed at 2026-12-12.
    const MatchProposal p = proposeMatch(
        {.date = QDate(2026, 12, 12), .amount = amount, .title = title, .payerAccount = account},
        open);
    QStringList parts;
    // Parts are flattened to "key:amount" to compare with the row.
    for (const MatchPart &part : p.parts)
        parts << QString("%1:%2").arg(part.invoiceKey).arg(part.amount);
    QTEST(parts.join(' '), "parts");
    QTEST(p.candidates, "candidates");
    QTEST(p.reason, "reason");
}

// The built-in layouts are data of the settings table, read as any other.
void TestStatements::builtInProfiles()
{
    test::TestDatabase db(false);
    // The two built-in profiles must equal kLt and kPlus; a written profile reads back by its
    // name, and an unknown name throws.
    QCOMPARE(statementProfileNames(db.db()), QStringList({kMt940PlusProfile, kMt940LtProfile}));
    QCOMPARE(readStatementProfile(db.db(), kMt940LtProfile).text(), kLt.text());
    QCOMPARE(readStatementProfile(db.db(), kMt940PlusProfile).text(), kPlus.text());
    StatementProfile csv = profile("rodzaj=csv\nkodowanie=UTF-8");
    csv.name = "Mój bank";
    writeStatementProfile(db.db(), csv);
    QCOMPARE(readStatementProfile(db.db(), "Mój bank").value("rodzaj"), "csv");
    QVERIFY_THROWS_EXCEPTION(Error, readStatementProfile(db.db(), "nie ma"));
}

// A statement read twice books nothing twice; a confirmed line becomes payments, a skipped
// one waits, and one marked as no invoice's payment waits no longer.
void TestStatements::importedOnceAndBooked()
{
    test::TestDatabase db;
    test::writeGaroIni(db.folder(), test::kUserRecordIni);
    ScriptedMessages messages;
    // A transfer invoice of 123,00 zł due 2026-12-15.
    const int fv
        = test::issueInvoice(db,
                             {.vehicle = 3,
                              .transfer = true,
                              .invoiceDate = QDate(2026, 12, 1),
                              .due = QDate(2026, 12, 15),
                              .positions = {{.quantity = 1, .price = 100, .vatPercent = 23}}});
    const QString number = readInvoiceBalance(db.db(), fv).number;
    // Two credits: 50,00 with the invoice number in the title, and 80,00 with a title naming no
    // invoice.
    const QByteArray file = mt940("7/2026",
                                  {{"2612101210C50,00NTRFNONREF", "+20Czesc FV " + number},
                                   {"2612111211C80,00NTRFNONREF", "+20Kaucja"}})
                                .toUtf8();
    const QList<StatementLine> lines = readMt940(file, kPlus);
    QCOMPARE(storeStatementLines(db.db(), lines).added, 2);
    // Storing the same file again adds nothing and reports both lines as known.
    const StatementImport again = storeStatementLines(db.db(), readMt940(file, kPlus));
    QCOMPARE(again.added, 0);
    QCOMPARE(again.known, 2);

    QList<StoredStatementLine> waiting = waitingStatementLines(db.db());
    QCOMPARE(waiting.size(), 2);
    // The proposal for the first waiting line finds the invoice by its number.
    const MatchProposal first = proposeMatch(waiting[0].line, openInvoices(db.db()));
    QCOMPARE(first.parts.size(), 1);
    QCOMPARE(first.parts[0].invoiceKey, fv);
    // The first line is booked with the proposed parts. The second decision gives only a key, and
    // the line stays waiting.
    settleStatementLines(
        db.db(),
        {{.lineKey = waiting[0].key, .action = StatementDecision::Book, .parts = first.parts},
         {.lineKey = waiting[1].key}});
    const QList<InvoicePayment> payments = readPayments(db.db(), fv);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments[0].amount, 5000);
    QCOMPARE(payments[0].date, QDate(2026, 12, 10));
    // The payment is linked to its line and noted with the statement number and position.
    QCOMPARE(payments[0].statementLine.toInt(), waiting[0].key);
    QCOMPARE(payments[0].note, "Wyciąg nr 7/2026, poz. 1");
    waiting = waitingStatementLines(db.db());
    QCOMPARE(waiting.size(), 1);
    // Only the 80,00 line is still waiting.
    QCOMPARE(waiting[0].line.amount, 8000);

    // Read once more: nothing new, nothing booked again.
    QCOMPARE(storeStatementLines(db.db(), readMt940(file, kPlus)).added, 0);
    QCOMPARE(readPayments(db.db(), fv).size(), 1);
    // NotInvoices takes the line off the waiting list without booking it.
    settleStatementLines(db.db(),
                         {{.lineKey = waiting[0].key, .action = StatementDecision::NotInvoices}});
    QVERIFY(waitingStatementLines(db.db()).isEmpty());
    // The rest paid by hand settles the invoice and ticks its order.
    QVERIFY(AddPayment(
        db.db(),
        {.invoiceKey = fv, .date = QDate(2026, 12, 14), .amount = 7300, .form = kPaymentCash}));
    QCOMPARE(readInvoiceBalance(db.db(), fv).settlement(QDate(2026, 12, 20)).left, 0);
    QVERIFY(messages.shown().isEmpty());
}

// Decisions are carried out whole or not at all.
void TestStatements::failedBookingBooksNothing()
{
    test::TestDatabase db;
    test::writeGaroIni(db.folder(), test::kUserRecordIni);
    const int fv
        = test::issueInvoice(db,
                             {.vehicle = 3,
                              .transfer = true,
                              .positions = {{.quantity = 1, .price = 100, .vatPercent = 23}}});
    // Two waiting lines of 50,00 and 20,00.
    storeStatementLines(db.db(),
                        readMt940(mt940("8",
                                        {{"2612101210C50,00NTRFNONREF", "+20A"},
                                         {"2612111211C20,00NTRFNONREF", "+20B"}})
                                      .toUtf8(),
                                  kPlus));
    const QList<StoredStatementLine> waiting = waitingStatementLines(db.db());
    // The second decision books 20,01 from a 20,00 line, so the batch is refused. The first line's
    // 50,00 is not booked either, and both lines stay waiting.
    try {
        settleStatementLines(db.db(),
                             {{.lineKey = waiting[0].key,
                               .action = StatementDecision::Book,
                               .parts = {{.invoiceKey = fv, .amount = 5000}}},
                              {.lineKey = waiting[1].key,
                               .action = StatementDecision::Book,
                               .parts = {{.invoiceKey = fv, .amount = 2001}}}});
        QFAIL("booked");
    } catch (const Error &e) {
        QCOMPARE(e.text(),
                 "Wpłaty z pozycji 2 wyciągu 8 (20,01 zł) muszą mieścić się w jej"
                 " kwocie (20,00 zł).");
    }
    QCOMPARE(readPayments(db.db(), fv).size(), 0);
    QCOMPARE(waitingStatementLines(db.db()).size(), 2);
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
