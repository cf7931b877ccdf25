/*
 * Checks a stored invoice or correction against what the KSeF structured invoice accepts, and
 * writes it as that XML document. ksefProblems() gathers each refusal as a Polish sentence, and
 * joins the seller, buyer and rate faults each into one message that ends with the advice on how
 * to mend them. ksefDocument() throws KsefRefusal with that list, and only when the list is empty
 * does it let Writer stream the document. Writer relies on those checks having passed: it
 * dereferences each row's rate lookup and turns amounts into grosze without testing them again.
 * Sums are compared and written as whole grosze.
 */
#include "ksefdocument.h"

#include "correction.h"

#include "data/field.h"
#include "data/format.h"
#include "data/rules.h"
#include "ksefrules.h"

#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <array>
#include <cmath>

namespace garo {

namespace {

// An invoice keeps what it stated when it was issued: mended data reach it only by issuing it
// again or, once the buyer has it, by a correction.
const QString kReissueOrCorrect = QStringLiteral(
    "Faktura zachowuje dane z chwili wystawienia: jeśli nie trafiła jeszcze do nabywcy, usuń ją"
    " i wystaw ponownie ze zlecenia; jeśli nabywca już ją otrzymał, wystaw do niej fakturę"
    " korygującą (przycisk „Korekta…” w oknie faktury).");
// The three hints each close one group of problems in ksefProblems(), followed by the common
// advice to issue the invoice again or correct it.
const QString kSellerFix
    = QStringLiteral("Popraw dane firmy w oknie „Dane użytkownika” (menu Ustawienia). ")
    + kReissueOrCorrect;
const QString kBuyerFix
    = QStringLiteral("Popraw dane nabywcy w kartotece kontrahentów. ") + kReissueOrCorrect;
const QString kRateFix
    = QStringLiteral("Popraw kod stawki w słowniku „Stawki VAT” (menu Ustawienia, Słowniki). ")
    + kReissueOrCorrect;

// Dates the schema accepts for the issue date and for the due date.
const QDate kFirstIssueDate(2006, 1, 1);
const QDate kFirstDueDate(2016, 7, 1);
const QDate kLastDate(2050, 1, 1);
// The largest sum of an invoice: its positions (at most 32 767 of them) each at the limit of
// a number field. Still exact in grosze.
constexpr double kTotalLimit = kNumberLimit * 32767;

// The payment form as the document states it: None writes no form at all, and Other writes the
// stored text as a description.
enum class Payment { None, Cash, Card, Transfer, Other };

// One line of text as the schema takes it: no control characters, blanks collapsed.
QString clean(const QString &text)
{
    static const QRegularExpression control(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}]"));
    // Control characters become spaces first, so simplified() then trims them and collapses them
    // with the other blanks; "A\tB  C\n" gives "A B C".
    return QString(text).replace(control, QStringLiteral(" ")).simplified();
}

Payment payment(const QString &form)
{
    // The cleaned, lower-cased form is matched, so " Przelew " is Transfer and both spellings of
    // cash count; any other non-empty text is Other.
    const QString text = clean(form).toLower();
    if (text.isEmpty())
        return Payment::None;
    if (text == QStringLiteral("przelew"))
        return Payment::Transfer;
    if (text == QStringLiteral("gotówka") || text == QStringLiteral("gotowka"))
        return Payment::Cash;
    if (text == QStringLiteral("karta"))
        return Payment::Card;
    return Payment::Other;
}

QString amountText(qint64 grosze)
{
    // Grosze shown as złoty in messages: 1234567 is formatted as 12345.67 in kAmountFormat.
    return formatNumber(double(grosze) / 100.0, kAmountFormat);
}

QString positionList(const QList<int> &numbers)
{
    // Position numbers for a message, in the order given, e.g. "3, 5, 7".
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QStringLiteral(", "));
}

bool rateAgrees(const KsefRate &rate, double fraction)
{
    // The stored fraction and the dictionary percent agree within a millionth of a percent, since
    // 0.23 * 100 in doubles need not be exactly 23.
    return std::abs(fraction * 100.0 - rate.percent) < 1e-6;
}

// The stored position sums, in grosze.
struct Sums
{
    qint64 net = 0;
    qint64 vat = 0;
    qint64 gross = 0;
};

