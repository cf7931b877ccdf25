#pragma once

// A month of sales made the program's own way (work order → CreateInvoice, corrections through
// createCorrection) on a demo database, for the register and JPK tests: January 2027 with the
// workshop in KSeF from 4 January.

#include "data/settings.h"
#include "issuedinvoice.h"
#include "modules/invoicing/correction.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/vatregister/jpkv7m.h"
#include "modules/vatregister/vatregister.h"
#include "testdb.h"

#include <QDir>
#include <QMap>

namespace garo::test {

inline PositionSpec partOf(double quantity, double price, double percent = 23,
                           const QString &rate = {})
{
    return {.quantity = quantity,
            .price = price,
            .vatPercent = percent,
            .service = false,
            .rateCode = rate};
}

inline PositionSpec serviceOf(double quantity, double price, double percent = 23,
                              const QString &rate = {})
{
    return {.quantity = quantity,
            .price = price,
            .vatPercent = percent,
            .service = true,
            .rateCode = rate};
}

// Customer 4 of the demo (owner of vehicle 3) made the buyer each invoice needs.
inline const QString kFirm
    = QStringLiteral("k_f_przedsiebiorca = 1, k_nip = '1230597189', k_nip_ue = NULL, k_kraj = 'PL',"
                     " k_firma = 'Transport Drogowy Kaczmarek Sp. j.'");
inline const QString kPrivate
    = QStringLiteral("k_f_przedsiebiorca = 0, k_nip = NULL, k_nip_ue = NULL, k_kraj = 'PL',"
                     " k_firma = 'Anna Nowak'");
inline const QString kGreekFirm = QStringLiteral(
    "k_f_przedsiebiorca = 1, k_nip = NULL, k_nip_ue = 'EL094259216', k_kraj = 'GR',"
    " k_firma = 'Hellas Logistics S.A.'");
inline const QString kNorwegianFirm = QStringLiteral(
    "k_f_przedsiebiorca = 1, k_nip = 'NO 974760673MVA', k_nip_ue = NULL, k_kraj = 'NO',"
    " k_firma = 'Nordic Trucks AS'");

// Where the tests leave the files they make (build/test-output), made when missing.
inline QString outputDir()
{
    QString dir = qEnvironmentVariable("GARO_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

inline const QDate kMonth(2027, 1, 1);
inline const QDate kKsefStart(2027, 1, 4);

// The documents of the month by a short name ("all rates", "EU service"...), their keys.
struct SalesMonth
{
    QMap<QString, int> keys;
    int key(const QString &name) const
    {
        if (!keys.contains(name))
            qFatal("no document %s", qPrintable(name));
        return keys.value(name);
    }
};

inline int issueFor(const TestDatabase &db, const QString &customer, const OrderSpec &order)
{
    db.exec("UPDATE kontrahenci SET " + customer + " WHERE k_id = 4");
    OrderSpec spec = order;
    spec.vehicle = 3;
    if (!spec.invoiceDate.isValid() || spec.invoiceDate == QDate(2024, 3, 1))
        spec.invoiceDate = kMonth;
    spec.date = spec.invoiceDate;
    spec.due = spec.invoiceDate;
    return issueInvoice(db, spec);
}

inline void acceptInKsef(const TestDatabase &db, int key, const QString &number)
{
    recordIssuedInvoice(db.db(), key);
    markKsefAccepted(db.db(), key, number, QDateTime(QDate(2027, 1, 20), QTime(12, 0)));
}

// The month. Catalogue item 1, the part of every order here, is a vehicle part (GTU_07).
inline SalesMonth makeSalesMonth(const TestDatabase &db)
{
    writeGaroIni(db.folder(), kUserRecordIni);
    writeSetting(db.db(), kKsefStartSetting, kKsefStart.toString(Qt::ISODate));
    db.exec("UPDATE asortyment SET a_f_gtu07 = 1 WHERE a_id = 1");
    SalesMonth m;
    // Every rate for a private person, its number typed after a hand upload.
    m.keys["all rates"]
        = issueFor(db, kPrivate,
                   {.invoiceDate = QDate(2027, 1, 11),
                    .positions = {serviceOf(1, 100), serviceOf(2, 50.05, 8), serviceOf(1, 16.70, 5),
                                  serviceOf(1, 40, 0), serviceOf(1, 30, 0, "zw")}});
    setInvoiceKsefMarks(db.db(), m.key("all rates"), false, "1230834519-20270111-0A1B2C3D4E5F-1C");
    // A firm's repair, accepted by KSeF.
    m.keys["repair with parts"] = issueFor(
        db, kFirm,
        {.invoiceDate = QDate(2027, 1, 12), .positions = {partOf(2, 154.47), serviceOf(1, 100)}});
    acceptInKsef(db, m.key("repair with parts"), "1230834519-20270112-ABCDEF012345-7F");
    // Parts on their own: GTU_07.
    m.keys["parts only"] = issueFor(
        db, kFirm, {.invoiceDate = QDate(2027, 1, 13), .positions = {partOf(4, 113.82)}});
    acceptInKsef(db, m.key("parts only"), "1230834519-20270113-0000000000AA-01");
    // A service to an EU firm (np II), issued while KSeF was down.
    m.keys["EU service"]
        = issueFor(db, kGreekFirm,
                   {.invoiceDate = QDate(2027, 1, 14), .positions = {serviceOf(1, 500, 0, "np")}});
    setInvoiceKsefMarks(db.db(), m.key("EU service"), true, {});
    // Goods outside the EU (np I), accepted.
    m.keys["outside EU"]
        = issueFor(db, kNorwegianFirm,
                   {.invoiceDate = QDate(2027, 1, 15), .positions = {serviceOf(1, 250, 0, "np")}});
    acceptInKsef(db, m.key("outside EU"), "1230834519-20270115-123456-ABCDEF-C3");
    // Issued before the workshop's KSeF start: BFK.
    m.keys["before KSeF"]
        = issueFor(db, kFirm, {.invoiceDate = QDate(2027, 1, 2), .positions = {serviceOf(3, 150)}});
    // A December repair invoiced in January: December's register.
    m.keys["December sale"] = issueFor(db, kFirm,
                                       {.invoiceDate = QDate(2027, 1, 3),
                                        .saleDate = QDate(2026, 12, 30),
                                        .positions = {serviceOf(1, 200)}});
    // A January repair invoiced a day later: DataSprzedazy.
    m.keys["sold earlier"] = issueFor(db, kFirm,
                                      {.invoiceDate = QDate(2027, 1, 19),
                                       .saleDate = QDate(2027, 1, 18),
                                       .positions = {serviceOf(1, 80)}});
    acceptInKsef(db, m.key("sold earlier"), "1230834519-20270119-00000000FFFF-00");
    // Domestic reverse charge.
    m.keys["reverse charge"] = issueFor(
        db, kFirm, {.invoiceDate = QDate(2027, 1, 20), .positions = {serviceOf(1, 1000, 0, "oo")}});
    acceptInKsef(db, m.key("reverse charge"), "1230834519-20270120-00000000EEEE-00");
    // Not sent yet.
    m.keys["unsent"]
        = issueFor(db, kFirm, {.invoiceDate = QDate(2027, 1, 21), .positions = {serviceOf(1, 60)}});

    // A December invoice (outside KSeF) corrected in January: a returned part, a reduction
    // counted in January...
    m.keys["December invoice"] = issueFor(
        db, kFirm,
        {.invoiceDate = QDate(2026, 12, 10), .positions = {partOf(2, 138.21), serviceOf(1, 180)}});
    CorrectionRequest returned = requestFrom(readInvoiceState(db.db(), m.key("December invoice")),
                                             QDate(2027, 1, 22), "Zwrot części");
    returned.positions[0].quantity = 1;
    m.keys["reduction"] = createCorrection(db.db(), returned);
    setInvoiceKsefMarks(db.db(), m.key("reduction"), false, "1230834519-20270122-0000000000AB-02");
    // ...and a price wrong from the start raised in January: back in December.
    CorrectionRequest raised = requestFrom(readInvoiceState(db.db(), m.key("December invoice")),
                                           QDate(2027, 1, 25), "Błędna cena");
    raised.type = CorrectionType::AtInvoiceDate;
    raised.positions[1].price = 200;
    m.keys["increase"] = createCorrection(db.db(), raised);
    setInvoiceKsefMarks(db.db(), m.key("increase"), false, "1230834519-20270125-0000000000AC-03");
    return m;
}

} // namespace garo::test
