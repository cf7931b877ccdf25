/*
 * Checks the pieces outgoing mail is built from, each either against fixed expected bytes or by
 * decoding it back to its input: header encoded words, display-name addresses, attachment filename
 * parameters, the date line, quoted-printable text, address validation and a whole message from
 * buildMessage. Each data-driven slot reads the rows of its *_data table through QFETCH.
 * wholeMessage passes a fixed boundary and message id so the output can be compared byte for byte.
 * messageIds relies on buildMessage filling an empty messageId into the message it is given.
 */
#include "modules/mail/mime.h"

#include <QTimeZone>
#include <QtTest>

using namespace garo;

// The message garo builds: encoded words, address and parameter forms, the date, the text's
// quoted-printable and the whole message with an attachment.
class TestMime : public QObject
{
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void address_data();
    void address();
    void parameter_data();
    void parameter();
    void date();
    void quoted_data();
    void quoted();
    void mailAddress_data();
    void mailAddress();
    void wholeMessage();
    void messageIds();
};

// The words column is the number of encoded words expected; 0 means the text must come back
// unencoded, as its own Latin-1 bytes.
void TestMime::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    QTest::newRow("plain ASCII stays") << "Invoice 1/12/2026" << 0;
    QTest::newRow("Polish letters") << "Zażółć" << 1;
    // This subject is too long for one encoded word, so it must split into two, each cut between
    // whole characters so that no UTF-8 sequence is divided.
    QTest::newRow("long, split between characters")
        << "Przypomnienie: wymiana oleju w samochodzie WPI 4K721 – zapraszamy do warsztatu Łódź"
        << 2;
    // Text that only looks like an encoded word is encoded itself, so a reader cannot decode it as
    // if the sender had written an encoded word.
    QTest::newRow("looks encoded: encoded") << "=?UTF-8?B?abc?=" << 1;
    // A CR LF followed by a header name goes inside the encoded word instead of passing through,
    // which the final check of words confirms.
    QTest::newRow("a line break cannot stand in a header") << "a\r\nBcc: x@y.pl" << 1;
}

void TestMime::words()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    const QByteArray encoded = encodedWords(text);
    if (words == 0) {
        QCOMPARE(encoded, text.toLatin1());
        return;
    }
    // Splitting on LF and trimming each part leaves one bare encoded word per part, without the
    // folding characters between words.
    const QList<QByteArray> parts = encoded.split('\n');
    QCOMPARE(parts.size(), words);
    QString decoded;
    for (QByteArray part : parts) {
        part = part.trimmed();
        // 75 characters is the ceiling for one encoded word, its prefix and suffix included.
        QVERIFY2(part.size() <= 75, part.constData());
        QVERIFY(part.startsWith("=?UTF-8?B?") && part.endsWith("?="));
        // The payload sits between the 10-byte prefix =?UTF-8?B? and the 2-byte suffix ?=, hence
        // mid(10, size - 12).
        const QByteArray bytes = QByteArray::fromBase64(part.mid(10, part.size() - 12));
        // Every word holds whole characters.
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
        // A cut multibyte sequence would decode to U+FFFD, so this and the round trip above catch
        // a word boundary that falls inside a character.
        QVERIFY(!QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter));
        decoded += QString::fromUtf8(bytes);
    }
    QCOMPARE(decoded, text);
    // No raw CR LF followed by the injected header name survives in the output.
    QVERIFY(!encoded.contains("\r\nB"));
}

// A comma in the name must be quoted, or it would separate two addresses; a name with Polish
// letters becomes an encoded word in front of the bare address.
void TestMime::address_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no name") << "" << QByteArray("jan@example.pl");
    QTest::newRow("plain name") << "Jan Kowalski" << QByteArray("Jan Kowalski <jan@example.pl>");
    QTest::newRow("quoted") << "Kowalski, Jan" << QByteArray("\"Kowalski, Jan\" <jan@example.pl>");
    QTest::newRow("Polish") << "Jan Kowalski-Żółkiewski"
                            << QByteArray("=?UTF-8?B?SmFuIEtvd2Fsc2tpLcW7w7PFgmtpZXdza2k=?="
                                          " <jan@example.pl>");
}

