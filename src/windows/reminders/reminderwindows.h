#pragma once

#include "data/config.h"
#include "modules/reminders/dmfprzypomnienia.h"
#include "ui/menuentry.h"
#include "ui/registerview.h"
#include "windows/customers/consentdialog.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QSpinBox;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace garo {

// "Przypomnienia": the vehicles with what is due and when, the owner and how to reach them,
// filtered to "zaległe" or "w ciągu … dni" and by kind.
class TPrzypomnienia : public RegisterView
{
    Q_OBJECT
public:
    explicit TPrzypomnienia(const QSqlDatabase &db, const Config &config = Config(),
                            QWidget *parent = nullptr);

    TdmfPrzypomnienia *dmfPrzypomnienia() const { return m_dmf; }
    DueFilter dueFilter() const;
    void setDueFilter(const DueFilter &filter);

    // "&Kontakt": records a call, letter or e-mail about the current row; it then leaves the
    // list for the days the settings give.
    void recordContact();
    // "&Zaplanuj": a planned service for the row's vehicle, described by its reminder.
    void bookService();
    // "&Pojazd": the row's vehicle with its service history.
    void openVehicle();
    // "Wykonano &gdzie indziej": the date and odometer the customer gives.
    void doneElsewhere();
    // "&Termin": the date typed for an inspection or OC reminder.
    void typeDate();
    // "&Wstrzymaj": the vehicle was sold or scrapped.
    void stop();
    // "Wyślij &e-mail": the reminder to the owner, only with their consent to e-mail.
    void sendEmail();
    // "Eksport &CSV": the shown rows where consent allows.
    void exportCsv(const QString &path = {});

private:
    TPrzypomnienia(TdmfPrzypomnienia *dmf, const QSqlDatabase &db, const Config &config,
                   QWidget *parent);
    void refilter();
    bool haveRow() const;

    TdmfPrzypomnienia *m_dmf;
    QSqlDatabase m_db;
    Config m_config;
    QCheckBox *m_overdue;
    QSpinBox *m_days;
    QComboBox *m_kind;
};

// "Kontakt z klientem": when, how and who.
class TKontakt : public QDialog
{
    Q_OBJECT
public:
    TKontakt(const QString &who, QWidget *parent = nullptr);
    ContactEntry entry() const;

private:
    QDateEdit *m_date;
    QComboBox *m_channel;
    QComboBox *m_who;
    QLineEdit *m_note;
};

// "Ustawienia przypomnień": the workshop's defaults (km a day, days after a contact, the tyre
// seasons, the consent wording, the e-mail's subject and text) and the reminder kinds with
// their catalogue items.
class TUstawieniaPrzypomnien : public QWidget
{
    Q_OBJECT
public:
    TUstawieniaPrzypomnien(const QSqlDatabase &db, QWidget *parent = nullptr);
    TdmfPrzypomnienia *dmfPrzypomnienia() const { return m_dmf; }
    RegisterView *kindsView() const { return m_kinds; }

    // "Zapisz": the settings the form shows.
    void save();
    // "Pozycje asortymentu...": the codes of the items tied to the current kind.
    void editItems();

private:
    TdmfPrzypomnienia *m_dmf;
    RegisterView *m_kinds;
    QSpinBox *m_kmPerDay;
    QSpinBox *m_pause;
    QLineEdit *m_spring;
    QLineEdit *m_autumn;
    QLineEdit *m_wording;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
};

// The main menu's items "Warsztat → Przypomnienia" and "Ustawienia → Przypomnienia".
QList<MenuEntry> reminderMenuEntries();
MenuEntry reminderSettingsMenuEntry();

} // namespace garo
