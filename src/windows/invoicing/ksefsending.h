#pragma once

#include "data/config.h"
#include "modules/ksef/ksefsender.h"
#include "ui/menuentry.h"

#include <QList>
#include <QSqlDatabase>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Sending invoices to KSeF as the windows offer it, and the window of its settings.
namespace garo {

inline const QString kKsefSendCaption = QStringLiteral("Wyślij do KSeF");
inline const QString kKsefSendWaitingCaption = QStringLiteral("Wyślij niewysłane do KSeF");
inline const QString kKsefSaveUpoCaption = QStringLiteral("Zapisz UPO…");

// How long the sends the windows start wait; tests make it short.
void setKsefWindowTiming(const KsefTiming &timing);

// Sends `invoiceKeys` to KSeF with the workshop's settings and the workstation's token,
// showing a progress dialog whose "Anuluj" stops the send (the window keeps working all the
// while), then what became of each invoice. Nullopt when nothing was sent: no invoices, or no
// token (the user is told where to enter it).
std::optional<KsefSummary> sendInvoicesToKsef(QWidget *parent, const QSqlDatabase &db,
                                              const Config &config, const QList<int> &invoiceKeys);

// After invoice `invoiceKey` is issued: sent at once when the workshop's settings say so.
void sendIssuedInvoiceToKsef(QWidget *parent, const QSqlDatabase &db, const Config &config,
                             int invoiceKey);

// Writes the UPO of invoice `invoiceKey` to a file the user picks. False when it has none or
// the user chose no file.
bool saveKsefUpo(QWidget *parent, const QSqlDatabase &db, int invoiceKey);

// What the main window says at start when the invoices are sent on issue and some still wait
// for KSeF: how many and since when; empty otherwise.
QString ksefBacklogReminder(const QSqlDatabase &db);

// What the invoice windows show of an invoice's KSeF state: "przyjęta, nr KSeF …", the status
// with the last error, or "nie utworzono dokumentu" without a record.
QString ksefStateText(const QSqlDatabase &db, int invoiceKey);

// "Ustawienia → KSeF": the environment, the token of this workstation (masked), its Offline
// certificate, sending on issue, and "Sprawdź połączenie".
class TUstawieniaKsef : public QWidget
{
    Q_OBJECT
public:
    TUstawieniaKsef(const QSqlDatabase &db, const Config &config, QWidget *parent = nullptr);

    // "Zapisz": the settings into the database, a token typed into the workstation's file.
    bool save();
    // "Sprawdź połączenie": authenticates with what the window shows and says what it found.
    void checkConnection();
    // "Wczytaj…" of the Offline certificate once its files and password are known: kept for
    // this workstation (a certificate not valid now only when the user agrees). Raises Error
    // when the files do not make a certificate with its key.
    bool loadOfflineCertificate(const QString &certificateFile, const QString &keyFile,
                                const QString &password);

private:
    KsefSettings shownSettings() const;
    QString shownToken() const;
    void updateControls();
    void showOfflineCertificate();
    void showStoredToken();
    void chooseOfflineCertificate();
    void removeOfflineCertificate();

    QSqlDatabase m_db;
    Config m_config;
    QComboBox *m_environment;
    QLineEdit *m_address;
    QLineEdit *m_token;
    QCheckBox *m_sendOnIssue;
    QPushButton *m_check;
    QLabel *m_certificate;
    QPushButton *m_removeCertificate;
};

MenuEntry ksefSettingsMenuEntry();

} // namespace garo