void TestMime::address()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    QCOMPARE(formatAddress({.name = name, .address = "jan@example.pl"}), expected);
}

// Plain ASCII names keep the quoted form, while a name with Polish letters and a blank, or with a
// quote, uses filename* with UTF-8 percent-encoding: the blank becomes %20 and ź its two bytes
// %C5%BA.
void TestMime::parameter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << "FV_1_12_2026.pdf" << QByteArray("filename=\"FV_1_12_2026.pdf\"");
    QTest::newRow("Polish and a blank")
        << "Faktura źródłowa.pdf"
        << QByteArray("filename*=UTF-8''Faktura%20%C5%BAr%C3%B3d%C5%82owa.pdf");
    QTest::newRow("a quote") << "a\"b.pdf" << QByteArray("filename*=UTF-8''a%22b.pdf");
}

void TestMime::parameter()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(headerParameter("filename", value), expected);
}

// The offset is printed as signed hours and minutes: -16200 seconds is -4.5 hours, giving -0430.
// The day of the month has no leading zero.
void TestMime::date()
{
    const QDateTime winter(QDate(2026, 12, 17), QTime(15, 4, 5), Qt::OffsetFromUTC, 3600);
    QCOMPARE(mailDate(winter), QByteArray("Thu, 17 Dec 2026 15:04:05 +0100"));
    const QDateTime summer(QDate(2026, 7, 1), QTime(8, 0), Qt::OffsetFromUTC, 7200);
    QCOMPARE(mailDate(summer), QByteArray("Wed, 1 Jul 2026 08:00:00 +0200"));
    const QDateTime west(QDate(2026, 3, 9), QTime(23, 59), Qt::OffsetFromUTC, -16200);
    QCOMPARE(mailDate(west), QByteArray("Mon, 9 Mar 2026 23:59:00 -0430"));
}

void TestMime::quoted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Polish") << "Zażółć gęślą jaźń"
                            << QByteArray("Za=C5=BC=C3=B3=C5=82=C4=87 g=C4=99=C5=9Bl=C4=85"
                                          " ja=C5=BA=C5=84");
    // Line ends become CR LF whether the input used LF or CR LF.
    QTest::newRow("lines, CR LF") << "a\nb\r\nc" << QByteArray("a\r\nb\r\nc");
    // A blank just before a line break is escaped as =20 so that a transport stripping trailing
    // blanks cannot lose it.
    QTest::newRow("blank at a line's end") << "a \nb" << QByteArray("a=20\r\nb");
    // The equals sign is the escape character, so it is itself escaped as =3D.
    QTest::newRow("equals sign") << "1=1" << QByteArray("1=3D1");
    // Long lines get a soft break, a trailing = and CR LF, after 75 characters: 100 x's give 75,
    // the break, then the other 25.
    QTest::newRow("long line, soft breaks")
        << QString(100, 'x') << QByteArray(75, 'x') + "=\r\n" + QByteArray(25, 'x');
    // After 74 x's there is no room left for the six-character escape =C5=BC, so the soft break
    // comes before the escape rather than inside it.
    QTest::newRow("never splits an escape")
        << QString(74, 'x') + "ż" << QByteArray(74, 'x') + "=\r\n=C5=BC";
}

void TestMime::quoted()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(quotedPrintable(text), expected);
}

// Accepted addresses need a dot in the domain. Blanks, angle brackets, line breaks and the empty
// string are refused; the line-break row carries an extra SMTP command.
void TestMime::mailAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("usual") << "jan.kowalski@example.pl" << true;
    QTest::newRow("plus") << "biuro+faktury@garo-serwis.pl" << true;
    QTest::newRow("no domain dot") << "jan@localhost" << false;
    QTest::newRow("blank") << "jan kowalski@example.pl" << false;
    QTest::newRow("brackets") << "<jan@example.pl>" << false;
    QTest::newRow("line break") << "jan@example.pl\r\nRCPT TO:<x@y.pl>" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMime::mailAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isMailAddress(address), valid);
}

