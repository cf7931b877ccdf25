/*
 * Sends mail on a worker thread while a window-modal progress box keeps the calling window
 * responsive, and provides the mail settings window. The overload taking the database reads the
 * stored settings, builds the message, passes it to the overload taking the settings, then writes
 * the log entry and reports the result through messages(). The settings window fills its controls
 * from the stored settings. Saving and the test message both read the controls through
 * shownSettings and shownPassword, and the test uses the same settings-based send. An empty
 * password box stands for the password already stored on this workstation.
 */
#include "mailwindows.h"

#include "data/messages.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace garo {

SendResult sendWithProgress(QWidget *parent, const SmtpSettings &settings, const QString &password,
                            const QByteArray &message, const QStringList &recipients)
{
    // The worker reads this flag through the pointer given to sendMail while the GUI thread sets
    // it, so it has to be atomic.
    std::atomic_bool cancel = false;
    SendResult result;
    // A range of 0 to 0 makes QProgressDialog show a busy indicator instead of a percentage.
    QProgressDialog progress(
        QStringLiteral("Wysyłanie wiadomości do %1…").arg(recipients.join(QStringLiteral(", "))),
        QStringLiteral("Anuluj"), 0, 0, parent);
    progress.setObjectName("WysylaniePoczty");
    progress.setWindowTitle(QStringLiteral("Poczta"));
    progress.setWindowModality(Qt::WindowModal);
    // A minimum duration of 0 shows the box at once instead of after Qt's default delay.
    progress.setMinimumDuration(0);
    // The thread holds copies; the waits inside are bounded by the settings' timeouts.
    const std::unique_ptr<QThread> thread(
        QThread::create([&, settings, password, message, recipients] {
            // `result` and `cancel` are captured by reference. They live past the thread because
            // the function waits for it before it returns, and `result` is read only after that
            // wait.
            result = sendMail(settings, password, message, recipients, &cancel);
        }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Cancelling only raises the flag and leaves the loop running, so the loop ends only when
    // sendMail returns and the thread finishes.
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&cancel] { cancel = true; });
    thread->start();
    progress.show();
    // The thread may finish before exec starts, and its finished signal would then have nothing to
    // quit. Without this check the loop could block forever.
    if (!thread->isFinished())
        loop.exec();
    // Ensures the thread has ended before the unique_ptr destroys the QThread and before `result`
    // is returned.
    thread->wait();
    progress.reset();
    return result;
}

SendResult sendWithProgress(QWidget *parent, const QSqlDatabase &db, const Config &config,
                            MailMessage message, MailLogEntry log)
{
    const SmtpSettings settings = readSmtpSettings(db);
    // The sender always comes from the settings and replaces whatever the caller put into
    // `message.from`.
    message.from = {.name = settings.senderName, .address = settings.senderAddress};
    const QByteArray bytes = buildMessage(message);
    QStringList recipients;
    // The envelope list holds only the trimmed addresses and drops the display names.
    for (const MailAddress &to : message.to)
        recipients << to.address.trimmed();
    const SendResult result = sendWithProgress(
        parent, settings, readMailPassword(mailPasswordPath(config)), bytes, recipients);
    // The log entry is written whether or not the message was sent, and it carries the same joined
    // recipient list that the user is shown.
    log.to = recipients.join(QStringLiteral(", "));
    log.subject = message.subject;
    log.result = result;
    log.messageId = message.messageId;
    logMail(db, log);
    if (result.sent)
        messages().inform(QStringLiteral("Wysłano wiadomość do %1.").arg(log.to));
    else
        messages().error(
            QStringLiteral("Wiadomości do %1 nie wysłano.\n%2").arg(log.to, result.text));
    return result;
}

