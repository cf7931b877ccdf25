#pragma once

#include "data/config.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLineEdit;

namespace garo {

class RegisterView;
class TdmfPrzypomnienia;

// The name who made the last contact on this workstation (kept beside garo.ini, as the
// program has no logins): the default of the next one.
QString lastContactName(const Config &config);
void setLastContactName(const Config &config, const QString &name);

// "Zgody klienta": a customer's consents per channel with their history, and a new one.
class TZgody : public QDialog
{
    Q_OBJECT
public:
    TZgody(const QSqlDatabase &db, const Config &config, int customer, QWidget *parent = nullptr);
    // Records the consent the form shows.
    void record();

private:
    TdmfPrzypomnienia *m_dmf;
    Config m_config;
    int m_customer;
    RegisterView *m_history;
    QComboBox *m_channel;
    QComboBox *m_given;
    QComboBox *m_how;
    QComboBox *m_who;
    QLineEdit *m_wording;
};

} // namespace garo
