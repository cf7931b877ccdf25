/*
 * Builds the sales side of the JPK_V7M file from a month's sales register, checks it against the
 * schema shipped as Qt resources and writes it, keeping the taxpayer data in the settings table
 * and each export in jpk_eksporty. exportJpkSales drives the path: readSalesRegister gives the
 * rows, jpkPurpose picks CelZlozenia from earlier exports, jpkSalesDocument writes the XML
 * (jpkSettingsProblems first, then jpkRowFields and jpkRowTax per row), and jpkSchemaErrors
 * validates it with libxml2 before anything is recorded or written. The parsed schema, its import
 * catalogue and the tax office list are each built on first use and then kept for the life of the
 * process. The KSeF marks of an invoice are read and written here too; the register uses them to
 * choose NrKSeF, OFF or BFK.
 */
#include "jpkv7m.h"

#include "data/errors.h"
#include "data/rules.h"
#include "data/settings.h"
#include "data/transaction.h"
#include "modules/invoicing/invoicerows.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

namespace garo {

namespace {

// Resource folder holding the main schema, its imports, catalog.xml and the tax office list; every
// name passed to schemaResource is relative to it.
const QString kSchemaFolder = QStringLiteral(":/jpk-v7m3/");
const QString kMainSchema = QStringLiteral("Schemat_JPK_V7M(3)_v1-0E.xsd");

// Reads a shipped file whole; a missing resource raises Error rather than returning empty bytes,
// so a build without the schema fails at first use.
QByteArray schemaResource(const QString &name)
{
    QFile file(kSchemaFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Brak schematu JPK_V7M „%1” w programie.").arg(name));
    return file.readAll();
}

// The official addresses of the schema's imports and the shipped files they stand for, as
// the shipped catalogue (catalog.xml) maps them.
const QHash<QString, QString> &schemaCatalogue()
{
    // Built on the first call and then kept: the name attribute of each uri element (an address
    // the schema imports) maps to its uri attribute, a file name under kSchemaFolder. A parse
    // error stops the loop and keeps the entries read so far.
    static const QHash<QString, QString> catalogue = [] {
        QHash<QString, QString> map;
        QXmlStreamReader xml(schemaResource(QStringLiteral("catalog.xml")));
        while (xml.readNextStartElement() || !xml.atEnd()) {
            if (xml.isStartElement() && xml.name() == QLatin1String("uri"))
                map.insert(xml.attributes().value("name").toString(),
                           xml.attributes().value("uri").toString());
            if (xml.hasError())
                break;
            xml.readNext();
        }
        return map;
    }();
    return catalogue;
}

// Serves the imports from the shipped files and refuses everything else: the schema is never
// read from the network.
xmlParserInputPtr shippedSchemaLoader(const char *url, const char *, xmlParserCtxtPtr context)
{
    // An address missing from the catalogue gets no input, so libxml2 cannot load it and the
    // schema parse fails with an error instead of reaching the network.
    const QString file = schemaCatalogue().value(QString::fromUtf8(url));
    if (file.isEmpty())
        return nullptr;
    const QByteArray bytes = schemaResource(file);
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(
        bytes.constData(), int(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buffer)
        return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
    if (input)
        input->filename = reinterpret_cast<const char *>(xmlStrdup(BAD_CAST url));
    return input;
}

// Structured error callback for both schema parsing and validation: `errors` is the QStringList
// given when the callback was set, and each message becomes "wiersz N: text", trimmed of
// surrounding whitespace.
void collectSchemaError(void *errors, xmlErrorPtr error)
{
    static_cast<QStringList *>(errors)->append(
        QStringLiteral("wiersz %1: %2")
            .arg(error->line)
            .arg(QString::fromUtf8(error->message).trimmed()));
}

// The schema, parsed once from the shipped files.
xmlSchemaPtr jpkSchema()
{
    // The mutex makes the first parse happen once even when several threads validate at the same
    // time; later calls return the kept pointer.
    static QMutex mutex;
    static xmlSchemaPtr schema = nullptr;
    QMutexLocker lock(&mutex);
    if (schema)
        return schema;
    const QByteArray main = schemaResource(kMainSchema);
    // The external entity loader is process-wide in libxml2, so it is swapped only for this parse
    // and the previous one restored afterwards; imports during the parse come from
    // shippedSchemaLoader.
    xmlInitParser();
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(shippedSchemaLoader);
    QStringList errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(main.constData(), int(main.size()));
    xmlSchemaSetParserStructuredErrors(parser, collectSchemaError, &errors);
    schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    xmlSetExternalEntityLoader(previous);
    // On failure `schema` stays null, so the next call tries the parse again; the message joins
    // every collected error with "; ".
    if (!schema)
        throw Error(
            QStringLiteral("Nie można odczytać schematu JPK_V7M: %1").arg(errors.join("; ")));
    return schema;
}

QString amountText(const Decimal &amount)
{
    return amount.toFixed(2);
}

// Genitive phrase naming a row's document in Error texts: "Faktury korygującej X" for a
// correction, otherwise "Faktury X".
QString documentName(const RegisterRow &row)
{
    return row.correction ? QStringLiteral("Faktury korygującej %1").arg(row.number)
                          : QStringLiteral("Faktury %1").arg(row.number);
}

// Columns 0–3 are read by position in readJpkSettings: NIP, firm name, first name, surname.
const char *const kWorkshopSql = "SELECT k_nip, k_firma, k_imie, k_nazwisko FROM kontrahenci"
                                 " WHERE k_id = ?";

} // namespace

// When the workshop record `workshopKey` is not found, every value taken from it is empty, so the
// NIP fails jpkSettingsProblems and the names are empty unless kept as settings.
JpkSettings readJpkSettings(const QSqlDatabase &db, int workshopKey)
{
    QSqlQuery workshop = runStatement(db, QString::fromLatin1(kWorkshopSql), {workshopKey});
    const bool found = workshop.next();
    const auto own = [&](int column) {
        return found ? workshop.value(column).toString().simplified() : QString();
    };
    // The person flag is true unless the kept value is exactly "0", including when nothing is
    // kept; a missing or malformed birth date gives an invalid QDate, which jpkSettingsProblems
    // reports for a person. The NIP comes from the customer record, not from the settings.
    return {.person = readSetting(db, kJpkPersonSetting, QStringLiteral("1")) != "0",
            .nip = nipDigits(own(0)),
            .firstName = readSetting(db, kJpkFirstNameSetting, own(2)),
            .surname = readSetting(db, kJpkSurnameSetting, own(3)),
            .birthDate = QDate::fromString(readSetting(db, kJpkBirthDateSetting), Qt::ISODate),
            .fullName = readSetting(db, kJpkFullNameSetting, own(1)),
            .email = readSetting(db, kJpkEmailSetting),
            .taxOfficeCode = readSetting(db, kJpkTaxOfficeSetting),
            .reverseChargeField = readSetting(db, kJpkReverseChargeSetting)};
}

void writeJpkSettings(const QSqlDatabase &db, const JpkSettings &s)
{
    // The eight settings are written in one transaction, committed after the last write; names are
    // simplified and the e-mail, office code and field trimmed, the same way the document uses
    // them.
    Transaction transaction(db, Transaction::Begin);
    writeSetting(db, kJpkPersonSetting, s.person ? QStringLiteral("1") : QStringLiteral("0"));
    writeSetting(db, kJpkFirstNameSetting, s.firstName.simplified());
    writeSetting(db, kJpkSurnameSetting, s.surname.simplified());
    writeSetting(db, kJpkBirthDateSetting, s.birthDate.toString(Qt::ISODate));
    writeSetting(db, kJpkFullNameSetting, s.fullName.simplified());
    writeSetting(db, kJpkEmailSetting, s.email.trimmed());
    writeSetting(db, kJpkTaxOfficeSetting, s.taxOfficeCode.trimmed());
    writeSetting(db, kJpkReverseChargeSetting, s.reverseChargeField.trimmed());
    transaction.commit();
}

QStringList jpkSettingsProblems(const JpkSettings &s)
{
    QStringList problems;
    // A NIP here is ten digits: the first non-zero, and of the second and third at least one
    // non-zero.
    static const QRegularExpression nipPattern(
        QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    if (!nipPattern.match(s.nip).hasMatch())
        problems << QStringLiteral("NIP warsztatu (w „Dane użytkownika”) nie jest poprawnym NIP.");
    // A person needs first name, surname and birth date; a firm needs only the full name. Each
    // missing item adds its own line, so all problems show at once.
    if (s.person) {
        if (s.firstName.trimmed().isEmpty() || s.surname.trimmed().isEmpty())
            problems << QStringLiteral("Brak imienia lub nazwiska podatnika.");
        if (!s.birthDate.isValid())
            problems << QStringLiteral("Brak daty urodzenia podatnika.");
    } else if (s.fullName.trimmed().isEmpty()) {
        problems << QStringLiteral("Brak pełnej nazwy podatnika.");
    }
    // Only the shape "something@something" without spaces is checked.
    static const QRegularExpression emailPattern(QStringLiteral("^\\S+@\\S+$"));
    if (!emailPattern.match(s.email.trimmed()).hasMatch())
        problems << QStringLiteral("Brak adresu e-mail podatnika (JPK go wymaga).");
    // The code must be one of the schema's list; an empty code gets its own message instead of the
    // unknown-code one.
    const auto offices = jpkTaxOffices();
    const bool knownOffice = std::any_of(offices.begin(), offices.end(), [&](const auto &office) {
        return office.first == s.taxOfficeCode.trimmed();
    });
    if (s.taxOfficeCode.trimmed().isEmpty())
        problems << QStringLiteral("Nie wybrano urzędu skarbowego.");
    else if (!knownOffice)
        problems << QStringLiteral("Kod urzędu skarbowego „%1” nie należy do listy urzędów.")
                        .arg(s.taxOfficeCode.trimmed());
    // An empty field is allowed here: only a register with an "oo" sale then fails, in
    // jpkRowFields. A non-empty value must be one of kJpkReverseChargeFields, compared as it is,
    // untrimmed.
    if (!s.reverseChargeField.isEmpty() && !kJpkReverseChargeFields.contains(s.reverseChargeField))
        problems << QStringLiteral("Pole „%1” nie może przyjąć sprzedaży „oo”.")
                        .arg(s.reverseChargeField);
    return problems;
}

QList<std::pair<QString, QString>> jpkTaxOffices()
{
    // Read once from the shipped tax office schema: each enumeration's value is remembered, and
    // the next documentation element gives that code's name. A documentation element before any
    // enumeration is skipped because `code` is still empty.
    static const QList<std::pair<QString, QString>> offices = [] {
        QList<std::pair<QString, QString>> list;
        QXmlStreamReader xml(schemaResource(QStringLiteral("KodyUrzedowSkarbowych_v8-0E.xsd")));
        QString code;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("enumeration"))
                code = xml.attributes().value("value").toString();
            else if (xml.name() == QLatin1String("documentation") && !code.isEmpty())
                list.append({code, xml.readElementText().simplified()});
        }
        return list;
    }();
    return offices;
}

bool isKsefNumber(const QString &text)
{
    // Three parts joined by "-": a NIP-shaped ten digits, "M" and nine digits, or three capitals
    // and seven digits; then YYYYMMDD with year 2020–9999, month 01–12 and day 01–31 (not checked
    // against the month); then six hex digits, an optional "-", six more, "-" and two. Hex digits
    // must be upper case, which is why setInvoiceKsefMarks upper-cases the typed text first.
    static const QRegularExpression pattern(QStringLiteral(
        "^([1-9]((\\d[1-9])|([1-9]\\d))\\d{7}|M\\d{9}|[A-Z]{3}\\d{7})-"
        "(20[2-9][0-9]|2[1-9][0-9]{2}|[3-9][0-9]{3})(0[1-9]|1[0-2])(0[1-9]|[1-2][0-9]|3[0-1])-"
        "([0-9A-F]{6})-?([0-9A-F]{6})-([0-9A-F]{2})$"));
    return pattern.match(text).hasMatch();
}

void setInvoiceKsefMarks(const QSqlDatabase &db, int invoiceKey, bool failure,
                         const QString &typedNumber)
{
    // Trimmed and upper-cased before the check, so a number typed in lower case is accepted and
    // stored in upper case; the error message quotes the text as typed, only trimmed.
    const QString number = typedNumber.trimmed().toUpper();
    if (!number.isEmpty() && !isKsefNumber(number))
        throw Error(QStringLiteral("„%1” nie jest numerem KSeF (NIP-RRRRMMDD-, dwanaście znaków "
                                   "szesnastkowych i dwa znaki kontrolne).")
                        .arg(typedNumber.trimmed()));
    // An empty number is stored as SQL NULL rather than an empty string, and the failure flag as 1
    // or 0.
    runStatement(db,
                 QStringLiteral("UPDATE faktury SET fv_f_off = ?, fv_nr_ksef = ? WHERE fv_id = ?"),
                 {failure ? 1 : 0,
                  number.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(number),
                  invoiceKey});
}

InvoiceKsefMarks readInvoiceKsefMarks(const QSqlDatabase &db, int invoiceKey)
{
    QSqlQuery q = runStatement(
        db, QStringLiteral("SELECT fv_f_off, fv_nr_ksef FROM faktury WHERE fv_id = ?"),
        {invoiceKey});
    // An invoice that is not found gives the default marks: no failure, no number.
    if (!q.next())
        return {};
    // Failure only for a stored 1, so NULL or any other value reads as no failure.
    return {.failure = q.value(0).toInt() == 1, .typedNumber = q.value(1).toString()};
}

QList<std::pair<QString, Decimal>> jpkRowFields(const RegisterRow &row,
                                                const QString &reverseChargeField)
{
    const auto net = [&row](RegisterRate rate) {
        return row.net[size_t(rate)];
    };
    const auto vat = [&row](RegisterRate rate) {
        return row.vat[size_t(rate)];
    };
    // Keyed by the K_ field number, so the list comes out in ascending field order whatever order
    // the rates are added in; rates sharing a field are summed in it.
    QMap<int, Decimal> fields;
    QSet<int> present;
    const auto add = [&](int field, const Decimal &amount, bool given) {
        if (!given)
            return;
        fields[field] += amount;
        present.insert(field);
    };
    // A rate counts when its net or its VAT is non-zero; a counted rate writes its field even when
    // that amount is zero, and an uncounted one writes nothing.
    const auto given = [&](RegisterRate rate) {
        return net(rate).sign() != 0 || vat(rate).sign() != 0;
    };
    add(10, net(RegisterRate::Exempt), given(RegisterRate::Exempt));
    // np II is a supply outside the country too: K_11 holds both, K_12 the services.
    add(11, net(RegisterRate::OutsideCountry), given(RegisterRate::OutsideCountry));
    add(11, net(RegisterRate::EuService), given(RegisterRate::EuService));
    // EuService goes into both fields: net 100 of EU services and 40 under OutsideCountry give
    // K_11 = 140 and K_12 = 100.
    add(12, net(RegisterRate::EuService), given(RegisterRate::EuService));
    add(13, net(RegisterRate::Zero), given(RegisterRate::Zero));
    // A base and its tax go as a pair.
    const std::pair<RegisterRate, int> taxed[]
        = {{RegisterRate::Reduced2, 15}, {RegisterRate::Reduced, 17}, {RegisterRate::Basic, 19}};
    // Each taxed rate puts its net in the listed field and its VAT in the next: Basic with net 100
    // and VAT 23 gives K_19 = 100 and K_20 = 23.
    for (const auto &[rate, field] : taxed) {
        add(field, net(rate), given(rate));
        add(field + 1, vat(rate), given(rate));
    }
    if (given(RegisterRate::ReverseCharge)) {
        if (!kJpkReverseChargeFields.contains(reverseChargeField))
            throw Error(QStringLiteral("%1 nie można ująć w JPK_V7M: ma sprzedaż "
                                       "z odwrotnym obciążeniem („oo”), dla której schemat nie ma "
                                       "pola sprzedawcy. Wybierz je z księgowym w „Ustawienia → "
                                       "JPK”.")
                            .arg(documentName(row)));
        // The chosen field's name loses its "K_" prefix to give the number, so "K_13" adds the
        // "oo" net to K_13 beside any zero-rate net.
        add(reverseChargeField.mid(2).toInt(), net(RegisterRate::ReverseCharge), true);
    }
    QList<std::pair<QString, Decimal>> list;
    // Only fields some counted rate touched are listed, with their sums as they stand, negative
    // where a correction lowers a rate.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (present.contains(it.key()))
            list.append({QStringLiteral("K_%1").arg(it.key()), it.value()});
    }
    return list;
}

Decimal jpkRowTax(const RegisterRow &row)
{
    // Only the three taxed rates carry tax into PodatekNalezny; VAT recorded under any other rate
    // is left out.
    return row.vat[size_t(RegisterRate::Basic)] + row.vat[size_t(RegisterRate::Reduced)]
        + row.vat[size_t(RegisterRate::Reduced2)];
}

QByteArray jpkSalesDocument(const SalesRegister &reg, const JpkSettings &settings, int purpose,
                            const QDateTime &created)
{
    // Settings are checked before any XML is written, and all their problems go into one Error.
    const QStringList problems = jpkSettingsProblems(settings);
    if (!problems.isEmpty())
        throw Error(QStringLiteral("Uzupełnij dane JPK („Ustawienia → JPK”):\n")
                    + problems.join('\n'));

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    // The JPK namespace is the default and the types namespace is bound to "etd", which the
    // person's elements use through `typed`.
    xml.writeDefaultNamespace(kJpkNamespace);
    xml.writeNamespace(kJpkTypesNamespace, QStringLiteral("etd"));
    xml.writeStartElement(kJpkNamespace, QStringLiteral("JPK"));
    const auto text = [&xml](const QString &name, const QString &value) {
        xml.writeTextElement(kJpkNamespace, name, value);
    };
    const auto typed = [&xml](const QString &name, const QString &value) {
        xml.writeTextElement(kJpkTypesNamespace, name, value);
    };

    xml.writeStartElement(kJpkNamespace, QStringLiteral("Naglowek"));
    xml.writeStartElement(kJpkNamespace, QStringLiteral("KodFormularza"));
    xml.writeAttribute(QStringLiteral("kodSystemowy"), QStringLiteral("JPK_V7M (3)"));
    xml.writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E"));
    xml.writeCharacters(QStringLiteral("JPK_VAT"));
    xml.writeEndElement();
    text(QStringLiteral("WariantFormularza"), QStringLiteral("3"));
    // Creation time in UTC with a literal Z: a local 12:00:00 in a zone one hour ahead of UTC is
    // written as 11:00:00Z.
    text(QStringLiteral("DataWytworzeniaJPK"),
         created.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    text(QStringLiteral("NazwaSystemu"), QStringLiteral("garo"));
    // P_7 carries `purpose`: 1 for the month's first export, 2 after one, as jpkPurpose gives.
    xml.writeStartElement(kJpkNamespace, QStringLiteral("CelZlozenia"));
    xml.writeAttribute(QStringLiteral("poz"), QStringLiteral("P_7"));
    xml.writeCharacters(QString::number(purpose));
    xml.writeEndElement();
    text(QStringLiteral("KodUrzedu"), settings.taxOfficeCode.trimmed());
    text(QStringLiteral("Rok"), QString::number(reg.year));
    text(QStringLiteral("Miesiac"), QString::number(reg.month));
    xml.writeEndElement();

    xml.writeStartElement(kJpkNamespace, QStringLiteral("Podmiot1"));
    xml.writeAttribute(QStringLiteral("rola"), QStringLiteral("Podatnik"));
    // A person's identification elements use the types namespace, a firm's the JPK namespace;
    // Email follows inside the same element, which is closed before Podmiot1.
    if (settings.person) {
        xml.writeStartElement(kJpkNamespace, QStringLiteral("OsobaFizyczna"));
        typed(QStringLiteral("NIP"), settings.nip);
        typed(QStringLiteral("ImiePierwsze"), settings.firstName.simplified());
        typed(QStringLiteral("Nazwisko"), settings.surname.simplified());
        typed(QStringLiteral("DataUrodzenia"), settings.birthDate.toString(Qt::ISODate));
    } else {
        xml.writeStartElement(kJpkNamespace, QStringLiteral("OsobaNiefizyczna"));
        text(QStringLiteral("NIP"), settings.nip);
        text(QStringLiteral("PelnaNazwa"), settings.fullName.simplified());
    }
    text(QStringLiteral("Email"), settings.email.trimmed());
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(kJpkNamespace, QStringLiteral("Ewidencja"));
    // `tax` gathers jpkRowTax of every row for the control sum, and `lp` numbers the rows from 1
    // and ends as their count.
    Decimal tax;
    int lp = 0;
    for (const RegisterRow &row : reg.rows) {
        // A row whose KSeF mark is Missing stops the whole document at that row; no partial
        // document is returned.
        if (row.ksefMark == KsefMark::Missing)
            throw Error(QStringLiteral("%1 nie można ująć w JPK_V7M: nie ma numeru KSeF (%2), "
                                       "nie oznaczono jej jako wystawionej w czasie awarii KSeF "
                                       "(OFF) i nie wystawiono jej przed datą, od której warsztat "
                                       "wystawia faktury w KSeF. Wyślij ją do KSeF albo wpisz jej "
                                       "numer KSeF.")
                            .arg(documentName(row), row.ksefStatus));
        const QList<std::pair<QString, Decimal>> fields
            = jpkRowFields(row, settings.reverseChargeField);
        xml.writeStartElement(kJpkNamespace, QStringLiteral("SprzedazWiersz"));
        text(QStringLiteral("LpSprzedazy"), QString::number(++lp));
        // No country code when the row has none, as setBuyer leaves it for a buyer without any tax
        // number, whose NrKontrahenta is then "BRAK".
        if (!row.buyerCountry.isEmpty())
            text(QStringLiteral("KodKrajuNadaniaTIN"), row.buyerCountry);
        text(QStringLiteral("NrKontrahenta"), row.buyerId);
        text(QStringLiteral("NazwaKontrahenta"), row.buyerName);
        text(QStringLiteral("DowodSprzedazy"), row.number);
        text(QStringLiteral("DataWystawienia"), row.issueDate.toString(Qt::ISODate));
        // DataSprzedazy only when a sale date is known and differs from the issue date.
        if (row.saleDate.isValid() && row.saleDate != row.issueDate)
            text(QStringLiteral("DataSprzedazy"), row.saleDate.toString(Qt::ISODate));
        // One of NrKSeF, OFF or BFK per row, from the mark readSalesRegister set.
        switch (row.ksefMark) {
        case KsefMark::Number:
            text(QStringLiteral("NrKSeF"), row.ksefNumber);
            break;
        case KsefMark::Failure:
            text(QStringLiteral("OFF"), QStringLiteral("1"));
            break;
        case KsefMark::OutsideKsef:
        case KsefMark::Missing:
            text(QStringLiteral("BFK"), QStringLiteral("1"));
            break;
        }
        if (row.gtu07)
            text(QStringLiteral("GTU_07"), QStringLiteral("1"));
        // The K_ fields follow the row's markers, in the ascending order jpkRowFields gives.
        for (const auto &[name, amount] : fields)
            text(name, amountText(amount));
        xml.writeEndElement();
        tax += jpkRowTax(row);
    }
    // Control sums: the row count and the summed tax; the purchase side is written empty, with
    // zero rows and 0.00 tax.
    xml.writeStartElement(kJpkNamespace, QStringLiteral("SprzedazCtrl"));
    text(QStringLiteral("LiczbaWierszySprzedazy"), QString::number(lp));
    text(QStringLiteral("PodatekNalezny"), amountText(tax));
    xml.writeEndElement();
    xml.writeStartElement(kJpkNamespace, QStringLiteral("ZakupCtrl"));
    text(QStringLiteral("LiczbaWierszyZakupow"), QStringLiteral("0"));
    text(QStringLiteral("PodatekNaliczony"), QStringLiteral("0.00"));
    xml.writeEndElement();
    // Closes Ewidencja, then JPK.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QStringList jpkSchemaErrors(const QByteArray &xml)
{
    // May raise Error from jpkSchema when the shipped schema cannot be parsed; problems in `xml`
    // itself are returned, not raised.
    const xmlSchemaPtr schema = jpkSchema();
    QStringList errors;
    xmlDocPtr doc
        = xmlReadMemory(xml.constData(), int(xml.size()), "jpk.xml", nullptr, XML_PARSE_NONET);
    // A document that is not well-formed is reported as one message, without validation.
    if (!doc)
        return {QStringLiteral("plik nie jest poprawnym XML")};
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(context, collectSchemaError, &errors);
    // A non-zero result with no collected message still gives one general line, so a failed
    // validation always returns a non-empty list.
    if (xmlSchemaValidateDoc(context, doc) != 0 && errors.isEmpty())
        errors << QStringLiteral("plik nie jest zgodny ze schematem");
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    return errors;
}

int jpkPurpose(const QSqlDatabase &db, const QDate &month)
{
    // 1 when the month has no recorded export, otherwise 2; exportJpkSales reads this before
    // recording the current export, so it does not count itself.
    return jpkExports(db, month).isEmpty() ? 1 : 2;
}

QList<QDateTime> jpkExports(const QSqlDatabase &db, const QDate &month)
{
    // The month is matched by year and month only; its day is ignored.
    QSqlQuery q = runStatement(db,
                               QStringLiteral("SELECT jpk_data FROM jpk_eksporty"
                                              " WHERE jpk_rok = ? AND jpk_miesiac = ?"
                                              " ORDER BY jpk_data DESC"),
                               {month.year(), month.month()});
    QList<QDateTime> times;
    while (q.next())
        times << q.value(0).toDateTime();
    return times;
}

JpkExportResult exportJpkSales(const QSqlDatabase &db, const JpkSettings &settings,
                               const QDate &month, const QString &path, const QDateTime &created)
{
    // Whole seconds: the file's time and the one recorded are the same.
    QDateTime when = created.isValid() ? created : QDateTime::currentDateTime();
    // Milliseconds are dropped: 10:15:30.742 becomes 10:15:30.
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    const SalesRegister reg = readSalesRegister(db, month);
    const int purpose = jpkPurpose(db, month);
    const QByteArray document = jpkSalesDocument(reg, settings, purpose, when);
    // Validation runs before the record and the file, so a document the schema rejects leaves both
    // untouched; only the first five errors go into the message.
    const QStringList errors = jpkSchemaErrors(document);
    if (!errors.isEmpty())
        throw Error(QStringLiteral("Plik JPK_V7M nie jest zgodny ze schematem i nie został "
                                   "zapisany:\n")
                    + errors.mid(0, 5).join('\n'));

    Transaction transaction(db, Transaction::Begin);
    // MATCHING on year, month and time: an export repeated within the same whole second updates
    // that record's purpose instead of adding a second one.
    runStatement(db,
                 QStringLiteral("UPDATE OR INSERT INTO jpk_eksporty (jpk_rok, jpk_miesiac,"
                                " jpk_data, jpk_cel) VALUES (?, ?, ?, ?)"
                                " MATCHING (jpk_rok, jpk_miesiac, jpk_data)"),
                 {reg.year, reg.month, when, purpose});
    // QSaveFile writes beside the target and replaces it only on commit; the transaction holding
    // the export record is committed only after that succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()
        || !file.commit())
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, file.errorString()));
    transaction.commit();

    // The tax is summed the same way as PodatekNalezny, so it matches the file.
    JpkExportResult result {.purpose = purpose, .rows = int(reg.rows.size())};
    for (const RegisterRow &row : reg.rows)
        result.tax += jpkRowTax(row);
    return result;
}

} // namespace garo
