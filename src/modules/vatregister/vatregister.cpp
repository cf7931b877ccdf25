/*
 * Builds the month's sales register from the invoice tables and writes it as a CSV.
 * readSalesRegister selects candidate documents with kCandidatesSql, keeps those registerMonth
 * places in the month and gives each a KSeF mark; it then reads each kept invoice through
 * readKsefInvoice to split its positions' net and VAT into RegisterRate columns and sums them into
 * the register's totals. A correction adds its positions and subtracts the state before the
 * correction. The rows come out sorted by sale date, issue date and key, and salesRegisterCsv
 * writes them in that order.
 */
#include "vatregister.h"

#include "data/errors.h"
#include "data/rules.h"
#include "data/settings.h"
#include "modules/invoicing/invoicerows.h"
#include "modules/invoicing/ksefinvoice.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/invoicing/ksefrules.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace garo {

namespace {

// Every document that may belong to the month: invoices sold in it, and corrections issued
// in it or correcting a sale of it (registerMonth() then decides).
const char *const kCandidatesSql
    = "SELECT f.fv_id, f.fv_data, COALESCE(f.fv_data_sprzedazy, f.fv_data),"
      " f.fv_kor_fv_id, f.fv_kor_typ, k.fv_nr, COALESCE(k.fv_data_sprzedazy, k.fv_data),"
      " f.fv_netto_r, f.fv_kwota_vat, f.fv_f_gtu07, f.fv_f_off, f.fv_nr_ksef, kf.kf_status,"
      " kf.kf_nr_ksef"
      " FROM faktury f LEFT JOIN faktury k ON k.fv_id = f.fv_kor_fv_id"
      " LEFT JOIN ksef_faktury kf ON kf.kf_fv_id = f.fv_id"
      " WHERE (f.fv_kor_fv_id IS NULL"
      "        AND COALESCE(f.fv_data_sprzedazy, f.fv_data) BETWEEN ? AND ?)"
      "    OR (f.fv_kor_fv_id IS NOT NULL AND (f.fv_data BETWEEN ? AND ?"
      "        OR COALESCE(k.fv_data_sprzedazy, k.fv_data) BETWEEN ? AND ?))";

// Maps a KSeF rate bucket to the register's column; NotSubject lands in OutsideCountry. A value
// outside the enum falls back to Basic after the switch.
RegisterRate registerRate(KsefRateBucket bucket)
{
    switch (bucket) {
    case KsefRateBucket::Basic:
        return RegisterRate::Basic;
    case KsefRateBucket::Reduced:
        return RegisterRate::Reduced;
    case KsefRateBucket::Reduced2:
        return RegisterRate::Reduced2;
    case KsefRateBucket::Zero:
        return RegisterRate::Zero;
    case KsefRateBucket::Exempt:
        return RegisterRate::Exempt;
    case KsefRateBucket::NotSubject:
        return RegisterRate::OutsideCountry;
    case KsefRateBucket::EuService:
        return RegisterRate::EuService;
    case KsefRateBucket::ReverseCharge:
        return RegisterRate::ReverseCharge;
    }
    return RegisterRate::Basic;
}

// Adds the positions' net and VAT to their rates' columns, with `sign` +1 or −1.
void addPositions(const KsefInvoice &invoice, const QList<KsefPosition> &positions, int sign,
                  RegisterRow &row)
{
    for (const KsefPosition &p : positions) {
        // A position whose rate ksefRateOf does not recognise stops the register with an Error
        // naming the document, the rate text and the position's number.
        const std::optional<KsefRate> rate = ksefRateOf(invoice, p);
        if (!rate)
            throw Error(QStringLiteral("Dokumentu %1 nie można ująć w rejestrze VAT: stawka "
                                       "„%2” pozycji %3 nie jest jedną ze stawek %4.")
                            .arg(invoice.number, p.rateText)
                            .arg(p.lp)
                            .arg(kKsefRateNames));
        const auto column = size_t(registerRate(rate->bucket));
        const Decimal net = moneyOf(p.netDiscounted);
        const Decimal vat = moneyOf(p.vat);
        // With sign −1 the amounts are subtracted: at the basic rate, positions of net 80 / VAT
        // 18.40 after and net 100 / VAT 23 before leave net −20 and VAT −4.60 in that column.
        row.net[column] += sign > 0 ? net : -net;
        row.vat[column] += sign > 0 ? vat : -vat;
    }
}

// The buyer's identification as the register and JPK give it.
void setBuyer(const KsefInvoice &invoice, RegisterRow &row)
{
    row.buyerName = invoice.buyerName.simplified();
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^0-9A-Za-z]"));
    // An EU business buyer gets its VAT prefix as the country and the number's body with anything
    // but letters and digits removed.
    if (isEuBusinessBuyer(invoice)) {
        row.buyerCountry = euVatPrefix(invoice.buyerEuVatNumber, invoice.buyerCountry);
        row.buyerId = euVatNumberBody(invoice.buyerEuVatNumber, invoice.buyerCountry)
                          .remove(notAlphanumeric);
    } else if (!invoice.buyerNip.trimmed().isEmpty()) {
        const QString country = invoice.buyerCountry.trimmed().toUpper();
        row.buyerCountry = country.isEmpty() ? QStringLiteral("PL") : country;
        row.buyerId = row.buyerCountry == QLatin1String("PL")
            ? nipDigits(invoice.buyerNip)
            : QString(invoice.buyerNip).remove(notAlphanumeric);
    } else {
        // Without any tax number the country stays empty and the identifier is "BRAK".
        row.buyerId = QStringLiteral("BRAK");
    }
}

} // namespace

