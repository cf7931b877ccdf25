/*
 * Reads bank statement files into their incoming payments and proposes which open invoices each
 * payment settles. readStatement picks readMt940 or readCsv by the profile, and both first turn
 * the bytes into text with decodeText and the profile's "kodowanie". MT940 text is cut into tagged
 * fields that are walked in file order, carrying the current account, statement number and entry
 * position; :86: texts are split into numbered subfields for the title, payer name and payer
 * account. CSV text is split into rows by csvRows and mapped through the profile's "kolumny".
 * proposeMatch then tries invoice numbers in the title, then account with amount, then amount,
 * then account, and split spreads the amount; all money is integer grosze.
 */
#include "statements.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace garo {

namespace {

// Keeps only the characters QChar::isDigit accepts, so "12 3456-78" gives "12345678"; stored and
// read accounts compare this way.
QString digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

const QRegularExpression &lineBreak()
{
    // Built once as a function-local static; "\r\n" comes first so a Windows break counts as one
    // break and not as two with an empty line between.
    static const QRegularExpression re(QStringLiteral("\r\n|\n|\r"));
    return re;
}

// "1234,5" or "1234.50" (`comma`: the decimal sign is a comma, dots group thousands) in grosze;
// nullopt when it is no amount.
std::optional<qint64> parseAmount(QString text, bool comma)
{
    // Ordinary and non-breaking spaces are dropped, since either may group thousands.
    text.remove(QLatin1Char(' ')).remove(QChar(0xA0));
    // With a comma: "1.234,56" loses its dots and becomes "1234.56"; without one, "1,234.56" loses
    // its commas and becomes "1234.56".
    if (comma)
        text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    else
        text.remove(QLatin1Char(','));
    // An optional sign, whole digits, and at most two fraction digits: "1234.567" and "abc" give
    // nullopt, and "12." passes with an empty fraction.
    static const QRegularExpression form(QStringLiteral("^([+-]?)(\\d+)(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The fraction is padded on the right: "1234.5" gives 1234*100 + 50 = 123450, and "12." gives
    // 1200.
    const qint64 grosze = m.captured(2).toLongLong() * 100
        + m.captured(3).leftJustified(2, QLatin1Char('0')).toLongLong();
    // The sign is applied last, so "-0.50" gives -50.
    return m.captured(1) == QLatin1String("-") ? -grosze : grosze;
}

// "20-25,27" as 20, 21, ... 25, 27.
QList<int> subfieldCodes(const QString &text)
{
    QList<int> codes;
    // Each comma part is one code or a range "first-last"; a reversed range such as "25-20" adds
    // nothing because the loop never runs.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        const int first = ends.value(0).toInt();
        const int last = ends.size() > 1 ? ends.value(1).toInt() : first;
        for (int code = first; code <= last; ++code)
            codes << code;
    }
    return codes;
}

// The numbered subfields of an MT940 :86: text, each introduced by `separator` and two digits.
QMap<int, QString> subfields(const QString &details, const QString &separator)
{
    QMap<int, QString> fields;
    // Without a separator nothing is split, and describe then keeps the whole text as the title.
    if (separator.isEmpty())
        return fields;
    // The separator is escaped so "+" or "<" match literally; group 1 is the two-digit subfield
    // number.
    const QRegularExpression start(QRegularExpression::escape(separator)
                                   + QStringLiteral("(\\d{2})"));
    QRegularExpressionMatchIterator it = start.globalMatch(details);
    QList<QRegularExpressionMatch> starts;
    while (it.hasNext())
        starts << it.next();
    // A subfield runs from the end of its marker to the start of the next marker or the end of the
    // text, and text before the first marker is dropped. "<20ZAPLATA<21FV 1/2<32JAN" gives 20
    // "ZAPLATA", 21 "FV 1/2" and 32 "JAN"; a repeated number is appended to what it already holds.
    for (int i = 0; i < starts.size(); ++i) {
        const qsizetype from = starts[i].capturedEnd();
        const qsizetype to = i + 1 < starts.size() ? starts[i + 1].capturedStart() : details.size();
        fields[starts[i].captured(1).toInt()] += details.mid(from, to - from);
    }
    return fields;
}

QString joinedSubfields(const QMap<int, QString> &fields, const QString &codes, const QString &glue)
{
    // A title goes on from one subfield to the next as the bank cut it; names are parts.
    QStringList parts;
    // Codes missing from the text or holding only blanks are skipped. With empty glue the pieces
    // are joined untrimmed, so a word cut between two subfields joins up again; with a blank each
    // piece is trimmed first.
    for (int code : subfieldCodes(codes)) {
        if (fields.contains(code) && !fields[code].trimmed().isEmpty())
            parts << (glue.isEmpty() ? fields[code] : fields[code].trimmed());
    }
    return parts.join(glue).trimmed();
}

// Without subfields only the title is set, with its whitespace simplified, and payerName and
// payerAccount keep whatever they held.
void describe(StatementLine &line, const QString &details, const StatementProfile &profile)
{
    line.details = details;
    const QMap<int, QString> fields
        = subfields(details, profile.value(QStringLiteral("separator")));
    if (fields.isEmpty()) {
        line.title = details.simplified();
        return;
    }
    line.title = joinedSubfields(fields, profile.value(QStringLiteral("tytul")), QString());
    line.payerName
        = joinedSubfields(fields, profile.value(QStringLiteral("nadawca")), QStringLiteral(" "));
    line.payerAccount
        = digitsOnly(joinedSubfields(fields, profile.value(QStringLiteral("rachunek")), QString()));
}

// One :NN: field of an MT940 file, its continuation lines joined to it.
struct Mt940Field
{
    QString tag;
    QString text;
    int line = 0;
};

// A line starting with ":NN:" or ":NNX:" opens a field and records its 1-based line. Other lines
// are appended to the previous field with no break between them, so a subfield marker or word
// wrapped onto the next line still reads whole.
QList<Mt940Field> mt940Fields(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("^:(\\d{2}[A-Z]?):(.*)$"));
    QList<Mt940Field> fields;
    const QStringList lines = text.split(lineBreak());
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QRegularExpressionMatch m = tag.match(line);
        if (m.hasMatch()) {
            fields << Mt940Field {.tag = m.captured(1), .text = m.captured(2), .line = i + 1};
        } else if (line.trimmed() == QLatin1String("-") || line.trimmed().isEmpty()
                   || line.startsWith(QLatin1Char('{'))) {
            continue; // the end of a message, or the envelope of the bank's transfer
        } else if (!fields.isEmpty()) {
            fields.last().text += line;
        } else {
            // Text before any tagged field means the file is not MT940, and the error names that
            // line.
            throw StatementError(i + 1,
                                 QStringLiteral("plik nie jest wyciągiem MT940 (wiersz"
                                                " nie zaczyna się od pola „:NN:”)."));
        }
    }
    return fields;
}

