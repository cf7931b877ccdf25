#include "data/dataset.h"
#include "data/errors.h"
#include "ksefcertificate.h"
#include "ksefstandin.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/ksef/ksefoffline.h"
#include "modules/ksef/ksefsettings.h"
#include "modules/workorders/dmfzw.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/invoicing/ksefsending.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace garo;

namespace {

const QString kToken = QStringLiteral("20261217-EC-0011223344-5566778899-AA|token-z-okna");

} // namespace

// KSeF from the windows: the settings window, sending one invoice from "Faktura" and saving its
// UPO, "Wyślij niewysłane do KSeF" while KSeF cannot be reached and once it can, and deleting an
// accepted invoice.
class TestKsefSend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsWindow();
    void offlineCertificateInSettings();
    void sendFromInvoice();
    void sendWaitingWhenReachable();
    void acceptedInvoiceNotDeleted();
    void backlogReminder();

private:
    void useStandIn(const QString &address) const
    {
        // Custom is the environment whose base address is taken from customAddress; the token goes
        // to the file path derived from the configuration.
        writeKsefSettings(m_f.db->db(),
                          {.environment = KsefEnvironment::Custom, .customAddress = address});
        writeKsefToken(ksefTokenPath(m_f.config()), kToken);
    }
    TFaktury *showList()
    {
        // Every invoice is dated today before the list opens.
        m_f.db->exec("UPDATE faktury SET fv_data = CURRENT_DATE");
        return m_f.show(new TFaktury(m_f.db->db(), m_f.config()));
    }
    // Joins the captured messages with newlines, so startsWith and contains checks work across all
    // of them.
    QString texts() const { return m_f.messages->texts().join("\n"); }

    test::WindowFixture m_f;
    std::unique_ptr<test::KsefStandIn> m_standIn;
    std::unique_ptr<TdmfZW> m_dmf;
    QString m_address;
    // Holds the saved UPO file; it lives as long as the test object.
    QTemporaryDir m_dir;
};

void TestKsefSend::initTestCase()
{
    // A poll every 20 ms, up to 40 times, gives at most about 800 ms of polling, and a single
    // retry after 20 ms keeps the unreachable case short.
    setKsefWindowTiming({.requestTimeoutMs = 3000,
                         .retries = 1,
                         .retryDelayMs = 20,
                         .pollIntervalMs = 20,
                         .maxPolls = 40,
                         .maxRetryAfterS = 5});
}

void TestKsefSend::init()
{
    m_f.start();
    m_standIn
        = std::make_unique<test::KsefStandIn>(kToken, workshopNip(m_f.db->db(), m_f.config()));
    m_address = m_standIn->start();
    QVERIFY(!m_address.isEmpty());
}

void TestKsefSend::cleanup()
{
    m_f.window.reset();
    m_dmf.reset();
    m_standIn.reset();
    m_f.stop();
}

void TestKsefSend::settingsWindow()
{
    auto *window = m_f.show(new TUstawieniaKsef(m_f.db->db(), m_f.config()));
    auto *environment = window->findChild<QComboBox *>("cmbSrodowisko");
    auto *token = window->findChild<QLineEdit *>("edtToken");
    QCOMPARE(token->echoMode(), QLineEdit::Password);
    // The address box is enabled only once the Custom environment is chosen; the combo box stores
    // the enum as int item data.
    QVERIFY(!window->findChild<QLineEdit *>("edtAdres")->isEnabled());
    environment->setCurrentIndex(environment->findData(int(KsefEnvironment::Custom)));
    QVERIFY(window->findChild<QLineEdit *>("edtAdres")->isEnabled());
    test::type(window, "edtAdres", m_address);
    test::type(window, "edtToken", kToken);
    // This box is what saves sendOnIssue, checked just below.
    window->findChild<QCheckBox *>("chkOdRazu")->setChecked(true);
    test::click(window, "btnZapisz");
    QCOMPARE(m_f.messages->texts(), QStringList {"Ustawienia KSeF zapisano."});
    m_f.messages->clear();

    const KsefSettings saved = readKsefSettings(m_f.db->db());
    QCOMPARE(saved.apiBase(), m_address);
    QVERIFY(saved.sendOnIssue);
    const QString path = ksefTokenPath(m_f.config());
    QCOMPARE(readKsefToken(path), kToken);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The 0777 mask keeps the permission bits only, and 0600 means the owner may read and write
    // the token file while no one else may.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    // The window shows no more of the token than its start.
    QVERIFY(token->text().isEmpty());
    QVERIFY(!token->placeholderText().contains("token-z-okna"));

    // With the box now empty, the connection check succeeds using the saved token.
    test::click(window, "btnSprawdz");
    QVERIFY2(texts().startsWith("Połączono z KSeF"), qPrintable(texts()));
    QVERIFY(!texts().contains("token-z-okna"));
    m_f.messages->clear();

    // A wrong token typed is tried, never saved.
    test::type(window, "edtToken", "zly-token");
    // The typed token is used for the check, while the file still holds kToken afterwards.
    test::click(window, "btnSprawdz");
    QVERIFY2(texts().contains("KSeF odmówił uwierzytelnienia"), qPrintable(texts()));
    m_f.messages->clear();
    QCOMPARE(readKsefToken(path), kToken);
}