QString registerRateTitle(RegisterRate rate)
{
    // Looked up by the enum's numeric value, so the titles must follow RegisterRate's order and
    // count kRegisterRates.
    static const char *const titles[kRegisterRates]
        = {"23%", "8%", "5%", "0%", "zw", "np I", "np II", "oo"};
    return QString::fromLatin1(titles[int(rate)]);
}

bool rateHasVat(RegisterRate rate)
{
    // Only these three rates get a VAT column in the CSV and count towards PodatekNalezny.
    return rate == RegisterRate::Basic || rate == RegisterRate::Reduced
        || rate == RegisterRate::Reduced2;
}

QDate registerMonth(const DocumentDates &dates)
{
    const auto firstDay = [](const QDate &date) {
        return QDate(date.year(), date.month(), 1);
    };
    // A sale falls in the month of its sale date, or of its issue date when that is missing.
    if (!dates.correction)
        return firstDay(dates.sale.isValid() ? dates.sale : dates.issue);
    // The sign of the net difference decides; a correction with no net change uses the VAT
    // difference, and one with neither stays in the month it was issued.
    const int direction
        = dates.netDifference.sign() != 0 ? dates.netDifference.sign() : dates.vatDifference.sign();
    // An increase whose cause existed at the sale goes back to it; a reduction, and any
    // other increase, counts when the correction is issued.
    if (direction > 0 && dates.correctionType == 1 && dates.correctedSale.isValid())
        return firstDay(dates.correctedSale);
    // A type-1 correction issued in March that raises the net of a January sale belongs to
    // January; the same correction lowering the net belongs to March.
    return firstDay(dates.issue);
}

Decimal sumOf(const RateAmounts &amounts)
{
    Decimal sum;
    for (const Decimal &amount : amounts)
        sum += amount;
    return sum;
}

Decimal RegisterRow::netTotal() const
{
    return sumOf(net);
}

Decimal RegisterRow::vatTotal() const
{
    return sumOf(vat);
}

QString RegisterRow::ksefText() const
{
    switch (ksefMark) {
    case KsefMark::Number:
        return ksefNumber;
    case KsefMark::Failure:
        return QStringLiteral("OFF (awaria KSeF)");
    case KsefMark::OutsideKsef:
        return QStringLiteral("BFK (poza KSeF)");
    case KsefMark::Missing:
        break;
    }
    // Missing shows the status text readSalesRegister stored, giving "brak numeru (nie wysłana)"
    // for a document never sent.
    return QStringLiteral("brak numeru (%1)").arg(ksefStatus);
}