// Of an invoice its positions; of a correction the state after it less the state before.
Sums positionSums(const KsefInvoice &invoice)
{
    Sums sums;
    // Each amount is turned into grosze before it is added, and a sign of -1 subtracts it. For
    // example, a position at net 100.00 before and 80.00 after sums to -2000 grosze.
    const auto add = [&sums](const QList<KsefPosition> &positions, int sign) {
        for (const KsefPosition &p : positions) {
            sums.net += sign * toGrosze(p.netDiscounted);
            sums.vat += sign * toGrosze(p.vat);
            sums.gross += sign * toGrosze(p.gross);
        }
    };
    add(invoice.positions, 1);
    if (invoice.correction)
        add(invoice.correction->before, -1);
    return sums;
}

// Every position row of the document: of a correction, the states before and after it.
QList<KsefPosition> allRows(const KsefInvoice &invoice)
{
    // The after rows come first, then the before rows; the checks and the annotations must see
    // both states.
    QList<KsefPosition> rows = invoice.positions;
    if (invoice.correction)
        rows += invoice.correction->before;
    return rows;
}

QStringList sellerProblems(const KsefInvoice &invoice)
{
    // Each fault of the seller's data is its own sentence; ksefProblems() joins them with
    // kSellerFix.
    QStringList problems;
    const QString nip = clean(invoice.sellerNip);
    if (nip.isEmpty())
        problems << QStringLiteral("NIP sprzedawcy jest pusty.");
    else if (!isValidNip(nip))
        problems << QStringLiteral("NIP sprzedawcy „%1” nie jest poprawnym numerem NIP.").arg(nip);
    if (clean(invoice.sellerName).isEmpty())
        problems << QStringLiteral("Brak nazwy sprzedawcy.");
    if (clean(invoice.sellerAddress).isEmpty() && clean(invoice.sellerPostcodeLine).isEmpty())
        problems << QStringLiteral("Brak adresu sprzedawcy.");
    // The account is not required on an invoice: a transfer invoice without one is exported
    // without it; one that is there must be right.
    const QString account = clean(invoice.bankAccount);
    // The account is checked for its length first and only then for its check digits, so a short
    // number is not also reported as having wrong digits.
    if (payment(invoice.paymentForm) == Payment::Transfer && !account.isEmpty()) {
        if (!hasAccountLength(account))
            problems << QStringLiteral("Faktura jest płatna przelewem, a rachunek bankowy"
                                       " sprzedawcy „%1” nie ma 26 cyfr.")
                            .arg(account);
        else if (!isValidAccountNumber(account))
            problems << QStringLiteral("Rachunek bankowy sprzedawcy „%1” ma błędne cyfry"
                                       " kontrolne.")
                            .arg(account);
    }
    return problems;
}

QStringList buyerProblems(const KsefInvoice &invoice)
{
    QStringList problems;
    // The country must be two capital letters after countryCode(); a NIP given by a home-country
    // buyer must be valid; an EU business buyer's number needs a prefix and a body of 1 to 12
    // digits, capitals, + or *.
    const QString country = countryCode(invoice.buyerCountry);
    static const QRegularExpression countryForm(QStringLiteral("^[A-Z]{2}$"));
    if (!countryForm.match(country).hasMatch())
        problems << QStringLiteral("Kod kraju nabywcy „%1” nie jest dwuliterowym kodem ISO.")
                        .arg(country);
    const QString nip = clean(invoice.buyerNip);
    // A wrong number must not pass as "no number": the buyer would lose the invoice.
    if (country == kHomeCountry && !nip.isEmpty() && !isValidNip(nip))
        problems << QStringLiteral("NIP nabywcy „%1” nie jest poprawnym numerem NIP (błędna"
                                   " cyfra kontrolna lub postać).")
                        .arg(nip);
    if (isEuBusinessBuyer(invoice)) {
        static const QRegularExpression vatForm(QStringLiteral("^[0-9A-Z+*]{1,12}$"));
        const QString body = euVatNumberBody(invoice.buyerEuVatNumber, country);
        if (euVatPrefix(invoice.buyerEuVatNumber, country).isEmpty()
            || !vatForm.match(body).hasMatch())
            problems << QStringLiteral("Numer VAT UE nabywcy „%1” nie ma postaci numeru VAT UE.")
                            .arg(clean(invoice.buyerEuVatNumber));
    }
    return problems;
}