void TestKsefSend::offlineCertificateInSettings()
{
    QTemporaryDir dir;
    // Creates an RSA certificate, key and password in a throwaway directory that is removed when
    // the test ends.
    const test::CertificateFiles files
        = test::makeCertificate(dir.path(), "offline", test::KeyKind::Rsa);
    QVERIFY(!files.bundle.isEmpty());
    auto *window = m_f.show(new TUstawieniaKsef(m_f.db->db(), m_f.config()));
    auto *shown = window->findChild<QLabel *>("lblCertyfikat");
    QVERIFY2(shown->text().startsWith("brak"), qPrintable(shown->text()));
    QVERIFY(!window->findChild<QPushButton *>("btnUsunCertyfikat")->isEnabled());

    // A wrong password loads nothing.
    QVERIFY_THROWS_EXCEPTION(Error,
                             window->loadOfflineCertificate(files.certificate, files.key, "zle"));
    QVERIFY(!QFile::exists(ksefOfflineCertificatePath(m_f.config())));

    QVERIFY(window->loadOfflineCertificate(files.certificate, files.key, files.password));
    const auto kept = readKsefOfflineCertificate(ksefOfflineCertificatePath(m_f.config()));
    QVERIFY(kept);
    QVERIFY2(texts().startsWith("Wczytano certyfikat KSeF typu Offline nr " + kept->serial),
             qPrintable(texts()));
    QVERIFY(shown->text().startsWith("nr " + kept->serial + ", ważny do "));
    m_f.messages->clear();

    // Only the first removal question is refused; the second click goes through and removes the
    // file.
    m_f.messages->answer(false);
    test::click(window, "btnUsunCertyfikat");
    QVERIFY(QFile::exists(ksefOfflineCertificatePath(m_f.config())));
    test::click(window, "btnUsunCertyfikat");
    QVERIFY(!QFile::exists(ksefOfflineCertificatePath(m_f.config())));
    QVERIFY(shown->text().startsWith("brak"));
    // Two questions were shown, one for each click.
    QCOMPARE(m_f.messages->shown().size(), 2);
    QVERIFY(texts().startsWith("Usunąć certyfikat KSeF typu Offline z tego stanowiska?"));
    m_f.messages->clear();
}

void TestKsefSend::sendFromInvoice()
{
    useStandIn(m_address);
    // Uses the invoice with the lowest key, the one the module is placed on.
    const int key = m_f.db->scalar("SELECT MIN(fv_id) FROM faktury").toInt();
    m_dmf = std::make_unique<TdmfZW>(m_f.db->db(), m_f.config());
    m_dmf->qryFV()->open();
    QVERIFY(m_dmf->qryFV()->locate("FV_ID", key));
    auto *window = m_f.show(new TFaktura(m_dmf.get()));
    auto *state = window->findChild<QLineEdit *>("edtKsef");
    QCOMPARE(state->text(), "do wysłania");
    QVERIFY(!window->findChild<QPushButton *>("btnZapiszUpo")->isEnabled());

    // One click sends the invoice, waits for acceptance and stores a record holding the KSeF
    // number and the UPO.
    test::click(window, "btnWyslijKsef");
    const KsefRecord record = *readKsefRecord(m_f.db->db(), key);
    QCOMPARE(record.status, KsefStatus::Accepted);
    QVERIFY2(texts().contains(record.ksefNumber), qPrintable(texts()));
    QCOMPARE(m_f.messages->shown().at(0).icon, Messages::Icon::Information);
    m_f.messages->clear();
    QCOMPARE(state->text(), "przyjęta, nr KSeF " + record.ksefNumber);
    // Once the invoice is accepted, sending is disabled and saving the UPO becomes enabled.
    QVERIFY(!window->findChild<QPushButton *>("btnWyslijKsef")->isEnabled());

    auto *saveUpo = window->findChild<QPushButton *>("btnZapiszUpo");
    QVERIFY(saveUpo->isEnabled());
    const QString path = m_dir.filePath("upo.xml");
    // QFileDialog declares accept() protected, so the call goes through QDialog's public virtual
    // accept, which still runs the file dialog's override and keeps the selected path.
    test::onNextModal([path](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
    });
    test::click(window, "btnZapiszUpo");
    QFile upo(path);
    QVERIFY(upo.open(QIODevice::ReadOnly));
    // The saved file holds exactly the UPO bytes stored in the invoice's KSeF record.
    QCOMPARE(upo.readAll(), record.upo);
    QVERIFY(texts().startsWith("UPO faktury"));
    m_f.messages->clear();
}