// The number tokens of an invoice number: "1/12/2026" → 1, 12, 2026.
QStringList numberTokens(const QString &number)
{
    // Upper-cased and split on every run of characters other than A-Z and 0-9: "fv/12/2026" gives
    // FV, 12, 2026.
    static const QRegularExpression separators(QStringLiteral("[^A-Z0-9]+"));
    return number.toUpper().split(separators, Qt::SkipEmptyParts);
}

// The tokens written with any separators between them, standing alone in the title.
bool writesNumber(const QString &title, const QStringList &tokens, bool withoutYear)
{
    // The pattern needs at least one separator between tokens, and the lookbehind forbids a letter
    // or digit just before the first. For tokens 1, 12, 2026, "FAKTURA 1-12-2026" matches, while
    // "11/12/2026" and "1/12/20260" do not.
    if (tokens.isEmpty())
        return false;
    QStringList escaped;
    for (const QString &t : tokens)
        escaped << QRegularExpression::escape(t);
    // A number without its year: not followed by "/2026" or "-2026", which makes it another.
    const QString tail = withoutYear ? QStringLiteral("(?!\\s*[/\\-.\\\\]\\s*\\d)")
                                     : QStringLiteral("(?![A-Z0-9])");
    // With withoutYear and tokens 1, 12, the title "za 1/12" matches but "1/12/2026" does not,
    // because the tail rejects a separator followed by a digit.
    const QRegularExpression re(QStringLiteral("(?<![A-Z0-9])")
                                + escaped.join(QStringLiteral("[^A-Z0-9]+")) + tail);
    return re.match(title.toUpper()).hasMatch();
}