// Fills the controls from the stored settings. The password box starts empty, and its placeholder
// tells whether a password is already stored here.
TUstawieniaPoczty::TUstawieniaPoczty(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : QWidget(parent)
    , m_db(db)
    , m_config(config)
{
    setObjectName("UstawieniaPoczty");
    setWindowTitle("Ustawienia poczty");
    const SmtpSettings s = readSmtpSettings(db);
    const auto line = [this](const char *name, const QString &text) {
        auto *box = new QLineEdit(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(300);
        return box;
    };
    m_host = line("edtSerwer", s.host);
    m_port = new QSpinBox(this);
    m_port->setObjectName("spnPort");
    m_port->setRange(1, 65535);
    m_port->setValue(s.port);
    m_security = new QComboBox(this);
    m_security->setObjectName("cmbSzyfrowanie");
    // Each item carries its Security value as int data, so that shownSettings can cast currentData
    // back to the enum.
    m_security->addItem("STARTTLS (zwykle port 587)", int(SmtpSettings::Security::StartTls));
    m_security->addItem("TLS (zwykle port 465)", int(SmtpSettings::Security::Tls));
    m_security->setCurrentIndex(m_security->findData(int(s.security)));
    m_user = line("edtUzytkownik", s.user);
    m_password = line("edtHaslo", {});
    m_password->setEchoMode(QLineEdit::Password);
    // The stored password is read here only to choose the placeholder text.
    const bool stored = !readMailPassword(mailPasswordPath(config)).isEmpty();
    m_password->setPlaceholderText(stored ? "zapisane na tym stanowisku (wpisz nowe, aby zmienić)"
                                          : "brak hasła na tym stanowisku");
    m_password->setToolTip("Hasło zostaje tylko na tym stanowisku, w pliku obok garo.ini");
    m_sender = line("edtNadawca", s.senderAddress);
    m_senderName = line("edtNadawcaNazwa", s.senderName);
    m_caFile = line("edtPlikCa", s.caFile);
    m_caFile->setToolTip("Plik PEM urzędu certyfikacji, gdy certyfikatu serwera nie wystawił"
                         " urząd znany systemowi; certyfikat serwera jest zawsze sprawdzany");
    auto *chooseCa = new QPushButton("...", this);
    chooseCa->setObjectName("btnPlikCa");
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(m_caFile, 1);
    caRow->addWidget(chooseCa);

    auto *form = new QFormLayout;
    form->addRow("Serwer SMTP:", m_host);
    form->addRow("Port:", m_port);
    form->addRow("Szyfrowanie:", m_security);
    form->addRow("Użytkownik:", m_user);
    form->addRow("Hasło:", m_password);
    form->addRow("Adres nadawcy:", m_sender);
    form->addRow("Nazwa nadawcy:", m_senderName);
    form->addRow("Plik CA:", caRow);

    auto *test = new QPushButton("&Wyślij próbę", this);
    test->setObjectName("btnProba");
    test->setToolTip("Wyślij wiadomość próbną na adres nadawcy");
    auto *saveButton = new QPushButton("&Zapisz", this);
    saveButton->setObjectName("btnZapisz");
    auto *close = new QPushButton("Zam&knij", this);
    close->setObjectName("btnZamknij");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(chooseCa, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, "Plik urzędu certyfikacji", m_caFile->text(), "Certyfikaty (*.pem *.crt)");
        if (!file.isEmpty())
            m_caFile->setText(file);
    });
    connect(test, &QPushButton::clicked, this, [this] { guarded([this] { sendTest(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    // When the window sits inside a parent widget, that parent is closed rather than only this
    // widget.
    connect(close, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            this->close();
    });
}

// Each text is trimmed, so a field holding only spaces counts as empty.
SmtpSettings TUstawieniaPoczty::shownSettings() const
{
    return {.host = m_host->text().trimmed(),
            .port = m_port->value(),
            .security = SmtpSettings::Security(m_security->currentData().toInt()),
            .user = m_user->text().trimmed(),
            .senderAddress = m_sender->text().trimmed(),
            .senderName = m_senderName->text().trimmed(),
            .caFile = m_caFile->text().trimmed()};
}

// With the box empty, the password stored on the workstation is used. This lets the test run with
// the stored password when no new one has been typed.
QString TUstawieniaPoczty::shownPassword() const
{
    return m_password->text().isEmpty() ? readMailPassword(mailPasswordPath(m_config))
                                        : m_password->text();
}

bool TUstawieniaPoczty::save()
{
    const SmtpSettings s = shownSettings();
    // An empty sender address is accepted, and only a non-empty one has to pass isMailAddress. On
    // a refusal nothing is written.
    if (!s.senderAddress.isEmpty() && !isMailAddress(s.senderAddress)) {
        messages().error(
            QStringLiteral("„%1” nie jest poprawnym adresem e-mail.").arg(s.senderAddress));
        return false;
    }
    writeSmtpSettings(m_db, s);
    // A password is written only when one has been typed, so saving with an empty box keeps the
    // stored one.
    if (!m_password->text().isEmpty()) {
        writeMailPassword(mailPasswordPath(m_config), m_password->text());
        // Clearing the box makes an empty box mean "the stored password" again, matching the new
        // placeholder.
        m_password->clear();
        m_password->setPlaceholderText("zapisane na tym stanowisku (wpisz nowe, aby zmienić)");
    }
    messages().inform("Zapisano ustawienia poczty.");
    return true;
}

void TUstawieniaPoczty::sendTest()
{
    // The test uses what the window shows, not what is saved, so values can be tried before
    // "Zapisz".
    const SmtpSettings s = shownSettings();
    MailMessage m {.from = {.name = s.senderName, .address = s.senderAddress},
                   .to = {{.name = s.senderName, .address = s.senderAddress}},
                   .subject = "Wiadomość próbna z programu garo",
                   .body = "Ta wiadomość sprawdza ustawienia poczty programu garo."};
    const SendResult result
        = sendWithProgress(this, s, shownPassword(), buildMessage(m), {s.senderAddress});
    // The test is logged with the kind "próba", both when it succeeds and when it fails.
    logMail(m_db,
            {.to = s.senderAddress,
             .subject = m.subject,
             .kind = "próba",
             .result = result,
             .messageId = m.messageId});
    if (result.sent)
        messages().inform(
            QStringLiteral("Wysłano wiadomość próbną na adres %1.").arg(s.senderAddress));
    else
        messages().error(result.text);
}

// Opens the settings window in normal size rather than maximised.
MenuEntry mailSettingsMenuEntry()
{
    return {.menu = "Ustawienia",
            .name = "actUstawieniaPoczty",
            .caption = "&Poczta",
            .hint = "Serwer poczty, z którego program wysyła wiadomości",
            .create = [](const WindowContext &c) { return new TUstawieniaPoczty(c.db, c.config); },
            .maximised = false};
}

} // namespace garo