void TestKsefSend::sendWaitingWhenReachable()
{
    // KSeF's address, with nothing answering there yet.
    const QString address = m_address;
    m_standIn
        = std::make_unique<test::KsefStandIn>(kToken, workshopNip(m_f.db->db(), m_f.config()));
    useStandIn(address);
    TFaktury *list = showList();
    Dataset &fv = *list->dmfZW()->qryFV();
    const int invoices = fv.rowCount();
    QVERIFY(invoices > 0);
    QCOMPARE(fv.value("clc_ksef").toString(), "do wysłania");

    // The send fails on connection with a single error, and no invoice leaves the awaiting state.
    list->action("actWyslijKsef")->trigger();
    QCOMPARE(m_f.messages->shown().size(), 1);
    QCOMPARE(m_f.messages->shown().at(0).icon, Messages::Icon::Error);
    QVERIFY2(texts().startsWith("Nie można połączyć się z KSeF"), qPrintable(texts()));
    QVERIFY(texts().contains("najpóźniej w następnym dniu roboczym"));
    m_f.messages->clear();
    QCOMPARE(invoicesAwaitingKsef(m_f.db->db()).size(), invoices);
    // The filter of invoices KSeF has not accepted shows them all.
    fv.setFilter("KF_PRZYJETA = 0");
    QCOMPARE(fv.rowCount(), invoices);

    // KSeF is back: each invoice goes once.
    QCOMPARE(m_standIn->start(quint16(QUrl(address).port())), address);
    list->action("actWyslijKsef")->trigger();
    QVERIFY2(m_f.messages->shown().size() == 1
                 && m_f.messages->shown().at(0).icon == Messages::Icon::Information,
             qPrintable(texts()));
    m_f.messages->clear();
    QVERIFY(invoicesAwaitingKsef(m_f.db->db()).isEmpty());
    QCOMPARE(m_standIn->invoicesReceived(), invoices);
    QCOMPARE(m_standIn->invoicesNumbered(), invoices);
    // The filter still set to not accepted now matches no rows.
    QCOMPARE(fv.rowCount(), 0);
    fv.setFilter("KF_PRZYJETA = 1");
    QCOMPARE(fv.rowCount(), invoices);
    // After acceptance the KSeF column shows the invoice's KSeF number instead of "do wysłania".
    QCOMPARE(fv.value("clc_ksef").toString(),
             readKsefRecord(m_f.db->db(), fv.value("FV_ID").toInt())->ksefNumber);

    // Nothing waits any more: nothing is sent again.
    list->action("actWyslijKsef")->trigger();
    QCOMPARE(texts(), "Żadna faktura nie czeka na wysłanie do KSeF.");
    m_f.messages->clear();
    QCOMPARE(m_standIn->invoicesReceived(), invoices);
}

void TestKsefSend::acceptedInvoiceNotDeleted()
{
    useStandIn(m_address);
    TFaktury *list = showList();
    Dataset &fv = *list->dmfZW()->qryFV();
    const int key = fv.value("FV_ID").toInt();
    // Sends the current invoice directly, with the list as parent, before the delete is tried.
    QVERIFY(sendInvoicesToKsef(list, m_f.db->db(), m_f.config(), {key}));
    m_f.messages->clear();
    // The confirmation is answered yes, yet the delete is refused because KSeF has accepted the
    // invoice.
    m_f.messages->answer(true);
    list->action(ActionKind::Delete)->trigger();
    QCOMPARE(m_f.messages->shown().last().text, kKsefDeleteRefusal);
    m_f.messages->clear();
    QCOMPARE(
        m_f.db->scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_id = %1").arg(key)).toInt(),
        1);
}

void TestKsefSend::backlogReminder()
{
    // Without sending on issue nothing is said.
    QCOMPARE(ksefBacklogReminder(m_f.db->db()), QString());
    // Only sendOnIssue is set, which is enough for the reminder to speak.
    writeKsefSettings(m_f.db->db(), {.sendOnIssue = true});
    // The oldest unsent invoice is moved to 2026-12-01, which is the date the reminder must name.
    m_f.db->exec("UPDATE faktury SET fv_data = DATE '2026-12-01' WHERE fv_id = (SELECT MIN(fv_id)"
                 " FROM faktury)");
    // Every invoice is still unsent, so the count in the reminder equals the number of rows in
    // faktury.
    const int waiting = m_f.db->scalar("SELECT COUNT(*) FROM faktury").toInt();
    QCOMPARE(ksefBacklogReminder(m_f.db->db()),
             QString("Faktury czekające na wysłanie do KSeF: %1, najstarsza z dnia 2026-12-01. "
                     "Wyślij je poleceniem „Wyślij niewysłane do KSeF” w oknie Faktury.")
                 .arg(waiting));
    m_f.db->exec("UPDATE faktury SET fv_data = CURRENT_DATE");
    useStandIn(m_address);
    // A null parent is allowed, and the list of awaiting invoices is sent in a single call.
    QVERIFY(sendInvoicesToKsef(nullptr, m_f.db->db(), m_f.config(),
                               invoicesAwaitingKsef(m_f.db->db())));
    m_f.messages->clear();
    // Once nothing waits, the reminder is empty again.
    QCOMPARE(ksefBacklogReminder(m_f.db->db()), QString());
}

QTEST_MAIN(TestKsefSend)
#include "tst_ksefsend.moc"