QString moneyWords(qint64 grosze)
{
    // Integer division and a zero-padded remainder: 12345 gives "123,45 zł".
    return QStringLiteral("%1,%2 zł").arg(grosze / 100).arg(grosze % 100, 2, 10, QLatin1Char('0'));
}

// The amount paid over `invoices` in the order of their dates, each up to what is left.
MatchProposal split(qint64 amount, QList<OpenInvoice> invoices)
{
    // Sorted by date, and by key on equal dates, so the oldest invoice is paid first and ties keep
    // a fixed order.
    std::sort(invoices.begin(), invoices.end(), [](const OpenInvoice &a, const OpenInvoice &b) {
        return a.date != b.date ? a.date < b.date : a.key < b.key;
    });
    MatchProposal proposal;
    qint64 rest = amount;
    // Amount 500 over invoices with 300 (older) and 400 left gives parts 300 and 200; amount 800
    // gives 300 and 400 and leaves 100 unsettled. Invoices with nothing left get no part.
    for (int i = 0; i < invoices.size() && rest > 0; ++i) {
        const bool last = i + 1 == invoices.size();
        // One invoice alone takes the whole amount: what it pays too much is for the user to
        // see and decide, not to be left aside silently.
        const qint64 part = last && invoices.size() == 1 ? rest : std::min(rest, invoices[i].left);
        if (part <= 0)
            continue;
        proposal.parts << MatchPart {.invoiceKey = invoices[i].key, .amount = part};
        rest -= part;
    }
    // What no part took; a single invoice takes the whole amount, so this stays 0 then.
    proposal.unsettled = rest;
    return proposal;
}

QList<int> keysOf(const QList<OpenInvoice> &invoices)
{
    QList<int> keys;
    for (const OpenInvoice &i : invoices)
        keys << i.key;
    return keys;
}

} // namespace

// The name is lowered and loses '-', ' ' and '_', so "UTF-8", "utf_8" and "Windows 1250" are all
// recognised.
QString decodeText(const QByteArray &bytes, const QString &encoding)
{
    QString name = encoding.toLower();
    name.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    if (name == QLatin1String("utf8"))
        return QString::fromUtf8(bytes);
    // The names the profiles use, as Qt's converters (ICU) know them.
    const char *known = name == QLatin1String("cp852") || name == QLatin1String("ibm852") ? "IBM852"
        : name == QLatin1String("windows1250") || name == QLatin1String("cp1250") ? "windows-1250"
        : name == QLatin1String("iso88592") || name == QLatin1String("latin2")    ? "ISO-8859-2"
                                                                                  : nullptr;
    if (known) {
        QStringDecoder decoder(known);
        if (decoder.isValid())
            return decoder(bytes);
    }
    // Reached for any other name and when Qt has no converter for a known one.
    throw Error(QStringLiteral("Nieznane kodowanie znaków: „%1”.").arg(encoding));
}

