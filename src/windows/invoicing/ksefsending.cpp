/*
 * Sends invoices to KSeF, shows their KSeF state in the windows, and builds the settings window
 * for the environment, this workstation's token and its Offline certificate. Sending and the
 * connection check work the same way. Each builds a KsefSender from the settings and a token,
 * gives it the shared windowTiming, and hands it to runWithProgress. That function runs a local
 * event loop until the sender emits finished, and the outcome is then read from sender.summary().
 * TUstawieniaKsef reads the settings once when it is built, and its buttons reach save,
 * checkConnection and the certificate methods through guarded. The stored token is never put into
 * the edit field, only a masked form in its placeholder.
 */
#include "ksefsending.h"

#include "data/errors.h"
#include "data/filenames.h"
#include "data/messages.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/invoicing/ksefrules.h"
#include "modules/ksef/ksefoffline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace garo {

namespace {

// One timing is shared by every send and connection check the windows start. setKsefWindowTiming
// replaces it, and each new KsefSender is given it through setTiming.
KsefTiming &windowTiming()
{
    static KsefTiming timing;
    return timing;
}

const QString kNoToken = QStringLiteral(
    "Na tym stanowisku nie zapisano tokena KSeF. Wpisz go w oknie Ustawienia → KSeF (token "
    "generuje właściciel firmy w aplikacji Ministerstwa Finansów).");

// Runs `sender` to its end showing a progress dialog that can stop it; the events go on
// meanwhile, so the windows stay drawn and usable.
void runWithProgress(QWidget *parent, KsefSender &sender, const QString &title,
                     const std::function<void()> &start)
{
    // A range of 0 to 0 makes Qt show a busy bar. It lasts until the sender's first progress
    // signal sets a real maximum.
    QProgressDialog progress(QStringLiteral("Łączenie z KSeF…"), QStringLiteral("&Anuluj"), 0, 0,
                             parent);
    progress.setObjectName(QStringLiteral("KsefSendProgress"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With autoClose and autoReset off, a progress signal with done equal to total does not hide
    // or reset the dialog before finished arrives.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(420);
    // The local loop keeps this function waiting while events still run. Only the sender's
    // finished signal ends it.
    QEventLoop loop;
    QObject::connect(&sender, &KsefSender::progress, &progress,
                     [&progress](int done, int total, const QString &text) {
                         progress.setMaximum(total);
                         progress.setValue(done);
                         progress.setLabelText(text);
                     });
    // Pressing "Anuluj" only asks the sender to cancel. This function still returns only after the
    // sender emits finished.
    QObject::connect(&progress, &QProgressDialog::canceled, &sender, &KsefSender::cancel);
    QObject::connect(&sender, &KsefSender::finished, &loop, &QEventLoop::quit);
    progress.show();
    start();
    // A QEventLoop ignores quit() called before exec(). If start() already ran to its end and
    // emitted finished, exec() would never return, so the loop is entered only while the sender is
    // still running.
    if (sender.isRunning())
        loop.exec();
    progress.close();
}

} // namespace

void setKsefWindowTiming(const KsefTiming &timing)
{
    windowTiming() = timing;
}

std::optional<KsefSummary> sendInvoicesToKsef(QWidget *parent, const QSqlDatabase &db,
                                              const Config &config, const QList<int> &invoiceKeys)
{
    // An empty list returns before the token is read, so no dialog is shown.
    if (invoiceKeys.isEmpty()) {
        messages().inform(QStringLiteral("Żadna faktura nie czeka na wysłanie do KSeF."));
        return std::nullopt;
    }
    // The token comes from this workstation's file, whose path is derived from config. An empty
    // result means none is stored, and the user is told where to enter it.
    const QString token = readKsefToken(ksefTokenPath(config));
    if (token.isEmpty()) {
        messages().error(kNoToken);
        return std::nullopt;
    }
    // The settings are read from the database for each send, so anything saved in the settings
    // window applies from the next send on.
    KsefSender sender(db, readKsefSettings(db), token);
    sender.setTiming(windowTiming());
    runWithProgress(parent, sender, QStringLiteral("Wysyłanie do KSeF"),
                    [&] { sender.send(invoiceKeys); });
    const KsefSummary summary = sender.summary();
    // Success needs three things: no failure text, no cancellation, and every outcome Accepted.
    // For example, 3 outcomes with 2 accepted lead to the error box. An empty outcomes list with
    // no failure also counts as success, because 0 equals 0.
    const bool allAccepted = summary.failure.isEmpty() && !summary.cancelled
        && summary.count(KsefStatus::Accepted) == summary.outcomes.size();
    if (allAccepted)
        messages().inform(summary.text());
    else
        messages().errorWithCaption(summary.text(), QStringLiteral("KSeF"));
    return summary;
}

void sendIssuedInvoiceToKsef(QWidget *parent, const QSqlDatabase &db, const Config &config,
                             int invoiceKey)
{
    // The send-on-issue flag is read from the database each time. The summary returned by the send
    // is dropped here, since the user has already seen it in the message box.
    if (readKsefSettings(db).sendOnIssue)
        sendInvoicesToKsef(parent, db, config, {invoiceKey});
}

bool saveKsefUpo(QWidget *parent, const QSqlDatabase &db, int invoiceKey)
{
    const std::optional<KsefRecord> record = readKsefRecord(db, invoiceKey);
    // A missing record and a record without a UPO give the same message.
    if (!record || record->upo.isEmpty()) {
        messages().error(QStringLiteral("Ta faktura nie ma jeszcze UPO z KSeF."));
        return false;
    }
    // This dialog starts in documentsFolder each time, not in the export's remembered folder. The
    // suggested name is "UPO ", then ksefFileName's result minus its last four characters, then
    // ".xml".
    QString path = QFileDialog::getSaveFileName(
        parent, kKsefSaveUpoCaption,
        QDir(documentsFolder())
            .filePath(
                QStringLiteral("UPO %1.xml").arg(ksefFileName(record->invoiceNumber).chopped(4))),
        QStringLiteral("Urzędowe poświadczenie odbioru (*.xml)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    QFile file(path);
    // Both a failed open and a short write count as failure. errorString then gives the file's
    // last error.
    if (!file.open(QIODevice::WriteOnly) || file.write(record->upo) != record->upo.size()) {
        messages().error(QStringLiteral("Nie można zapisać pliku %1: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    messages().inform(QStringLiteral("UPO faktury %1 zapisano w pliku %2.")
                          .arg(record->invoiceNumber, QDir::toNativeSeparators(path)));
    return true;
}

QString ksefBacklogReminder(const QSqlDatabase &db)
{
    // When invoices are not sent on issue, no reminder is given, whatever is waiting.
    if (!readKsefSettings(db).sendOnIssue)
        return {};
    const KsefBacklog backlog = ksefBacklog(db);
    if (backlog.count == 0)
        return {};
    // The oldest waiting invoice's date is shown as yyyy-MM-dd. The command named is the window's
    // kKsefSendWaitingCaption.
    return QStringLiteral("Faktury czekające na wysłanie do KSeF: %1, najstarsza z dnia %2. "
                          "Wyślij je poleceniem „%3” w oknie Faktury.")
        .arg(backlog.count)
        .arg(backlog.oldest.toString(QStringLiteral("yyyy-MM-dd")), kKsefSendWaitingCaption);
}

QString ksefStateText(const QSqlDatabase &db, int invoiceKey)
{
    const std::optional<KsefRecord> record = readKsefRecord(db, invoiceKey);
    // An invoice without a KSeF record is shown as still to be sent.
    if (!record)
        return QStringLiteral("do wysłania");
    if (record->status == KsefStatus::Accepted)
        return QStringLiteral("przyjęta, nr KSeF %1").arg(record->ksefNumber);
    // Any status other than Accepted shows its text. simplified() folds line breaks and runs of
    // spaces in the last error so it fits on one line.
    QString text = ksefStatusText(record->status);
    if (!record->errorText.isEmpty())
        text += QStringLiteral(" (%1)").arg(record->errorText.simplified());
    return text;
}

// Fills the controls from one read of the settings. The token field starts empty, so nothing is
// saved as a token unless the user types one.
TUstawieniaKsef::TUstawieniaKsef(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : QWidget(parent)
    , m_db(db)
    , m_config(config)
{
    setObjectName(QStringLiteral("UstawieniaKsef"));
    setWindowTitle(QStringLiteral("Ustawienia KSeF"));
    const KsefSettings settings = readKsefSettings(db);

    m_environment = new QComboBox(this);
    m_environment->setObjectName(QStringLiteral("cmbSrodowisko"));
    // Each item carries its environment as int data. findData maps the saved environment back to
    // its row; if that environment is not listed it returns -1, and the combo is left with no
    // selection.
    for (const KsefEnvironmentInfo &info : ksefEnvironments())
        m_environment->addItem(info.name, int(info.environment));
    m_environment->setCurrentIndex(m_environment->findData(int(settings.environment)));
    m_address = new QLineEdit(settings.customAddress, this);
    m_address->setObjectName(QStringLiteral("edtAdres"));
    m_address->setToolTip(QStringLiteral("Adres API zastępczego KSeF, tylko do testów"));
    m_token = new QLineEdit(this);
    m_token->setObjectName(QStringLiteral("edtToken"));
    m_token->setEchoMode(QLineEdit::Password);
    showStoredToken();
    m_certificate = new QLabel(this);
    m_certificate->setObjectName(QStringLiteral("lblCertyfikat"));
    m_certificate->setWordWrap(true);
    m_certificate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *loadCertificate = new QPushButton(QStringLiteral("&Wczytaj…"), this);
    loadCertificate->setObjectName(QStringLiteral("btnWczytajCertyfikat"));
    loadCertificate->setToolTip(QStringLiteral(
        "Certyfikat KSeF typu Offline z kluczem (plik .p12/.pfx albo certyfikat i plik klucza); "
        "zostaje tylko na tym stanowisku"));
    m_removeCertificate = new QPushButton(QStringLiteral("&Usuń"), this);
    m_removeCertificate->setObjectName(QStringLiteral("btnUsunCertyfikat"));
    auto *certificateRow = new QHBoxLayout;
    certificateRow->addWidget(loadCertificate);
    certificateRow->addWidget(m_removeCertificate);
    certificateRow->addStretch();
    m_sendOnIssue
        = new QCheckBox(QStringLiteral("Wysyłaj fakturę do KSeF od razu po wystawieniu"), this);
    m_sendOnIssue->setObjectName(QStringLiteral("chkOdRazu"));
    m_sendOnIssue->setChecked(settings.sendOnIssue);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Środowisko:"), m_environment);
    form->addRow(QStringLiteral("Adres (testy):"), m_address);
    form->addRow(QStringLiteral("Token KSeF:"), m_token);
    form->addRow(QStringLiteral("Certyfikat offline:"), certificateRow);
    form->addRow(QString(), m_certificate);
    form->addRow(QString(), m_sendOnIssue);

    m_check = new QPushButton(QStringLiteral("Sprawdź połączenie"), this);
    m_check->setObjectName(QStringLiteral("btnSprawdz"));
    auto *saveButton = new QPushButton(QStringLiteral("&Zapisz"), this);
    saveButton->setObjectName(QStringLiteral("btnZapisz"));
    auto *close = new QPushButton(QStringLiteral("Zam&knij"), this);
    close->setObjectName(QStringLiteral("btnZamknij"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // Changing the environment re-runs updateControls, which enables the address field only for
    // Custom.
    connect(m_environment, &QComboBox::currentIndexChanged, this, &TUstawieniaKsef::updateControls);
    connect(m_check, &QPushButton::clicked, this,
            [this] { guarded([this] { checkConnection(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    connect(loadCertificate, &QPushButton::clicked, this,
            [this] { guarded([this] { chooseOfflineCertificate(); }); });
    connect(m_removeCertificate, &QPushButton::clicked, this,
            [this] { guarded([this] { removeOfflineCertificate(); }); });
    // Inside an MDI area the subwindow around this widget is closed, otherwise the widget itself.
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            QWidget::close();
    });
    // Sets the initial enabled state of the address field and the certificate label, after every
    // control exists.
    updateControls();
    showOfflineCertificate();
    resize(620, 250);
}

void TUstawieniaKsef::showOfflineCertificate()
{
    // The certificate is read again from the workstation's path on each call. This way the label
    // and the "Usuń" button follow loading and removing.
    const auto certificate = readKsefOfflineCertificate(ksefOfflineCertificatePath(m_config));
    m_certificate->setText(certificate ? ksefOfflineCertificateText(*certificate)
                                       : QStringLiteral("brak na tym stanowisku (faktury "
                                                        "offline bez KODU II)"));
    m_removeCertificate->setEnabled(certificate.has_value());
}

bool TUstawieniaKsef::loadOfflineCertificate(const QString &certificateFile, const QString &keyFile,
                                             const QString &password)
{
    const KsefOfflineCertificate certificate
        = loadKsefOfflineCertificate(certificateFile, keyFile, password);
    // A certificate that is not valid at the current UTC time is kept only if the user agrees. Its
    // dates are shown in local time as yyyy-MM-dd.
    if (!certificate.isValidAt(QDateTime::currentDateTimeUtc())
        && !messages().askWarning(
            QStringLiteral("Certyfikat nr %1 nie jest teraz ważny (ważny od %2 do %3). Wczytać "
                           "go mimo to?")
                .arg(certificate.serial,
                     certificate.validFrom.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")),
                     certificate.validTo.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")))))
        return false;
    // Writing replaces any certificate already stored at this path. The label is then refreshed
    // from the file.
    writeKsefOfflineCertificate(ksefOfflineCertificatePath(m_config), certificate);
    showOfflineCertificate();
    messages().inform(QStringLiteral("Wczytano certyfikat KSeF typu Offline %1. Faktury bez "
                                     "numeru KSeF będą drukowane z KODEM II.")
                          .arg(ksefOfflineCertificateText(certificate)));
    return true;
}

void TUstawieniaKsef::chooseOfflineCertificate()
{
    const QString certificateFile = QFileDialog::getOpenFileName(
        this, QStringLiteral("Certyfikat KSeF typu Offline"), QDir::homePath(),
        QStringLiteral("Certyfikaty (*.p12 *.pfx *.crt *.cer *.pem);;Wszystkie pliki (*)"));
    if (certificateFile.isEmpty())
        return;
    QString keyFile;
    const QString suffix = QFileInfo(certificateFile).suffix().toLower();
    // The extension is compared in lower case. A .p12 or .pfx file is loaded without a key file.
    // Any other extension, for example .pem or .crt, asks for a separate key, and cancelling that
    // dialog stops the whole load.
    if (suffix != QLatin1String("p12") && suffix != QLatin1String("pfx")) {
        keyFile = QFileDialog::getOpenFileName(
            this, QStringLiteral("Klucz prywatny certyfikatu"),
            QFileInfo(certificateFile).absolutePath(),
            QStringLiteral("Klucze (*.key *.pem);;Wszystkie pliki (*)"));
        if (keyFile.isEmpty())
            return;
    }
    bool ok = false;
    const QString password
        = QInputDialog::getText(this, QStringLiteral("Certyfikat KSeF typu Offline"),
                                QStringLiteral("Hasło klucza (puste, gdy klucz nie ma hasła):"),
                                QLineEdit::Password, QString(), &ok);
    // An empty password is passed on as typed. Only cancelling the password dialog stops the load.
    if (ok)
        loadOfflineCertificate(certificateFile, keyFile, password);
}

void TUstawieniaKsef::removeOfflineCertificate()
{
    // Removal is confirmed first. It then deletes the stored secret behind the certificate path
    // and refreshes the label and the button.
    if (!messages().ask(QStringLiteral("Usunąć certyfikat KSeF typu Offline z tego stanowiska? "
                                       "Faktury bez numeru KSeF będą drukowane bez KODU II.")))
        return;
    removeSecret(ksefOfflineCertificateSecret(ksefOfflineCertificatePath(m_config)));
    showOfflineCertificate();
}

void TUstawieniaKsef::showStoredToken()
{
    // The placeholder shows either "no token" or a masked form of the stored token. The tooltip
    // adds where the secret is kept only when a token exists.
    const WorkstationSecret secret = ksefTokenSecret(ksefTokenPath(m_config));
    const QString stored = readKsefToken(secret.filePath);
    m_token->setPlaceholderText(stored.isEmpty()
                                    ? QStringLiteral("brak tokena na tym stanowisku")
                                    : QStringLiteral("zapisany: %1 (wpisz nowy, aby zmienić)")
                                          .arg(maskedKsefToken(stored)));
    m_token->setToolTip(
        QStringLiteral("Token KSeF wygenerowany przez właściciela firmy; zostaje tylko na tym "
                       "stanowisku%1")
            .arg(stored.isEmpty()
                     ? QString()
                     : QStringLiteral(", %1").arg(secretPlaceText(secret, secretPlace(secret)))));
}

KsefSettings TUstawieniaKsef::shownSettings() const
{
    return {.environment = KsefEnvironment(m_environment->currentData().toInt()),
            .customAddress = m_address->text().trimmed(),
            .sendOnIssue = m_sendOnIssue->isChecked()};
}

QString TUstawieniaKsef::shownToken() const
{
    const QString typed = m_token->text().trimmed();
    // A token typed but not yet saved is used first, otherwise the stored one. This lets "Sprawdź
    // połączenie" test a new token before "Zapisz".
    return typed.isEmpty() ? readKsefToken(ksefTokenPath(m_config)) : typed;
}

void TUstawieniaKsef::updateControls()
{
    m_address->setEnabled(shownSettings().environment == KsefEnvironment::Custom);
}

bool TUstawieniaKsef::save()
{
    const KsefSettings settings = shownSettings();
    // Custom with a blank address is refused before anything is written, so neither the settings
    // nor the token are saved.
    if (settings.environment == KsefEnvironment::Custom && settings.customAddress.isEmpty()) {
        messages().error(QStringLiteral("Podaj adres API dla własnego adresu KSeF."));
        return false;
    }
    writeKsefSettings(m_db, settings);
    // An empty or blank token field keeps the stored token. A typed token is written, the field is
    // cleared, and the placeholder is refreshed to show the new masked form.
    if (!m_token->text().trimmed().isEmpty()) {
        writeKsefToken(ksefTokenPath(m_config), m_token->text());
        m_token->clear();
        showStoredToken();
    }
    messages().inform(QStringLiteral("Ustawienia KSeF zapisano."));
    return true;
}

void TUstawieniaKsef::checkConnection()
{
    const QString token = shownToken();
    if (token.isEmpty()) {
        messages().error(kNoToken);
        return;
    }
    // The workshop's NIP is the identity the check authenticates for. It is also quoted in the
    // success message.
    const QString nip = workshopNip(m_db, m_config);
    const KsefSettings settings = shownSettings();
    KsefSender sender(m_db, settings, token);
    sender.setTiming(windowTiming());
    // The button is disabled during the check, because the local event loop still delivers clicks
    // and could otherwise start a second check.
    m_check->setEnabled(false);
    runWithProgress(this, sender, QStringLiteral("Sprawdzanie połączenia z KSeF"),
                    [&] { sender.checkConnection(nip); });
    m_check->setEnabled(true);
    // On failure the caption is "KSeF". The text is "Przerwano." if the user cancelled, otherwise
    // the sender's failure text.
    if (sender.summary().connected)
        messages().inform(
            QStringLiteral("Połączono z KSeF (%1, %2) i uwierzytelniono tokenem "
                           "w imieniu firmy o NIP %3.")
                .arg(ksefEnvironment(settings.environment).name, settings.apiBase(), nip));
    else
        messages().errorWithCaption(sender.summary().cancelled ? QStringLiteral("Przerwano.")
                                                               : sender.summary().failure,
                                    QStringLiteral("KSeF"));
}

MenuEntry ksefSettingsMenuEntry()
{
    // The settings window opens under "Ustawienia" at its own size, not maximised.
    return {.menu = "Ustawienia",
            .name = "actUstawieniaKsef",
            .caption = "&KSeF",
            .hint = "Połączenie z Krajowym Systemem e-Faktur",
            .create = [](const WindowContext &c) { return new TUstawieniaKsef(c.db, c.config); },
            .maximised = false};
}

} // namespace garo