QStringList positionProblems(const KsefInvoice &invoice)
{
    // Rows sharing an lp are named once.
    QList<int> unnamed;
    for (const KsefPosition &p : allRows(invoice))
        if (clean(p.name).isEmpty() && !unnamed.contains(p.lp))
            unnamed << p.lp;
    if (unnamed.isEmpty())
        return {};
    return {QStringLiteral("Pozycje bez nazwy towaru lub usługi: %1. Uzupełnij nazwy w zleceniu."
                           " %2")
                .arg(positionList(unnamed), kReissueOrCorrect)};
}

QStringList rateProblems(const KsefInvoice &invoice)
{
    // Positions by rate text, so a rate used many times is named once.
    QMap<QString, QList<int>> unknown;
    QMap<QString, QList<int>> disagreeing;
    for (const KsefPosition &p : allRows(invoice)) {
        const std::optional<KsefRate> rate = ksefRateOf(invoice, p);
        if (!rate)
            unknown[p.rateText].append(p.lp);
        else if (!rateAgrees(*rate, p.rateFraction))
            disagreeing[p.rateText].append(p.lp);
    }
    QStringList problems;
    for (auto it = unknown.cbegin(); it != unknown.cend(); ++it)
        problems << QStringLiteral("Stawka VAT „%1” (pozycje: %2) nie ma odpowiednika w KSeF;"
                                   " program przekazuje do KSeF stawki %3.")
                        .arg(it.key(), positionList(it.value()), kKsefRateNames);
    for (auto it = disagreeing.cbegin(); it != disagreeing.cend(); ++it)
        problems << QStringLiteral("Stawka VAT „%1” (pozycje: %2) nie zgadza się z wartością"
                                   " stawki zapisaną w pozycji.")
                        .arg(it.key(), positionList(it.value()));
    return problems;
}

