#pragma once

#include "data/config.h"
#include "modules/mail/smtp.h"
#include "ui/menuentry.h"

#include <QSqlDatabase>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace garo {

// Sends `message` (from the workshop's sender in the settings) with the workstation's password
// on another thread, the window kept alive with a progress box whose "Anuluj" stops it; then
// records it in the log (`log` gives the kind and the records it concerns) and says the result
// through Messages. The result is returned.
SendResult sendWithProgress(QWidget *parent, const QSqlDatabase &db, const Config &config,
                            MailMessage message, MailLogEntry log);

// The same with the settings and password given (the settings window's test).
SendResult sendWithProgress(QWidget *parent, const SmtpSettings &settings, const QString &password,
                            const QByteArray &message, const QStringList &recipients);

// "Ustawienia poczty": the workshop's mail server and sender, the workstation's password, and a
// test message to the sender.
class TUstawieniaPoczty : public QWidget
{
    Q_OBJECT
public:
    TUstawieniaPoczty(const QSqlDatabase &db, const Config &config, QWidget *parent = nullptr);

    // "Zapisz": the settings into the database, a typed password into the workstation's file.
    bool save();
    // "Wyślij próbę": a message to the sender's address with what the window shows.
    void sendTest();

private:
    SmtpSettings shownSettings() const;
    QString shownPassword() const;

    QSqlDatabase m_db;
    Config m_config;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QComboBox *m_security;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_sender;
    QLineEdit *m_senderName;
    QLineEdit *m_caFile;
};

// "Ustawienia → Poczta".
MenuEntry mailSettingsMenuEntry();

} // namespace garo