Decimal SalesRegister::netTotal() const
{
    return sumOf(net);
}

Decimal SalesRegister::vatTotal() const
{
    return sumOf(vat);
}

SalesRegister readSalesRegister(const QSqlDatabase &db, const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    // Last day of the month: for February of a leap year, the 29th.
    const QDate last = first.addMonths(1).addDays(-1);
    // An empty or unreadable start setting gives an invalid date, and then no document is marked
    // as issued outside KSeF.
    const QDate ksefStart = QDate::fromString(readSetting(db, kKsefStartSetting), Qt::ISODate);
    SalesRegister reg {.year = first.year(), .month = first.month()};

    // The six placeholders are the month's first and last day three times: for the plain sale, the
    // correction's issue and the corrected sale.
    QSqlQuery q = runStatement(db, QString::fromLatin1(kCandidatesSql),
                               {first, last, first, last, first, last});
    while (q.next()) {
        const bool correction = !q.value(3).isNull();
        const DocumentDates dates {.issue = q.value(1).toDate(),
                                   .sale = q.value(2).toDate(),
                                   .correction = correction,
                                   .correctionType = q.value(4).toInt(),
                                   .correctedSale = q.value(6).toDate(),
                                   .netDifference = moneyOf(q.value(7).toDouble()),
                                   .vatDifference = moneyOf(q.value(8).toDouble())};
        // The query may return a correction that belongs to another month; registerMonth drops it
        // here.
        if (registerMonth(dates) != first)
            continue;
        RegisterRow row {.key = q.value(0).toInt(),
                         .issueDate = dates.issue,
                         .saleDate = dates.sale,
                         .correction = correction,
                         .correctedNumber = q.value(5).toString(),
                         .gtu07 = q.value(9).toInt() == 1};
        const QString typedNumber = q.value(11).toString().trimmed();
        // An accepted number needs the accepted status and a non-empty number in the KSeF record;
        // it wins over a typed number, which wins over the OFF flag, which wins over an issue date
        // before the KSeF start.
        const bool accepted
            = q.value(12).toInt() == int(KsefStatus::Accepted) && !q.value(13).toString().isEmpty();
        if (accepted || !typedNumber.isEmpty()) {
            row.ksefMark = KsefMark::Number;
            row.ksefNumber = accepted ? q.value(13).toString() : typedNumber;
        } else if (q.value(10).toInt() == 1) {
            row.ksefMark = KsefMark::Failure;
        } else if (ksefStart.isValid() && dates.issue < ksefStart) {
            row.ksefMark = KsefMark::OutsideKsef;
        } else {
            // Otherwise the row keeps why it has no number: "nie wysłana" without a KSeF record,
            // else that record's status text.
            row.ksefStatus = q.value(12).isNull() ? QStringLiteral("nie wysłana")
                                                  : ksefStatusText(KsefStatus(q.value(12).toInt()));
        }
        reg.rows.append(row);
    }

    // A second pass reads each kept document in full; a document gone since the query stops the
    // register with an Error.
    for (RegisterRow &row : reg.rows) {
        const std::optional<KsefInvoice> invoice = readKsefInvoice(db, row.key);
        if (!invoice)
            throw Error(QStringLiteral("Nie ma już dokumentu o kluczu %1.").arg(row.key));
        row.number = invoice->number;
        setBuyer(*invoice, row);
        addPositions(*invoice, invoice->positions, +1, row);
        if (invoice->correction)
            addPositions(*invoice, invoice->correction->before, -1, row);
        // Row amounts, already net of the correction, are added to the register's per-rate totals.
        for (int i = 0; i < kRegisterRates; ++i) {
            reg.net[size_t(i)] += row.net[size_t(i)];
            reg.vat[size_t(i)] += row.vat[size_t(i)];
        }
    }
    // Sorted by sale date, then issue date, then key, so rows with equal dates keep a fixed order
    // between runs.
    std::sort(reg.rows.begin(), reg.rows.end(), [](const RegisterRow &a, const RegisterRow &b) {
        if (a.saleDate != b.saleDate)
            return a.saleDate < b.saleDate;
        if (a.issueDate != b.issueDate)
            return a.issueDate < b.issueDate;
        return a.key < b.key;
    });
    return reg;
}