// Writes the document into the given array in one pass. It keeps references to the invoice and
// options, so both must outlive it, and it expects the invoice to have passed ksefProblems().
class Writer
{
public:
    Writer(const KsefInvoice &invoice, const KsefOptions &options, QByteArray *out)
        : m_invoice(invoice)
        , m_options(options)
        , m_xml(out)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write()
    {
        // The calls follow the order of the elements in the document: header, seller, buyer, then
        // the invoice body Fa.
        m_xml.writeStartDocument();
        m_xml.writeDefaultNamespace(kKsefNamespace);
        m_xml.writeStartElement(kKsefNamespace, QStringLiteral("Faktura"));
        header();
        seller();
        buyer();
        invoice();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void text(const QString &name, const QString &value) { m_xml.writeTextElement(name, value); }
    void start(const QString &name) { m_xml.writeStartElement(name); }
    void end() { m_xml.writeEndElement(); }

    // The creation time is taken from the options when valid, otherwise it is now; it is always
    // written as UTC in ISO form. SystemInfo is written only when it is non-empty after cleaning.
    void header()
    {
        start(QStringLiteral("Naglowek"));
        start(QStringLiteral("KodFormularza"));
        m_xml.writeAttribute(QStringLiteral("kodSystemowy"), QStringLiteral("FA (3)"));
        m_xml.writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E"));
        m_xml.writeCharacters(QStringLiteral("FA"));
        end();
        text(QStringLiteral("WariantFormularza"), QStringLiteral("3"));
        const QDateTime created
            = m_options.created.isValid() ? m_options.created : QDateTime::currentDateTimeUtc();
        text(QStringLiteral("DataWytworzeniaFa"), created.toUTC().toString(Qt::ISODate));
        if (!clean(m_options.systemInfo).isEmpty())
            text(QStringLiteral("SystemInfo"), clean(m_options.systemInfo));
        end();
    }

    // AdresL1 is the street line, AdresL2 the postcode and town; without a street the
    // postcode line comes first.
    void address(const QString &street, const QString &postcodeLine,
                 const QString &country = kHomeCountry)
    {
        // With an empty street and the postcode line "00-001 Town", AdresL1 is "00-001 Town" and
        // there is no AdresL2; with both lines empty no Adres element is written at all.
        QStringList lines;
        for (const QString &line : {clean(street), clean(postcodeLine)})
            if (!line.isEmpty())
                lines << line;
        if (lines.isEmpty())
            return;
        start(QStringLiteral("Adres"));
        text(QStringLiteral("KodKraju"), countryCode(country));
        text(QStringLiteral("AdresL1"), lines.at(0));
        if (lines.size() > 1)
            text(QStringLiteral("AdresL2"), lines.at(1));
        end();
    }

    void seller()
    {
        start(QStringLiteral("Podmiot1"));
        start(QStringLiteral("DaneIdentyfikacyjne"));
        // The NIP is written through ksefDigitsOnly(); sellerProblems() has already required it to
        // be a valid NIP.
        text(QStringLiteral("NIP"), ksefDigitsOnly(m_invoice.sellerNip));
        text(QStringLiteral("Nazwa"), clean(m_invoice.sellerName));
        end();
        address(m_invoice.sellerAddress, m_invoice.sellerPostcodeLine);
        end();
    }

    void buyer()
    {
        start(QStringLiteral("Podmiot2"));
        buyerIdentity(m_invoice.buyerName);
        // The buyer's address carries the buyer's own country code; the seller's address takes the
        // default.
        address(m_invoice.buyerAddress, m_invoice.buyerPostcodeLine,
                countryCode(m_invoice.buyerCountry));
        // Not a subordinate unit of local government, not a member of a VAT group.
        text(QStringLiteral("JST"), QStringLiteral("2"));
        text(QStringLiteral("GV"), QStringLiteral("2"));
        end();
    }

    // The buyer's identifiers and `name`: a correction names the buyer's former data under
    // the same identifiers.
    void buyerIdentity(const QString &name)
    {
        start(QStringLiteral("DaneIdentyfikacyjne"));
        const QString country = countryCode(m_invoice.buyerCountry);
        const QString nip = clean(m_invoice.buyerNip);
        // The order of the branches decides the identifier. A home-country buyer with a NIP gets
        // the NIP. Otherwise an EU business buyer gets the prefix and body. Otherwise a foreign
        // buyer with a number in NIP gets the country and that number as stored. Anyone else gets
        // BrakID.
        if (country == kHomeCountry && !nip.isEmpty()) {
            text(QStringLiteral("NIP"), ksefDigitsOnly(nip));
        } else if (isEuBusinessBuyer(m_invoice)) {
            text(QStringLiteral("KodUE"), euVatPrefix(m_invoice.buyerEuVatNumber, country));
            text(QStringLiteral("NrVatUE"), euVatNumberBody(m_invoice.buyerEuVatNumber, country));
        } else if (country != kHomeCountry && !nip.isEmpty()) {
            text(QStringLiteral("KodKraju"), country);
            text(QStringLiteral("NrID"), nip);
        } else {
            // A private person, who has given no number.
            text(QStringLiteral("BrakID"), QStringLiteral("1"));
        }
        if (!clean(name).isEmpty())
            text(QStringLiteral("Nazwa"), clean(name));
        end();
    }

    // P_15 is the header gross in grosze, which ksefProblems() has required to equal the sum of
    // the positions.
    void invoice()
    {
        start(QStringLiteral("Fa"));
        text(QStringLiteral("KodWaluty"), QStringLiteral("PLN"));
        text(QStringLiteral("P_1"), m_invoice.date.toString(Qt::ISODate));
        text(QStringLiteral("P_2"), clean(m_invoice.number));
        // The date of sale only where it is not the issue date.
        if (m_invoice.saleDate.isValid() && m_invoice.saleDate != m_invoice.date)
            text(QStringLiteral("P_6"), m_invoice.saleDate.toString(Qt::ISODate));
        rateSums();
        text(QStringLiteral("P_15"), ksefAmount(toGrosze(m_invoice.gross)));
        annotations();
        if (m_invoice.correction) {
            correction(*m_invoice.correction);
        } else {
            text(QStringLiteral("RodzajFaktury"), QStringLiteral("VAT"));
            // An ordinary invoice numbers its rows 1, 2, 3... in the stored order, not by lp.
            int row = 0;
            for (const KsefPosition &p : m_invoice.positions)
                position(++row, p);
        }
        paymentTerms();
        end();
    }

    // A correction: what it corrects and why, the buyer's former data when they changed, and
    // each position it changes as two rows, the state before (StanPrzed) and after; a
    // position removed is after it of quantity and value nought, one added has no row before.
    void correction(const KsefCorrection &c)
    {
        text(QStringLiteral("RodzajFaktury"), QStringLiteral("KOR"));
        text(QStringLiteral("PrzyczynaKorekty"), clean(c.reason));
        text(QStringLiteral("TypKorekty"), QString::number(c.type));
        start(QStringLiteral("DaneFaKorygowanej"));
        text(QStringLiteral("DataWystFaKorygowanej"), c.correctedDate.toString(Qt::ISODate));
        text(QStringLiteral("NrFaKorygowanej"), clean(c.correctedNumber));
        // With the KSeF number of the corrected invoice the correction gives NrKSeF and that
        // number; without it, NrKSeFN marks that there is none.
        if (!c.correctedKsefNumber.isEmpty()) {
            text(QStringLiteral("NrKSeF"), QStringLiteral("1"));
            text(QStringLiteral("NrKSeFFaKorygowanej"), c.correctedKsefNumber);
        } else {
            text(QStringLiteral("NrKSeFN"), QStringLiteral("1"));
        }
        end();
        // Podmiot2K is written only when the name or address differs after cleaning; its
        // identifiers are the current buyer's.
        if (clean(c.buyerName) != clean(m_invoice.buyerName)
            || clean(c.buyerAddress) != clean(m_invoice.buyerAddress)
            || clean(c.buyerPostcodeLine) != clean(m_invoice.buyerPostcodeLine)) {
            start(QStringLiteral("Podmiot2K"));
            buyerIdentity(c.buyerName);
            address(c.buyerAddress, c.buyerPostcodeLine, countryCode(m_invoice.buyerCountry));
            end();
        }
        // Rows are numbered across the pairs. For example, one changed position followed by one
        // added gives 1 (before), 2 (after) and 3 (added).
        int row = 0;
        for (const CorrectionPair &pair : correctionPairs(c.before, m_invoice.positions, true)) {
            if (pair.before)
                position(++row, *pair.before, true);
            if (pair.after) {
                position(++row, *pair.after);
            } else {
                // The copy of the before row with quantity and amounts at nought is written
                // without StanPrzed, so it stands as the state after.
                KsefPosition removed = *pair.before;
                removed.quantity = 0;
                removed.net = removed.netDiscounted = removed.vat = removed.gross = 0;
                position(++row, removed);
            }
        }
    }

    // Sums net and VAT per KSeF rate bucket, indexing the array by the bucket's enum value;
    // ksefRateOf() must find a rate for every row, as ksefProblems() requires. A correction adds
    // after minus before, so a position at 23% going from 100.00 to 80.00 net gives P_13_1 -20.00.
    // A used bucket is written even when its sum is nought.
    void rateSums()
    {
        struct Bucket
        {
            bool used = false;
            qint64 net = 0;
            qint64 vat = 0;
        };
        std::array<Bucket, 8> buckets;
        // A correction states the differences of the positions it changes.
        const auto add = [this, &buckets](const KsefPosition &p, int sign) {
            Bucket &b = buckets[size_t(ksefRateOf(m_invoice, p)->bucket)];
            b.used = true;
            b.net += sign * toGrosze(p.netDiscounted);
            b.vat += sign * toGrosze(p.vat);
        };
        if (m_invoice.correction) {
            for (const CorrectionPair &pair :
                 correctionPairs(m_invoice.correction->before, m_invoice.positions, true)) {
                if (pair.before)
                    add(*pair.before, -1);
                if (pair.after)
                    add(*pair.after, 1);
            }
        } else {
            for (const KsefPosition &p : m_invoice.positions)
                add(p, 1);
        }
        // Net and VAT fields of each bucket, in the schema's order; no VAT field for the
        // rates without tax.
        struct Fields
        {
            KsefRateBucket bucket;
            const char *net;
            const char *vat;
        };
        static const Fields fields[] = {
            {.bucket = KsefRateBucket::Basic, .net = "P_13_1", .vat = "P_14_1"},
            {.bucket = KsefRateBucket::Reduced, .net = "P_13_2", .vat = "P_14_2"},
            {.bucket = KsefRateBucket::Reduced2, .net = "P_13_3", .vat = "P_14_3"},
            {.bucket = KsefRateBucket::Zero, .net = "P_13_6_1", .vat = nullptr},
            {.bucket = KsefRateBucket::Exempt, .net = "P_13_7", .vat = nullptr},
            {.bucket = KsefRateBucket::NotSubject, .net = "P_13_8", .vat = nullptr},
            {.bucket = KsefRateBucket::EuService, .net = "P_13_9", .vat = nullptr},
            {.bucket = KsefRateBucket::ReverseCharge, .net = "P_13_10", .vat = nullptr},
        };
        // The fields come in the table's order whatever the order of the positions; buckets with
        // no row are left out.
        for (const Fields &f : fields) {
            const Bucket &b = buckets[size_t(f.bucket)];
            if (!b.used)
                continue;
            text(QLatin1String(f.net), ksefAmount(b.net));
            if (f.vat)
                text(QLatin1String(f.vat), ksefAmount(b.vat));
        }
    }

    bool hasExemptPositions() const
    {
        // Looks at the before rows too, so the exemption is stated when only the corrected state
        // had an exempt position.
        for (const KsefPosition &p : allRows(m_invoice))
            if (ksefRateOf(m_invoice, p)->bucket == KsefRateBucket::Exempt)
                return true;
        return false;
    }

    bool hasReverseCharge() const
    {
        // Checks the rows before and after, as hasExemptPositions() does.
        for (const KsefPosition &p : allRows(m_invoice))
            if (isReverseCharge(*ksefRateOf(m_invoice, p)))
                return true;
        return false;
    }

    // Every annotation takes its "does not apply" value but reverse charge, split payment and
    // the exemption.
    void annotations()
    {
        // Each flag here is "1" for yes and "2" for no.
        const QString yes = QStringLiteral("1");
        const QString no = QStringLiteral("2");
        start(QStringLiteral("Adnotacje"));
        text(QStringLiteral("P_16"), no);
        text(QStringLiteral("P_17"), no);
        text(QStringLiteral("P_18"), hasReverseCharge() ? yes : no);
        // As decided when the invoice was made.
        text(QStringLiteral("P_18A"), m_invoice.splitPayment ? yes : no);
        start(QStringLiteral("Zwolnienie"));
        if (hasExemptPositions()) {
            text(QStringLiteral("P_19"), yes);
            // The basis the invoice states; invoices made before it was kept take the caller's.
            QString basis = clean(m_invoice.exemptionBasis);
            if (basis.isEmpty())
                basis = clean(m_options.exemptionBasis);
            text(QStringLiteral("P_19A"), basis.isEmpty() ? kKsefExemptionBasis : basis);
        } else {
            text(QStringLiteral("P_19N"), yes);
        }
        end();
        start(QStringLiteral("NoweSrodkiTransportu"));
        text(QStringLiteral("P_22N"), yes);
        end();
        text(QStringLiteral("P_23"), no);
        start(QStringLiteral("PMarzy"));
        text(QStringLiteral("P_PMarzyN"), yes);
        end();
        end();
    }

    // The code and unit are written only when non-empty after cleaning; StanPrzed marks the before
    // row of a correction.
    void position(int row, const KsefPosition &p, bool before = false)
    {
        start(QStringLiteral("FaWiersz"));
        text(QStringLiteral("NrWierszaFa"), QString::number(row));
        text(QStringLiteral("P_7"), clean(p.name));
        if (!clean(p.code).isEmpty())
            text(QStringLiteral("Indeks"), clean(p.code));
        if (!clean(p.unit).isEmpty())
            text(QStringLiteral("P_8A"), clean(p.unit));
        text(QStringLiteral("P_8B"), ksefQuantity(p.quantity));
        text(QStringLiteral("P_9A"), ksefUnitPrice(p.price));
        // The discount is not in the unit price: it is given as the position's reduction.
        const qint64 discount = toGrosze(p.net) - toGrosze(p.netDiscounted);
        if (discount != 0)
            text(QStringLiteral("P_10"), ksefAmount(discount));
        text(QStringLiteral("P_11"), ksefAmount(toGrosze(p.netDiscounted)));
        // The code of the KSeF rate is written, not the stored rate text.
        text(QStringLiteral("P_12"), ksefRateOf(m_invoice, p)->code);
        if (before)
            text(QStringLiteral("StanPrzed"), QStringLiteral("1"));
        end();
    }

    void paymentTerms()
    {
        start(QStringLiteral("Platnosc"));
        // A paid invoice states its payment date and gets no due date.
        if (m_invoice.paidOn.isValid()) {
            text(QStringLiteral("Zaplacono"), QStringLiteral("1"));
            text(QStringLiteral("DataZaplaty"), m_invoice.paidOn.toString(Qt::ISODate));
        }
        // A correction that gives money back has nothing for the buyer to pay by a date, nor
        // has an invoice paid already.
        const bool refund = m_invoice.correction && toGrosze(m_invoice.gross) <= 0;
        if (m_invoice.dueDate.isValid() && !refund && !m_invoice.paidOn.isValid()) {
            start(QStringLiteral("TerminPlatnosci"));
            text(QStringLiteral("Termin"), m_invoice.dueDate.toString(Qt::ISODate));
            end();
        }
        const Payment kind = payment(m_invoice.paymentForm);
        // Cash, card and transfer each take a fixed FormaPlatnosci code; any other text is written
        // as PlatnoscInna with the text as its description, and no form writes nothing.
        switch (kind) {
        case Payment::Cash:
            text(QStringLiteral("FormaPlatnosci"), QStringLiteral("1"));
            break;
        case Payment::Card:
            text(QStringLiteral("FormaPlatnosci"), QStringLiteral("2"));
            break;
        case Payment::Transfer:
            text(QStringLiteral("FormaPlatnosci"), QStringLiteral("6"));
            break;
        case Payment::Other:
            text(QStringLiteral("PlatnoscInna"), QStringLiteral("1"));
            text(QStringLiteral("OpisPlatnosci"), clean(m_invoice.paymentForm));
            break;
        case Payment::None:
            break;
        }
        // A bank account is written only for a transfer with a non-empty account, as digits only;
        // the bank's name follows when it is known.
        if (kind == Payment::Transfer && !clean(m_invoice.bankAccount).isEmpty()) {
            start(QStringLiteral("RachunekBankowy"));
            text(QStringLiteral("NrRB"), ksefDigitsOnly(m_invoice.bankAccount));
            if (!clean(m_invoice.bank).isEmpty())
                text(QStringLiteral("NazwaBanku"), clean(m_invoice.bank));
            end();
        }
        end();
    }

    const KsefInvoice &m_invoice;
    const KsefOptions &m_options;
    QXmlStreamWriter m_xml;
};

} // namespace

