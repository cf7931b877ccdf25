/*
 * Drives the reminder list, the consent dialog and the invoice window over the fixture's demo
 * database and a local mail server, checking the rows shown, what each action writes to the tables
 * and what reaches the server. The server is started once in initTestCase and serves the whole
 * run. init and cleanup give each test function a fresh fixture, so the contact row the contact
 * test writes is gone again when emailNeedsConsent counts contacts. A test that mails first calls
 * useMailServer to point the settings and password at the server. It then reads the server's
 * received count before acting and compares it after, since that count carries over between tests.
 */
#include "mailserver.h"
#include "modules/mail/smtp.h"
#include "reports/paint.h"
#include "reports/reminderprint.h"
#include "windows/customers/consentdialog.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/mail/mailwindows.h"
#include "windows/reminders/reminderwindows.h"
#include "windowtest.h"

#include "modules/workorders/dmfzw.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace garo;
using test::click;
using test::onNextModal;

// The due list on the demo data (whose dates count from the day it is made): its filters, a
// contact, a booking, the CSV, e-mail refused without consent and sent with it; the consent
// dialog; the invoice e-mailed as PDF.
class TestReminderWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void filters();
    void contact();
    void booking();
    void csv();
    void printout();
    void emailNeedsConsent();
    void emailSent();
    void consentDialog();
    void invoiceByEmail();

private:
    // Each test opens its own list on the fixture's database and configuration; the fixture shows
    // it and hands back the same window typed, so tests can reach its dataset and actions.
    TPrzypomnienia *showList() { return m_f.show(new TPrzypomnienia(m_f.db->db(), m_f.config())); }
    // Puts the list on the row of `plate` and `kind`; false when it does not show one.
    static bool locate(TPrzypomnienia *w, const QString &plate, int kind);
    // Every row of the dataset as plate/kind, read by row index in dataset order; for example the
    // inspection row of WX 4271C gives "WX 4271C/1".
    static QStringList rows(TPrzypomnienia *w);
    // Writes the SMTP settings into the database and the password to the file at mailPasswordPath;
    // the fixture is rebuilt per test, so each mailing test calls this again.
    void useMailServer();

    // Restarted around every test; gives the database, configuration, status messages and the
    // shown window.
    test::WindowFixture m_f;
    // Kept for the whole run, so its received count is only compared against a count taken earlier
    // in the same test.
    test::MailServer m_server;
};

void TestReminderWindows::initTestCase()
{
    // If the server cannot start, initTestCase fails and QtTest runs none of the tests.
    QVERIFY(m_server.start());
}

void TestReminderWindows::init()
{
    m_f.start();
}

void TestReminderWindows::cleanup()
{
    m_f.stop();
}

// The printout in build/test-output, for a look.
static void writePdfForLook(const report::Document &doc)
{
    const QString folder = qEnvironmentVariable("GARO_BIN_DIR") + "/../test-output";
    QDir().mkpath(folder);
    report::writePdf(doc, folder + "/przypomnienia.pdf");
}

bool TestReminderWindows::locate(TPrzypomnienia *w, const QString &plate, int kind)
{
    Dataset &q = *w->dataset();
    // first() places the cursor on the first row; the loop stops on the match and leaves the
    // current row there, which is the row the window's actions then work on.
    for (bool more = q.first(); more; more = q.next()) {
        if (q.text("P_NR_REJ") == plate && q.value("PR_ID").toInt() == kind)
            return true;
    }
    return false;
}

QStringList TestReminderWindows::rows(TPrzypomnienia *w)
{
    const Dataset &q = *w->dataset();
    QStringList shown;
    for (int row = 0; row < q.rowCount(); ++row)
        shown << q.value(row, q.fieldIndex("P_NR_REJ")).toString() + "/"
                + q.value(row, q.fieldIndex("PR_ID")).toString();
    return shown;
}

