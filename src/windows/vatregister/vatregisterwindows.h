#pragma once

#include "data/config.h"
#include "modules/vatregister/jpkv7m.h"
#include "ui/menuentry.h"

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace garo {

// The folder the register's files are saved in, remembered in the settings table.
inline const QString kRegisterFolderSetting = QStringLiteral("jpk.folder");

// "Raporty → Rejestr sprzedaży VAT": a month's sales documents with their net and VAT per rate,
// printed (preview, PDF), saved as CSV for a spreadsheet and exported as the JPK_V7M(3) sales
// rows, each as JPK_V7M_<yyyy-MM>_sprzedaz.<pdf|csv|xml> in the chosen folder.
class TRejestrSprzedazy : public QWidget
{
    Q_OBJECT
public:
    TRejestrSprzedazy(const QSqlDatabase &db, const Config &config, QWidget *parent = nullptr);

    void setMonth(const QDate &month);
    QDate month() const;
    void setFolder(const QString &folder);
    // "Pokaż": reads the month's register into the grid.
    void refresh();
    const SalesRegister &salesRegister() const { return m_register; }
    // "Zapisz PDF", "Zapisz CSV", "Eksport JPK_V7M (sprzedaż)…": the file written, or empty
    // when nothing was (refused, or the user said no).
    QString savePdf();
    QString saveCsv();
    QString exportJpk();
    // "Podgląd wydruku".
    void preview();

private:
    QString workshopLine() const;
    QString filePath(const QString &extension) const;
    bool mayWrite(const QString &path) const;
    void chooseFolder();

    QSqlDatabase m_db;
    Config m_config;
    SalesRegister m_register;
    QComboBox *m_monthBox;
    QSpinBox *m_year;
    QLineEdit *m_folder;
    QTableWidget *m_grid;
    QLabel *m_totals;
};

// "Ustawienia → JPK": the taxpayer of the JPK file (a person or a firm), the e-mail, the tax
// office, the workshop's KSeF start date and where a domestic reverse charge sale goes.
class TUstawieniaJpk : public QWidget
{
    Q_OBJECT
public:
    TUstawieniaJpk(const QSqlDatabase &db, const Config &config, QWidget *parent = nullptr);
    // "Zapisz": false (and a message) when the data are not complete enough for a file.
    bool save();

private:
    JpkSettings shownSettings() const;
    void updateControls();

    QSqlDatabase m_db;
    Config m_config;
    JpkSettings m_stored;
    QRadioButton *m_person;
    QRadioButton *m_firm;
    QLineEdit *m_firstName;
    QLineEdit *m_surname;
    QDateEdit *m_birthDate;
    QLineEdit *m_fullName;
    QLineEdit *m_email;
    QComboBox *m_office;
    QCheckBox *m_ksefStartKnown;
    QDateEdit *m_ksefStart;
    QComboBox *m_reverseCharge;
};

// "Znaczniki JPK…" of an invoice: issued during an announced failure of KSeF (OFF), and the
// KSeF number of an invoice uploaded to KSeF by hand. True when the user saved them.
bool editInvoiceKsefMarks(QWidget *parent, const QSqlDatabase &db, int invoiceKey,
                          const QString &invoiceNumber);

QList<MenuEntry> vatRegisterMenuEntries();

} // namespace garo