// Returns every problem that stops the export, as Polish sentences; an empty list means
// ksefDocument() may write the document.
QStringList ksefProblems(const KsefInvoice &invoice)
{
    QStringList problems;
    const QStringList seller = sellerProblems(invoice);
    if (!seller.isEmpty())
        problems << (seller + QStringList {kSellerFix}).join(QLatin1Char(' '));

    if (clean(invoice.number).isEmpty())
        problems << QStringLiteral("Faktura nie ma numeru.");
    if (!invoice.date.isValid())
        problems << QStringLiteral("Faktura nie ma daty wystawienia.");
    else if (invoice.date < kFirstIssueDate || invoice.date > kLastDate)
        problems << QStringLiteral("Data wystawienia %1 leży poza okresem, który przyjmuje KSeF"
                                   " (%2 – %3).")
                        .arg(formatDate(invoice.date), formatDate(kFirstIssueDate),
                             formatDate(kLastDate));
    if (invoice.saleDate.isValid() && invoice.saleDate != invoice.date
        && (invoice.saleDate < kFirstIssueDate || invoice.saleDate > kLastDate))
        problems << QStringLiteral("Data sprzedaży %1 leży poza okresem, który przyjmuje KSeF"
                                   " (%2 – %3).")
                        .arg(formatDate(invoice.saleDate), formatDate(kFirstIssueDate),
                             formatDate(kLastDate));
    if (invoice.dueDate.isValid()
        && (invoice.dueDate < kFirstDueDate || invoice.dueDate > kLastDate))
        problems << QStringLiteral("Termin płatności %1 leży poza okresem, który przyjmuje KSeF"
                                   " (%2 – %3).")
                        .arg(formatDate(invoice.dueDate), formatDate(kFirstDueDate),
                             formatDate(kLastDate));

    // Without rows nothing further is checked, including the correction and the buyer.
    if (allRows(invoice).isEmpty()) {
        problems << QStringLiteral("Faktura nie ma pozycji.");
        return problems;
    }
    if (invoice.correction) {
        if (clean(invoice.correction->correctedNumber).isEmpty()
            || !invoice.correction->correctedDate.isValid())
            problems << QStringLiteral("Nie ma faktury, którą koryguje ta korekta.");
        if (clean(invoice.correction->reason).isEmpty())
            problems << QStringLiteral("Korekta nie podaje przyczyny.");
    }
    const QStringList buyer = buyerProblems(invoice);
    if (!buyer.isEmpty())
        problems << (buyer + QStringList {kBuyerFix}).join(QLatin1Char(' '));
    problems << positionProblems(invoice);
    // Amounts beyond what the program's fields take (stored before that limit held, or by
    // another program) are refused before any of them is turned into grosze, which they would
    // overflow.
    QList<int> huge;
    for (const KsefPosition &p : allRows(invoice)) {
        for (const double amount :
             {p.price, p.quantity, p.net, p.netDiscounted, p.rateFraction, p.vat, p.gross}) {
            // Written as !(… <= limit) so that a NaN also counts as too large; each position is
            // listed once.
            if (!(std::abs(amount) <= kNumberLimit)) {
                huge << p.lp;
                break;
            }
        }
    }
    if (!huge.isEmpty())
        problems << QStringLiteral("Kwoty lub ilości pozycji %1 przekraczają %2: tak dużych liczb"
                                   " program nie zapisze dokładnie.")
                        .arg(positionList(huge), amountText(toGrosze(kNumberLimit)));
    // Sums beyond the positions' are told only when the positions are within the limit.
    bool hugeTotal = false;
    for (const double total : {invoice.netDiscounted, invoice.vat, invoice.gross})
        hugeTotal = hugeTotal || (huge.isEmpty() && !(std::abs(total) <= kTotalLimit));
    if (hugeTotal)
        problems << QStringLiteral("Sumy faktury przekraczają %1: tak dużych liczb program nie"
                                   " zapisze dokładnie.")
                        .arg(amountText(toGrosze(kTotalLimit)));
    // Stops before the rate and sum checks, which turn amounts into grosze.
    if (!huge.isEmpty() || hugeTotal)
        return problems;

    const QStringList rates = rateProblems(invoice);
    if (!rates.isEmpty())
        problems << (rates + QStringList {kRateFix}).join(QLatin1Char(' '));

    const Sums sums = positionSums(invoice);
    // Compared in grosze: positions of 10.00 and 20.00 against a header net of 30.01 give the
    // message.
    if (sums.net != toGrosze(invoice.netDiscounted) || sums.vat != toGrosze(invoice.vat)
        || sums.gross != toGrosze(invoice.gross))
        problems << QStringLiteral("Sumy pozycji (netto %1, VAT %2, brutto %3) nie zgadzają się"
                                   " z wartościami faktury (netto %4, VAT %5, brutto %6):"
                                   " faktura jest niekompletna. %7")
                        .arg(amountText(sums.net), amountText(sums.vat), amountText(sums.gross),
                             amountText(toGrosze(invoice.netDiscounted)),
                             amountText(toGrosze(invoice.vat)), amountText(toGrosze(invoice.gross)),
                             kReissueOrCorrect);
    return problems;
}

QByteArray ksefDocument(const KsefInvoice &invoice, const KsefOptions &options)
{
    // The whole refusal is thrown before any XML is written, so the array is filled only for an
    // invoice that passed.
    const QStringList problems = ksefProblems(invoice);
    if (!problems.isEmpty())
        throw KsefRefusal(problems);
    QByteArray bytes;
    Writer(invoice, options, &bytes).write();
    return bytes;
}

} // namespace garo