void TestReminderWindows::useMailServer()
{
    // Loopback host, the server's own port and its CA file; the sender name and address set here
    // are what the From header check in emailSent expects.
    writeSmtpSettings(m_f.db->db(),
                      {.host = "127.0.0.1",
                       .port = m_server.port(),
                       .user = test::MailServer::kUser,
                       .senderAddress = "biuro@garo-serwis.pl",
                       .senderName = "Auto-Serwis",
                       .caFile = m_server.caFile()});
    writeMailPassword(mailPasswordPath(m_f.config()), test::MailServer::kPassword);
}

void TestReminderWindows::layout_data()
{
    // One row for the list window; layout() shows a fresh list and hands the expected caption,
    // menu, toolbar and column headers to test::checkLayout.
    QTest::addColumn<test::WindowLayout>("layout");
    QTest::newRow("TPrzypomnienia") << test::WindowLayout {
        .caption = "Przypomnienia",
        .menuTitle = "&Przypomnienia",
        .menu = {"!&Pierwszy", "!P&oprzedni", "&Następny", "Os&tatni", "-", "&Szukaj", "Odświe&rz",
                 "-", "&Kontakt...", "Wyślij &e-mail", "Za&planuj", "Po&jazd", "-",
                 "Wykonano &gdzie indziej...", "Termin &badania lub OC...", "&Wstrzymaj", "-",
                 "&Drukuj", "Eksport &CSV..."},
        .toolbar = {"!&Pierwszy",
                    "!P&oprzedni",
                    "&Następny",
                    "Os&tatni",
                    "-",
                    "Odświe&rz",
                    "-",
                    "&Szukaj",
                    "-",
                    "&Kontakt...",
                    "Wyślij &e-mail",
                    "Za&planuj",
                    "Po&jazd",
                    "-",
                    "&Drukuj",
                    "Eksport &CSV...",
                    "-",
                    "",
                    "",
                    "",
                    "",
                    ""},
        .columns = {"Termin", "Nr rej.", "Marka", "Model", "Przypomnienie", "Przy stanie licznika",
                    "Właściciel", "Kontakt", "Zgody", "Ostatni kontakt", "Ostatnio wykonano"},
    };
}

void TestReminderWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    test::checkLayout(showList(), layout);
}

void TestReminderWindows::filters()
{
    TPrzypomnienia *w = showList();
    const QDate today = QDate::currentDate();
    // The demo's dates: OC of WA 58213 three days ago, of WPI 2975F in six days, the
    // inspection of WPI 4K721 in seven, of WX 4271C in twelve, of WPI 3L095 in 45 days; the oil
    // of WX 4271C changed elsewhere a year and five days ago.
    QStringList shown = rows(w);
    // Each entry is plate/kind. The default window reaches 30 days ahead and keeps overdue rows,
    // so the rows from three days ago up to twelve days on show, while the one 45 days out does
    // not.
    for (const char *row : {"WA 58213/2", "WPI 2975F/2", "WPI 4K721/1", "WX 4271C/1", "WX 4271C/3"})
        QVERIFY2(shown.contains(row), qPrintable(row + (": " + shown.join(", "))));
    QVERIFY(!shown.contains("WPI 3L095/1"));
    const Dataset &q = *w->dataset();
    // No date lies beyond today plus 30, the upper bound of the default window.
    for (int row = 0; row < q.rowCount(); ++row)
        QVERIFY(q.value(row, q.fieldIndex("clc_termin")).toDate() <= today.addDays(30));
    // Sorted by the due date.
    for (int row = 1; row < q.rowCount(); ++row)
        QVERIFY(q.value(row - 1, q.fieldIndex("clc_termin")).toDate()
                <= q.value(row, q.fieldIndex("clc_termin")).toDate());

    // Overdue only: both rows already past their date stay, the policy due in six days leaves, and
    // every remaining date is before today.
    w->setDueFilter({.overdueOnly = true});
    shown = rows(w);
    QVERIFY(shown.contains("WA 58213/2"));
    QVERIFY(shown.contains("WX 4271C/3"));
    QVERIFY(!shown.contains("WPI 2975F/2"));
    for (int row = 0; row < q.rowCount(); ++row)
        QVERIFY(q.value(row, q.fieldIndex("clc_termin")).toDate() < today);

    // Inspections within 60 days: 7, 12 and 45 days on, in that order, so the 45-day row now shows
    // and no OC row does.
    w->setDueFilter({.withinDays = 60, .kind = kReminderInspection});
    QCOMPARE(rows(w), QStringList({"WPI 4K721/1", "WX 4271C/1", "WPI 3L095/1"}));
    // The toolbar's controls set the same.
    w->findChild<QComboBox *>("cmbxRodzaj")->setCurrentIndex(0);
    QCOMPARE(w->dueFilter().kind, 0);
    QVERIFY(rows(w).contains("WA 58213/2"));
}