// The expected bytes fix the header order, the multipart preamble, the text part in
// quoted-printable and the attachment in base64, with its parameters folded onto continuation
// lines. The 69-byte attachment encodes to 92 characters, so it fills one 76-character line and a
// second of 16.
void TestMime::wholeMessage()
{
    MailMessage m {
        .from = {.name = "Warsztat Łódź", .address = "biuro@garo-serwis.pl"},
        .to = {{.name = "Jan Kowalski", .address = "jan@example.pl"}},
        .subject = "Faktura 1/12/2026",
        .body = "Dzień dobry,\nw załączeniu faktura.",
        .attachments = {{.fileName = "FV_1_12_2026.pdf",
                         .contentType = "application/pdf",
                         .data = QByteArray("%PDF-1.4\n") + QByteArray(60, 'A')}},
        .date = QDateTime(QDate(2026, 12, 17), QTime(15, 4, 5), Qt::OffsetFromUTC, 3600),
        .messageId = "<1.abc@garo-serwis.pl>",
    };
    const QByteArray expected
        = "Date: Thu, 17 Dec 2026 15:04:05 +0100\r\n"
          "From: =?UTF-8?B?V2Fyc3p0YXQgxYHDs2TFug==?= <biuro@garo-serwis.pl>\r\n"
          "To: Jan Kowalski <jan@example.pl>\r\n"
          "Subject: Faktura 1/12/2026\r\n"
          "Message-ID: <1.abc@garo-serwis.pl>\r\n"
          "MIME-Version: 1.0\r\n"
          "X-Mailer: garo\r\n"
          "Content-Type: multipart/mixed; boundary=\"GRANICA\"\r\n"
          "\r\n"
          "This is a multi-part message in MIME format.\r\n"
          "--GRANICA\r\n"
          "Content-Type: text/plain; charset=UTF-8\r\n"
          "Content-Transfer-Encoding: quoted-printable\r\n"
          "\r\n"
          "Dzie=C5=84 dobry,\r\n"
          "w za=C5=82=C4=85czeniu faktura.\r\n"
          "--GRANICA\r\n"
          "Content-Type: application/pdf;\r\n"
          " name=\"FV_1_12_2026.pdf\"\r\n"
          "Content-Transfer-Encoding: base64\r\n"
          "Content-Disposition: attachment;\r\n"
          " filename=\"FV_1_12_2026.pdf\"\r\n"
          "\r\n"
        + (QByteArray("%PDF-1.4\n") + QByteArray(60, 'A')).toBase64().left(76) + "\r\n"
        + (QByteArray("%PDF-1.4\n") + QByteArray(60, 'A')).toBase64().mid(76)
        + "\r\n"
          "--GRANICA--\r\n";
    QCOMPARE(buildMessage(m, "GRANICA"), expected);
}

// With no messageId given, buildMessage makes one in the sender's domain and stores it back in m.
// A copy with its id cleared gets a different id, so the id does not come from the content alone.
void TestMime::messageIds()
{
    MailMessage m {.from = {.address = "biuro@garo-serwis.pl"},
                   .to = {{.address = "jan@example.pl"}},
                   .subject = "x"};
    const QByteArray first = buildMessage(m);
    const QByteArray id = m.messageId;
    QVERIFY(id.startsWith('<') && id.endsWith("@garo-serwis.pl>"));
    QVERIFY(first.contains("Message-ID: " + id + "\r\n"));
    // The Date header may be the first line or any later one.
    QVERIFY(first.contains("\r\nDate: ") || first.startsWith("Date: "));
    MailMessage other = m;
    other.messageId.clear();
    buildMessage(other);
    QVERIFY(other.messageId != id);
    // Without attachments the text is the message's only part.
    QVERIFY(first.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    QVERIFY(!first.contains("multipart"));
}

QTEST_GUILESS_MAIN(TestMime)
#include "tst_mime.moc"