QString registerFileName(const QDate &month, const QString &extension)
{
    // Only the month's year and month are used: March with ".csv" gives
    // "JPK_V7M_YYYY-03_sprzedaz.csv".
    return QStringLiteral("JPK_V7M_%1_sprzedaz%2").arg(month.toString("yyyy-MM"), extension);
}

QString csvAmount(const Decimal &amount)
{
    // The decimal point of toFixed(2) becomes a comma for spreadsheets that use one.
    return amount.toFixed(2).replace('.', ',');
}

QByteArray salesRegisterCsv(const SalesRegister &reg)
{
    const auto field = [](QString text) {
        // A field with a separator, a quote or a line break is quoted, its quotes doubled.
        if (text.contains(';') || text.contains('"') || text.contains('\n')) {
            text.replace('"', QLatin1String("\"\""));
            text = '"' + text + '"';
        }
        return text;
    };
    // Ten descriptive columns, then per rate a net column and, for rates with VAT, a VAT column,
    // then the three totals; `amounts` must produce the same layout.
    QStringList header = {"Lp.",     "Data wystawienia", "Data sprzedaży", "Numer", "Do faktury",
                          "Nr KSeF", "Nabywca",          "Kraj",           "NIP",   "GTU_07"};
    for (int i = 0; i < kRegisterRates; ++i) {
        const auto rate = RegisterRate(i);
        header << "Netto " + registerRateTitle(rate);
        if (rateHasVat(rate))
            header << "VAT " + registerRateTitle(rate);
    }
    header << QStringLiteral("Netto razem") << QStringLiteral("VAT razem")
           << QStringLiteral("Brutto razem");

    const auto amounts = [](const RateAmounts &net, const RateAmounts &vat) {
        QStringList fields;
        for (int i = 0; i < kRegisterRates; ++i) {
            fields << csvAmount(net[size_t(i)]);
            if (rateHasVat(RegisterRate(i)))
                fields << csvAmount(vat[size_t(i)]);
        }
        const Decimal netTotal = sumOf(net);
        const Decimal vatTotal = sumOf(vat);
        // Gross is the net plus the VAT of the same row or register.
        fields << csvAmount(netTotal) << csvAmount(vatTotal) << csvAmount(netTotal + vatTotal);
        return fields;
    };

    QStringList lines = {header.join(';')};
    int lp = 0;
    for (const RegisterRow &row : reg.rows) {
        // Text that may hold separators goes through `field`; dates, the country code and GTU_07
        // ("tak" or empty) are written as they are.
        QStringList fields = {QString::number(++lp),
                              row.issueDate.toString(Qt::ISODate),
                              row.saleDate.toString(Qt::ISODate),
                              field(row.number),
                              field(row.correctedNumber),
                              field(row.ksefText()),
                              field(row.buyerName),
                              row.buyerCountry,
                              field(row.buyerId),
                              row.gtu07 ? QStringLiteral("tak") : QString()};
        lines << (fields + amounts(row.net, row.vat)).join(';');
    }
    // Ten cells match the ten descriptive columns, so the totals line up under the amounts.
    QStringList totals = {QString(), QString(), QString(), QStringLiteral("Razem"),
                          QString(), QString(), QString(), QString(),
                          QString(), QString()};
    lines << (totals + amounts(reg.net, reg.vat)).join(';');
    // A UTF-8 byte order mark in front and CRLF line ends, including one after the totals line.
    return "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace garo