void TestReminderWindows::contact()
{
    TPrzypomnienia *w = showList();
    QVERIFY(locate(w, "WPI 2975F", kReminderOcPolicy));
    // Set up before the trigger: the dialog opens modally inside trigger(), and this handler fills
    // and closes it there.
    onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), "Kontakt z klientem");
        auto *channel = dialog->findChild<QComboBox *>("cmbxKanal");
        channel->setCurrentIndex(channel->findText("telefon"));
        dialog->findChild<QComboBox *>("cmbxKto")->setEditText("Anna Nowak");
        test::type(dialog, "edtUwagi", "Przyjedzie w piątek");
        click(dialog, "btnOK");
    });
    w->action("actKontakt")->trigger();
    // Contacted: the vehicle leaves the list for the days the settings give.
    QVERIFY(!rows(w).contains("WPI 2975F/2"));
    // Exactly one contact row, holding who, the channel, the note and kind 2, the OC kind of the
    // row located above.
    QCOMPARE(m_f.db
                 ->scalar("SELECT PRK_KTO || '|' || PRK_KANAL || '|' || PRK_UWAGI || '|' ||"
                          " PRK_PR_ID FROM przypomnienia_kontakty")
                 .toString(),
             "Anna Nowak|telefon|Przyjedzie w piątek|2");
    // The next contact on this workstation starts from the same name.
    QCOMPARE(lastContactName(m_f.config()), "Anna Nowak");
    // A second contact on another row is cancelled: the name is prefilled from the last one and
    // nothing is written, so the count stays at one.
    QVERIFY(locate(w, "WPI 4K721", kReminderInspection));
    onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->findChild<QComboBox *>("cmbxKto")->currentText(), "Anna Nowak");
        click(dialog, "btnAnuluj");
    });
    w->action("actKontakt")->trigger();
    QCOMPARE(m_f.db->scalar("SELECT COUNT(*) FROM przypomnienia_kontakty").toInt(), 1);
}

void TestReminderWindows::booking()
{
    TPrzypomnienia *w = showList();
    QVERIFY(locate(w, "WX 4271C", kReminderOilChange));
    // Read while the dataset is on the oil-change row, because the booking's note quotes this
    // date.
    const QString due = w->dataset()->value("clc_termin").toDate().toString("yyyy-MM-dd");
    onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), "Planowana usługa");
        QCOMPARE(dialog->findChild<QLineEdit *>("edtNrRej")->text(), "WX 4271C");
        click(dialog, "btnSaveAndClose");
    });
    w->action("actZaplanuj")->trigger();
    // P_ID 8 is the id the e-mail test finds logged for this same plate; the note joins the
    // reminder's label and the due date as yyyy-MM-dd.
    QCOMPARE(m_f.db->scalar("SELECT PU_NOTATKA FROM planowane_uslugi WHERE PU_P_ID = 8").toString(),
             "Wymiana oleju (termin " + due + ")");
}