// The six values are joined by newlines, UTF-8 encoded, hashed and written in Base64. Title, payer
// name and payer account are left out, but details covers what the bank wrote; in CSV the
// statement number is empty and position is the row after the header.
QString StatementLine::fingerprint() const
{
    const QStringList parts {account,
                             statementNumber,
                             QString::number(position),
                             date.toString(Qt::ISODate),
                             QString::number(amount),
                             details};
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256)
            .toBase64());
}

QString StatementProfile::text() const
{
    QStringList lines;
    // QMap yields keys in sorted order, so the text lists them alphabetically whatever order parse
    // read them in.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lines << it.key() + QLatin1Char('=') + it.value();
    return lines.join(QLatin1Char('\n'));
}

StatementProfile StatementProfile::parse(const QString &name, const QString &text)
{
    StatementProfile profile {.name = name, .values = {}};
    // Lines without '=' or starting with it are ignored. The key is trimmed, the value kept as
    // written and split only at the first '=', so "kolumny=data=1,kwota=4" keeps its whole value;
    // a repeated key keeps its last value.
    for (const QString &line : text.split(lineBreak(), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            profile.values[line.left(eq).trimmed()] = line.mid(eq + 1);
    }
    return profile;
}

QList<StatementLine> readMt940(const QByteArray &bytes, const StatementProfile &profile)
{
    const QList<Mt940Field> fields
        = mt940Fields(decodeText(bytes, profile.value(QStringLiteral("kodowanie"))));
    // True when any field carries the tag; :20: and :25: are both required.
    const auto has = [&fields](const char *tag) {
        return std::any_of(fields.begin(), fields.end(),
                           [tag](const Mt940Field &f) { return f.tag == QLatin1String(tag); });
    };
    if (fields.isEmpty() || !has("25") || !has("20"))
        throw StatementError(fields.isEmpty() ? 1 : fields.first().line,
                             QStringLiteral("plik nie jest wyciągiem MT940 (brak pól :20: i"
                                            " :25:)."));
    // Groups: value date YYMMDD, optional entry date MMDD, the credit or debit mark, an optional
    // letter, the amount with a decimal comma, the transaction type, and the rest.
    static const QRegularExpression entry(
        QStringLiteral("^(\\d{6})(\\d{4})?(RC|RD|C|D)([A-Z])?(\\d{1,15}(?:,\\d{0,2})?)"
                       "([NFS][A-Z0-9]{3})(.*)$"));
    QList<StatementLine> lines;
    QString account;
    QString number;
    // Reset at every :20: and raised for every :61:, kept or not, so position is the entry's place
    // in its statement.
    int position = 0;
    bool open = false; // a statement begun and not yet closed by its closing balance
    // Whether the latest :61: was kept; the next :86: attaches to it only then, and is cleared
    // after one :86:.
    bool lastIncoming = false;
    int lastLine = 1;
    for (const Mt940Field &f : fields) {
        lastLine = f.line;
        if (f.tag == QLatin1String("20")) {
            position = 0;
            open = true;
        } else if (f.tag == QLatin1String("25")) {
            account = digitsOnly(f.text);
        } else if (f.tag == QLatin1String("28C") || f.tag == QLatin1String("28")) {
            number = f.text.trimmed();
        } else if (f.tag == QLatin1String("61")) {
            const QRegularExpressionMatch m = entry.match(f.text.trimmed());
            if (!m.hasMatch())
                throw StatementError(f.line,
                                     QStringLiteral("nieprawidłowa pozycja wyciągu"
                                                    " (:61:): „%1”.")
                                         .arg(f.text.trimmed()));
            // Years get the prefix "20": "260131" is 31 January 2026, while "261332" is invalid
            // and raises.
            const QDate date = QDate::fromString(QStringLiteral("20") + m.captured(1),
                                                 QStringLiteral("yyyyMMdd"));
            if (!date.isValid())
                throw StatementError(
                    f.line, QStringLiteral("nieprawidłowa data pozycji: „%1”.").arg(m.captured(1)));
            ++position;
            const QString mark = m.captured(3);
            // Only C and RD entries become lines; D and RC entries still count in position.
            lastIncoming = mark == QLatin1String("C") || mark == QLatin1String("RD");
            if (lastIncoming) {
                lines << StatementLine {.account = account,
                                        .statementNumber = number,
                                        .position = position,
                                        .date = date,
                                        .amount = *parseAmount(m.captured(5), true),
                                        .fileLine = f.line};
            }
        } else if (f.tag == QLatin1String("86")) {
            if (lastIncoming && !lines.isEmpty())
                describe(lines.last(), f.text, profile);
            lastIncoming = false;
        } else if (f.tag == QLatin1String("62F") || f.tag == QLatin1String("62M")) {
            // Either closing balance, final or intermediate, ends the statement opened by :20:.
            open = false;
        }
    }
    // A :20: with no closing balance after it means the file was cut off; the error names the last
    // field's line.
    if (open)
        throw StatementError(lastLine,
                             QStringLiteral("wyciąg jest niekompletny: brak salda"
                                            " końcowego (:62F:)."));
    return lines;
}

QList<QStringList> csvRows(const QByteArray &bytes, const StatementProfile &profile, int limit)
{
    QString separator = profile.value(QStringLiteral("separator"));
    // "tab" stands for a tab; otherwise only the first character of the value is used, and an
    // absent value means ';'.
    if (separator == QLatin1String("tab"))
        separator = QStringLiteral("\t");
    const QChar sep = separator.isEmpty() ? QLatin1Char(';') : separator.at(0);
    QList<QStringList> rows;
    const QStringList lines
        = decodeText(bytes, profile.value(QStringLiteral("kodowanie"))).split(lineBreak());
    for (const QString &line : lines) {
        // Rows are counted whether empty or not, so row i is always line i of the text.
        if (rows.size() >= limit)
            break;
        QStringList fields;
        QString field;
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (quoted) {
                // Inside quotes a doubled quote is one literal quote, and separators are kept as
                // text. Quotes toggle anywhere in a field: a"b;c" gives one field ab;c. Quoting
                // never spans lines, because lines are split first.
                if (c == QLatin1Char('"') && i + 1 < line.size()
                    && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else if (c == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == QLatin1Char('"')) {
                quoted = true;
            } else if (c == sep) {
                fields << field;
                field.clear();
            } else {
                field += c;
            }
        }
        // Every line, even an empty one, yields at least one field, which keeps rows aligned with
        // lines.
        fields << field;
        rows << fields;
    }
    return rows;
}

QList<StatementLine> readCsv(const QByteArray &bytes, const StatementProfile &profile)
{
    const QList<QStringList> rows = csvRows(bytes, profile, std::numeric_limits<int>::max());
    QMap<QString, int> columns;
    // "data=1,kwota=4" maps names to 1-based columns; a pair without '=' maps its name to 0.
    for (const QString &pair :
         profile.value(QStringLiteral("kolumny")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        columns[kv.value(0).trimmed()] = kv.value(1).toInt();
    }
    if (columns.value(QStringLiteral("data")) < 1 || columns.value(QStringLiteral("kwota")) < 1)
        throw Error(
            QStringLiteral("Profil „%1” nie wskazuje kolumn daty i kwoty.").arg(profile.name));
    // Every non-blank row must reach the highest mapped column.
    const int needed = *std::max_element(columns.cbegin(), columns.cend());
    // Header rows to skip; a missing or non-numeric value gives 0.
    const int skipped = profile.value(QStringLiteral("naglowek")).toInt();
    const QString dateFormat = profile.value(QStringLiteral("data")).isEmpty()
        ? QStringLiteral("yyyy-MM-dd")
        : profile.value(QStringLiteral("data"));
    // Any value other than "0", or none at all, means a decimal comma.
    const bool comma = profile.value(QStringLiteral("przecinek")) != QLatin1String("0");
    const QString account = digitsOnly(profile.value(QStringLiteral("rachunek_wlasny")));
    // Split the same way as csvRows, so texts[i] is the raw line of row i and becomes details.
    const QStringList texts
        = decodeText(bytes, profile.value(QStringLiteral("kodowanie"))).split(lineBreak());
    const auto column = [&columns](const QStringList &row, const char *name) {
        const int at = columns.value(QString::fromLatin1(name));
        // Columns are 1-based; an unmapped column reads as an empty string.
        return at < 1 ? QString() : row.value(at - 1).trimmed();
    };
    QList<StatementLine> lines;
    for (int i = skipped; i < rows.size(); ++i) {
        const QStringList &row = rows[i];
        if (row.join(QString()).trimmed().isEmpty())
            continue;
        const int fileLine = i + 1;
        if (row.size() < needed)
            throw StatementError(fileLine,
                                 QStringLiteral("za mało kolumn (jest %1, potrzeba %2).")
                                     .arg(row.size())
                                     .arg(needed));
        const QDate date = QDate::fromString(column(row, "data"), dateFormat);
        if (!date.isValid())
            throw StatementError(fileLine,
                                 QStringLiteral("nieprawidłowa data „%1” (oczekiwany"
                                                " format %2).")
                                     .arg(column(row, "data"), dateFormat));
        const std::optional<qint64> amount = parseAmount(column(row, "kwota"), comma);
        if (!amount)
            throw StatementError(
                fileLine, QStringLiteral("nieprawidłowa kwota „%1”.").arg(column(row, "kwota")));
        // Zero and negative amounts are outgoing and are skipped without error.
        if (*amount <= 0)
            continue;
        lines << StatementLine {.account = account,
                                .statementNumber = {},
                                .position = i + 1 - skipped,
                                .date = date,
                                .amount = *amount,
                                .details = texts.value(i),
                                .title = column(row, "tytul"),
                                .payerName = column(row, "nadawca"),
                                .payerAccount = digitsOnly(column(row, "rachunek")),
                                .fileLine = fileLine};
    }
    return lines;
}

QList<StatementLine> readStatement(const QByteArray &bytes, const StatementProfile &profile)
{
    // Any "rodzaj" other than exactly "mt940" is read as CSV.
    return profile.isMt940() ? readMt940(bytes, profile) : readCsv(bytes, profile);
}

MatchProposal proposeMatch(const StatementLine &line, const QList<OpenInvoice> &open)
{
    QList<OpenInvoice> full;
    QList<OpenInvoice> withoutYear;
    // An invoice goes in full when its whole number stands in the title, else in withoutYear when
    // it has at least three tokens and all but the last stand there: title "za 1/12" and invoice
    // "1/12/2026". With fewer tokens a number such as "FV 7" would shrink to "FV" alone.
    for (const OpenInvoice &invoice : open) {
        const QStringList tokens = numberTokens(invoice.number);
        if (writesNumber(line.title, tokens, false))
            full << invoice;
        else if (tokens.size() >= 3
                 && writesNumber(line.title, tokens.mid(0, tokens.size() - 1), true))
            withoutYear << invoice;
    }
    const bool accountKnown = !line.payerAccount.isEmpty();
    // False when either account is empty, so an unknown account never counts as agreeing.
    const auto sameAccount = [&line, accountKnown](const OpenInvoice &i) {
        return accountKnown && !i.customerAccount.isEmpty()
            && i.customerAccount == line.payerAccount;
    };
    const auto named = [](const QList<OpenInvoice> &invoices) {
        QStringList numbers;
        for (const OpenInvoice &i : invoices)
            numbers << i.number;
        return numbers.join(QStringLiteral(", "));
    };
    // Exact equality with what is left, in grosze.
    const auto withAmount = [&line](const QList<OpenInvoice> &invoices) {
        QList<OpenInvoice> out;
        for (const OpenInvoice &i : invoices) {
            if (i.left == line.amount)
                out << i;
        }
        return out;
    };
    // Each proposal says why: the numbers, and the amount and account when they agree too
    // (unless the reason itself is the amount or the account).
    const auto propose = [&](const QList<OpenInvoice> &invoices, QString reason,
                             bool byAmount = false, bool byAccount = false) {
        MatchProposal p = split(line.amount, invoices);
        if (!byAmount && invoices.size() == 1 && invoices.first().left == line.amount)
            reason += QStringLiteral("; kwota równa pozostałej do zapłaty");
        if (!byAccount && std::all_of(invoices.begin(), invoices.end(), sameAccount))
            reason += QStringLiteral("; rachunek nadawcy zgodny z rachunkiem klienta");
        if (p.unsettled > 0)
            reason += QStringLiteral("; nierozliczone %1").arg(moneyWords(p.unsettled));
        p.reason = reason;
        return p;
    };
    // No parts are proposed; the keys go to candidates and unsettled keeps its default 0.
    const auto ambiguous = [&named](const QList<OpenInvoice> &invoices, const QString &why) {
        MatchProposal p;
        p.candidates = keysOf(invoices);
        p.reason = why + QStringLiteral(": ") + named(invoices);
        return p;
    };

    // Full numbers win, even several, the amount then being split over them by date.
    if (full.size() == 1)
        return propose(full, QStringLiteral("numer faktury %1 w tytule").arg(full[0].number));
    if (full.size() > 1)
        return propose(full, QStringLiteral("numery faktur w tytule: %1").arg(named(full)));
    if (withoutYear.size() == 1)
        return propose(
            withoutYear,
            QStringLiteral("numer faktury %1 (bez roku) w tytule").arg(withoutYear[0].number));
    // Among several numbers without a year, the single one whose remainder equals the amount is
    // taken; otherwise all are listed.
    if (withoutYear.size() > 1) {
        const QList<OpenInvoice> fitting = withAmount(withoutYear);
        if (fitting.size() == 1)
            return propose(
                fitting,
                QStringLiteral("numer faktury %1 (bez roku) w tytule").arg(fitting[0].number));
        return ambiguous(withoutYear, QStringLiteral("numer w tytule pasuje do kilku faktur"));
    }
    // Reached only when no invoice number stands in the title.
    QList<OpenInvoice> byAccount;
    for (const OpenInvoice &i : open) {
        if (sameAccount(i))
            byAccount << i;
    }
    const QList<OpenInvoice> accountAndAmount = withAmount(byAccount);
    if (accountAndAmount.size() == 1)
        return propose(accountAndAmount, QStringLiteral("kwota i rachunek nadawcy"), true, true);
    if (accountAndAmount.size() > 1)
        return ambiguous(accountAndAmount, QStringLiteral("kilka faktur klienta na tę kwotę"));
    // Amount alone is tried across all open invoices of every customer.
    const QList<OpenInvoice> byAmount = withAmount(open);
    if (byAmount.size() == 1)
        return propose(byAmount,
                       QStringLiteral("kwota równa pozostałej do zapłaty za fakturę %1")
                           .arg(byAmount[0].number),
                       true);
    if (byAmount.size() > 1)
        return ambiguous(byAmount, QStringLiteral("kilka faktur na tę kwotę"));
    // A single invoice of the payer's account takes the whole amount, whatever is left on it.
    if (byAccount.size() == 1)
        return propose(byAccount, QStringLiteral("rachunek nadawcy klienta"), false, true);
    if (byAccount.size() > 1)
        return ambiguous(byAccount, QStringLiteral("kilka nierozliczonych faktur klienta"));
    // With nothing proposed, the whole amount stays unsettled.
    return MatchProposal {.parts = {},
                          .reason = QStringLiteral("nie znaleziono pasującej faktury"),
                          .candidates = {},
                          .unsettled = line.amount};
}

} // namespace garo