void TestReminderWindows::csv()
{
    TPrzypomnienia *w = showList();
    const QString path = m_f.db->folder() + "/przypomnienia.csv";
    w->exportCsv(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // WX 4271C: e-mail and SMS consent; WPI 2975F: letters only (e-mail withdrawn).
    QVERIFY2(text.contains(";kancelaria@mazur-adwokat.pl\r\n"), qPrintable(text));
    QVERIFY(!text.contains("biuro@kaczmarek-transport.pl"));
    QVERIFY(text.contains("WPI 2975F;Koniec polisy OC;"));
    QCOMPARE(m_f.messages->texts().size(), 1);
    QVERIFY(m_f.messages->texts().first().startsWith("Zapisano "));
    m_f.messages->clear();
}

void TestReminderWindows::printout()
{
    TPrzypomnienia *w = showList();
    // A fixed print time, so the header does not depend on the clock; the rows still come from the
    // live dataset.
    const report::Document doc
        = layOutReminderList(*w->dataset(), QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    QStringList texts;
    // Texts of all pages are pooled, so the checks hold wherever a page breaks.
    for (const report::Page &page : doc.pages)
        texts << page.textList();
    QVERIFY(texts.contains("Przypomnienia"));
    QVERIFY(texts.contains("WX 4271C"));
    // Customer 8 agreed to e-mail; customer 4 withdrew it: the row stays for a letter.
    QVERIFY(texts.contains("kancelaria@mazur-adwokat.pl"));
    QVERIFY(texts.contains("WPI 2975F"));
    QVERIFY(!texts.contains("biuro@kaczmarek-transport.pl"));
    writePdfForLook(doc);
}

void TestReminderWindows::emailNeedsConsent()
{
    useMailServer();
    TPrzypomnienia *w = showList();
    const int before = m_server.received();
    QVERIFY(locate(w, "WPI 2975F", kReminderOcPolicy));
    // The OC row of the customer who withdrew e-mail consent: the action refuses with a message,
    // sends nothing and records no contact.
    w->action("actEmail")->trigger();
    QCOMPARE(m_f.messages->texts().size(), 1);
    QVERIFY2(m_f.messages->texts().first().contains("nie wyraził(a) zgody na przypomnienia"),
             qPrintable(m_f.messages->texts().first()));
    m_f.messages->clear();
    QCOMPARE(m_server.received(), before);
    // Zero also shows the fixture is fresh: the row written by the contact test is gone.
    QCOMPARE(m_f.db->scalar("SELECT COUNT(*) FROM przypomnienia_kontakty").toInt(), 0);
}

void TestReminderWindows::emailSent()
{
    useMailServer();
    TPrzypomnienia *w = showList();
    const int before = m_server.received();
    QVERIFY(locate(w, "WX 4271C", kReminderInspection));
    w->action("actEmail")->trigger();
    QCOMPARE(m_f.messages->texts(),
             QStringList {"Wysłano wiadomość do kancelaria@mazur-adwokat.pl."});
    m_f.messages->clear();
    QCOMPARE(m_server.received(), before + 1);
    const QByteArray got = m_server.message(before + 1);
    // Raw message text: the recipient in angle brackets, the subject as a UTF-8 base64 encoded
    // word, and the From line built from useMailServer's settings.
    QVERIFY(got.contains("<kancelaria@mazur-adwokat.pl>\r\n"));
    QVERIFY(got.contains("Subject: =?UTF-8?B?"));
    QVERIFY(got.contains("From: Auto-Serwis <biuro@garo-serwis.pl>\r\n"));
    // The log and the contact it counts as.
    QCOMPARE(m_f.db
                 ->scalar("SELECT PW_RODZAJ || '|' || PW_F_WYSLANA || '|' || PW_P_ID"
                          " FROM poczta_wyslana")
                 .toString(),
             "przypomnienie|1|8");
    QCOMPARE(m_f.db->scalar("SELECT PRK_KANAL FROM przypomnienia_kontakty WHERE PRK_P_ID = 8")
                 .toString(),
             "e-mail");
    QVERIFY(!rows(w).contains("WX 4271C/1"));
}

void TestReminderWindows::consentDialog()
{
    // Customer 4, whose consent history holds two entries before this; saving adds a third and
    // moves to it, since the checks below read the current row.
    auto *dialog = m_f.show(new TZgody(m_f.db->db(), m_f.config(), 4));
    auto *history = dialog->findChild<RegisterView *>();
    QCOMPARE(history->dataset()->rowCount(), 2);
    auto *channel = dialog->findChild<QComboBox *>("cmbxKanal");
    channel->setCurrentIndex(channel->findText("SMS"));
    dialog->findChild<QComboBox *>("cmbxKto")->setEditText("Jan Kowalski");
    click(dialog, "btnZapiszZgode");
    QCOMPARE(history->dataset()->rowCount(), 3);
    QCOMPARE(history->dataset()->text("ZG_KANAL"), "SMS");
    QCOMPARE(history->dataset()->text("clc_zgoda"), "udzielona");
    // The workshop's default wording went with it.
    QVERIFY(history->dataset()->text("ZG_TRESC").startsWith("Wyrażam zgodę"));
    QCOMPARE(lastContactName(m_f.config()), "Jan Kowalski");
}

void TestReminderWindows::invoiceByEmail()
{
    useMailServer();
    // The demo's invoice 1 goes to its buyer, who gets an e-mail address here.
    const QVariant customer = m_f.db->scalar(
        "SELECT p.P_K_ID FROM faktury f JOIN zlecenia_warsztatowe z ON z.ZW_ID = f.FV_ZW_ID"
        " JOIN pojazdy p ON p.P_ID = z.ZW_P_ID WHERE f.FV_ID = 1");
    m_f.db->exec("UPDATE kontrahenci SET K_EMAIL = 'nabywca@example.pl' WHERE K_ID = "
                 + customer.toString());
    const QString number = m_f.db->scalar("SELECT FV_NR FROM faktury WHERE FV_ID = 1").toString();
    // The invoice window works on this data module; its invoice query is opened and placed on
    // invoice 1 before the window is built.
    TdmfZW dmf(m_f.db->db(), m_f.config());
    dmf.qryFV()->open();
    QVERIFY(dmf.qryFV()->locate("FV_ID", 1));
    auto *invoice = m_f.show(new TFaktura(&dmf));
    const int before = m_server.received();
    click(invoice, "btnEmail");
    QCOMPARE(m_f.messages->texts(), QStringList {"Wysłano wiadomość do nabywca@example.pl."});
    m_f.messages->clear();
    QCOMPARE(m_server.received(), before + 1);
    const QByteArray got = m_server.message(before + 1);
    // The attachment name derives from the invoice number and also names the saved copy on disk,
    // so it may hold no slash.
    const QString fileName = invoiceMailFileName(number);
    QVERIFY(!fileName.contains('/'));
    // The attachment body starts after its filename parameter and a blank line, and runs to the
    // next CRLF followed by a boundary's dashes; line breaks are stripped before base64 decoding.
    const QByteArray marker = "filename=\"" + fileName.toLatin1() + "\"\r\n\r\n";
    const qsizetype start = got.indexOf(marker);
    QVERIFY2(start > 0, got.left(2000).constData());
    const qsizetype end = got.indexOf("\r\n--", start + marker.size());
    QFile pdf(sentInvoicePdfPath(fileName));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray sent = pdf.readAll();
    QVERIFY(sent.startsWith("%PDF"));
    // Decoded, the attachment equals the PDF copy on disk byte for byte.
    QCOMPARE(QByteArray::fromBase64(
                 got.mid(start + marker.size(), end - start - marker.size()).replace("\r\n", "")),
             sent);
    QCOMPARE(m_f.db
                 ->scalar("SELECT PW_RODZAJ || '|' || PW_FV_ID || '|' || PW_F_WYSLANA"
                          " FROM poczta_wyslana")
                 .toString(),
             "faktura|1|1");
    // Destroys the invoice window now, while dmf, which it was built on and which lives on this
    // stack, still exists.
    m_f.window.reset();
}

QTEST_MAIN(TestReminderWindows)
#include "tst_reminderwindows.moc"
