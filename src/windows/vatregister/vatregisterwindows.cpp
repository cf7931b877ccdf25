/*
 * Provides the VAT sales register window, the JPK settings window, a dialog for an invoice's KSeF
 * marks, and the menu entries that open the two windows. TRejestrSprzedazy reads one month's
 * register into m_register and shows it in a grid with totals. Preview, PDF, CSV and JPK export
 * each call refresh first, so they always use the month chosen in the controls. The file-writing
 * actions then go through filePath, which checks the folder and stores it as the setting, and
 * through mayWrite, which asks before replacing a file. TUstawieniaJpk edits a copy of the stored
 * JPK settings and saves it even when fields are still missing. All button handlers that do work
 * run inside guarded.
 */
#include "vatregisterwindows.h"

#include "data/errors.h"
#include "data/filenames.h"
#include "data/format.h"
#include "data/messages.h"
#include "data/settings.h"
#include "reports/docparts.h"
#include "reports/paint.h"
#include "reports/vatregisterprint.h"
#include "ui/fieldrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace garo {

namespace {

// The parent takes ownership of the button, and the object name makes it findable by name.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Eight fixed columns come first. Then each rate gets a net column, plus a VAT column only when
// rateHasVat, and two total columns close the list. For example, three rates of which two have VAT
// give 8 + 3 + 2 + 2 = 15 titles. refresh must build each row's values in this same order.
QStringList gridTitles()
{
    QStringList titles
        = {"Lp.", "Data wyst.", "Data sprzed.", "Numer", "Nr KSeF", "Nabywca", "NIP", "GTU"};
    for (int i = 0; i < kRegisterRates; ++i) {
        const auto rate = RegisterRate(i);
        titles << "Netto " + registerRateTitle(rate);
        if (rateHasVat(rate))
            titles << "VAT " + registerRateTitle(rate);
    }
    titles << QStringLiteral("Netto razem") << QStringLiteral("VAT razem");
    return titles;
}

} // namespace

// Builds the controls and their connections, then selects the previous month and reads it at once.
TRejestrSprzedazy::TRejestrSprzedazy(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : QWidget(parent)
    , m_db(db)
    , m_config(config)
{
    setObjectName(QStringLiteral("RejestrSprzedazy"));
    setWindowTitle(QStringLiteral("Rejestr sprzedaży VAT"));

    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(QStringLiteral("cmbMiesiac"));
    // Only the text before the first space of monthTitle is shown. The item data is the month
    // number from 1 to 12, which month() reads back.
    for (int m = 1; m <= 12; ++m)
        m_monthBox->addItem(monthTitle(2000, m).section(' ', 0, 0), m);
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("edtRok"));
    // QSpinBox clamps setValue to this range, so setMonth with a year outside it shows the nearest
    // bound.
    m_year->setRange(2006, 2100);
    auto *show = button(this, QStringLiteral("btnPokaz"), QStringLiteral("&Pokaż"));
    // Starts from the stored register folder setting, with documentsFolder() passed to readSetting
    // as the default.
    m_folder = new QLineEdit(readSetting(db, kRegisterFolderSetting, documentsFolder()), this);
    m_folder->setObjectName(QStringLiteral("edtFolder"));
    auto *folderButton = button(this, QStringLiteral("btnFolder"), QStringLiteral("&Folder…"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Miesiąc:"), this));
    top->addWidget(m_monthBox);
    top->addWidget(m_year);
    top->addWidget(show);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Folder plików:"), this));
    top->addWidget(m_folder, 1);
    top->addWidget(folderButton);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdRejestr"));
    // The grid is read-only and is rebuilt from the database on every refresh.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("lblRazem"));
    // Selectable, so the totals line can be copied.
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *printButton
        = button(this, QStringLiteral("btnDrukuj"), QStringLiteral("Po&dgląd wydruku"));
    auto *pdf = button(this, QStringLiteral("btnPdf"), QStringLiteral("Zapisz P&DF"));
    auto *csv = button(this, QStringLiteral("btnCsv"), QStringLiteral("Zapisz &CSV"));
    auto *jpk
        = button(this, QStringLiteral("btnJpk"), QStringLiteral("&Eksport JPK_V7M (sprzedaż)…"));
    auto *close = button(this, QStringLiteral("btnZamknij"), QStringLiteral("Zam&knij"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {printButton, pdf, csv, jpk})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_totals);
    layout->addLayout(buttons);

    // Every handler that may raise Error runs inside guarded.
    connect(show, &QPushButton::clicked, this, [this] { guarded([this] { refresh(); }); });
    connect(folderButton, &QPushButton::clicked, this,
            [this] { guarded([this] { chooseFolder(); }); });
    connect(printButton, &QPushButton::clicked, this, [this] { guarded([this] { preview(); }); });
    connect(pdf, &QPushButton::clicked, this, [this] { guarded([this] { savePdf(); }); });
    connect(csv, &QPushButton::clicked, this, [this] { guarded([this] { saveCsv(); }); });
    connect(jpk, &QPushButton::clicked, this, [this] { guarded([this] { exportJpk(); }); });
    // When the window sits in a parent widget, that container is closed, not just this widget.
    connect(close, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            this->close();
    });

    // The month the accountant asks for: the one before this one.
    setMonth(QDate::currentDate().addMonths(-1));
    // The first read goes through guarded too, so a failing database read does not escape the
    // constructor.
    guarded([this] { refresh(); });
}

// Index month − 1 matches the items added for months 1 to 12 in order. The day of the given date
// is ignored.
void TRejestrSprzedazy::setMonth(const QDate &month)
{
    m_monthBox->setCurrentIndex(month.month() - 1);
    m_year->setValue(month.year());
}

// Always day 1 of the chosen month and year, the form readSalesRegister and registerFileName are
// given.
QDate TRejestrSprzedazy::month() const
{
    return QDate(m_year->value(), m_monthBox->currentData().toInt(), 1);
}

void TRejestrSprzedazy::setFolder(const QString &folder)
{
    m_folder->setText(folder);
}

void TRejestrSprzedazy::refresh()
{
    // clear() removes the items and header labels, and the row count drops to 0 before the new
    // read.
    m_grid->clear();
    m_grid->setRowCount(0);
    // The register is emptied before reading, so if readSalesRegister throws, neither the grid nor
    // m_register keeps the previous month's rows.
    m_register = {};
    m_register = readSalesRegister(m_db, month());
    const QStringList titles = gridTitles();
    // The column count is recomputed on every refresh from gridTitles.
    m_grid->setColumnCount(int(titles.size()));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setRowCount(int(m_register.rows.size()));
    int r = 0;
    for (const RegisterRow &row : m_register.rows) {
        // The values follow gridTitles' order. A correction shows its number followed by the
        // corrected number. A buyer with a country other than empty or "PL" gets a prefix, so
        // country "DE" with id "123" shows "DE 123".
        QStringList values = {
            QString::number(r + 1),
            formatDate(row.issueDate),
            formatDate(row.saleDate),
            row.correction ? row.number + " (korekta do " + row.correctedNumber + ")" : row.number,
            row.ksefText(),
            row.buyerName,
            row.buyerCountry.isEmpty() || row.buyerCountry == "PL"
                ? row.buyerId
                : row.buyerCountry + ' ' + row.buyerId,
            row.gtu07 ? QStringLiteral("GTU_07") : QString()};
        // This is the count of the fixed columns. Every column from here on, plus the "Lp."
        // column, is aligned right.
        const int firstAmount = int(values.size());
        for (int i = 0; i < kRegisterRates; ++i) {
            // A VAT cell is added only for rates where rateHasVat holds, the same test gridTitles
            // uses, so each cell falls under its own title.
            values << csvAmount(row.net[size_t(i)]);
            if (rateHasVat(RegisterRate(i)))
                values << csvAmount(row.vat[size_t(i)]);
        }
        values << csvAmount(row.netTotal()) << csvAmount(row.vatTotal());
        for (int c = 0; c < values.size(); ++c) {
            auto *item = new QTableWidgetItem(values[c]);
            if (c >= firstAmount || c == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
        ++r;
    }
    m_grid->resizeColumnsToContents();
    // Brutto is the register's net total plus its VAT total. The count is the number of rows read.
    m_totals->setText(QStringLiteral("Dokumentów: %1.   Razem netto: %2 zł,   VAT: %3 zł,   "
                                     "brutto: %4 zł.")
                          .arg(m_register.rows.size())
                          .arg(csvAmount(m_register.netTotal()), csvAmount(m_register.vatTotal()),
                               csvAmount(m_register.netTotal() + m_register.vatTotal())));
}

// A person is named by first name and surname, a firm by its full name. ", NIP " and the number
// follow only when a NIP is stored.
QString TRejestrSprzedazy::workshopLine() const
{
    const JpkSettings s = readJpkSettings(m_db, m_config.userRecordKey());
    const QString name = s.person ? s.firstName + ' ' + s.surname : s.fullName;
    return s.nip.isEmpty() ? name : name + QStringLiteral(", NIP ") + s.nip;
}

// An empty folder or a path that is not a directory raises Error. A valid folder is stored as the
// setting before the file name is built from the month and extension, so it is kept even if the
// user later declines to overwrite.
QString TRejestrSprzedazy::filePath(const QString &extension) const
{
    const QString folder = m_folder->text().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw Error(QStringLiteral("Folder „%1” nie istnieje. Wybierz folder plików.").arg(folder));
    writeSetting(m_db, kRegisterFolderSetting, folder);
    return QDir(folder).filePath(registerFileName(month(), extension));
}

// True when no file is at the path, or when the user agrees to replace it.
bool TRejestrSprzedazy::mayWrite(const QString &path) const
{
    return !QFileInfo::exists(path)
        || messages().ask(QStringLiteral("Plik %1 już istnieje. Zastąpić go?")
                              .arg(QDir::toNativeSeparators(path)));
}

// The dialog returns an empty string on cancel, which leaves both the edit and the setting
// unchanged.
void TRejestrSprzedazy::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder plików"),
                                                             m_folder->text());
    if (!folder.isEmpty()) {
        m_folder->setText(folder);
        writeSetting(m_db, kRegisterFolderSetting, folder);
    }
}

// refresh runs first, so the preview shows the chosen month as the database holds it now, not the
// grid's last read.
void TRejestrSprzedazy::preview()
{
    refresh();
    report::previewWithWaitCursor(this, [this] {
        return layOutSalesRegister(m_register, workshopLine(), QDateTime::currentDateTime());
    });
}

// Returns the written path, or an empty string when the user declines to overwrite.
QString TRejestrSprzedazy::savePdf()
{
    refresh();
    const QString path = filePath(QStringLiteral(".pdf"));
    if (!mayWrite(path))
        return {};
    report::writePdf(layOutSalesRegister(m_register, workshopLine(), QDateTime::currentDateTime()),
                     path);
    messages().inform(
        QStringLiteral("Zapisano rejestr w pliku %1.").arg(QDir::toNativeSeparators(path)));
    return path;
}

QString TRejestrSprzedazy::saveCsv()
{
    refresh();
    const QString path = filePath(QStringLiteral(".csv"));
    if (!mayWrite(path))
        return {};
    // QSaveFile writes to a temporary file and replaces the target only on commit. A short write,
    // or an open or commit failure, raises Error before the target is replaced.
    const QByteArray bytes = salesRegisterCsv(m_register);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, file.errorString()));
    messages().inform(
        QStringLiteral("Zapisano rejestr w pliku %1.").arg(QDir::toNativeSeparators(path)));
    return path;
}

// Checks the folder first, then asks about earlier exports, and asks about overwriting last.
// Declining either question returns an empty string and writes nothing.
QString TRejestrSprzedazy::exportJpk()
{
    refresh();
    const QString path = filePath(QStringLiteral(".xml"));
    const QList<QDateTime> before = jpkExports(m_db, month());
    // Any earlier export of the month makes this file a correction. The question shows the first
    // timestamp in the list jpkExports returns.
    if (!before.isEmpty()
        && !messages().ask(
            QStringLiteral("JPK_V7M za %1 wyeksportowano już %2. Zapisać plik "
                           "korekty (cel złożenia 2)?")
                .arg(monthTitle(month().year(), month().month()), formatTimestamp(before.first()))))
        return {};
    if (!mayWrite(path))
        return {};
    // The settings are read fresh from the database, so changes saved in TUstawieniaJpk apply
    // without reopening this window.
    const JpkExportResult result
        = exportJpkSales(m_db, readJpkSettings(m_db, m_config.userRecordKey()), month(), path);
    messages().inform(QStringLiteral("Zapisano plik %1 (cel złożenia %2): wierszy sprzedaży %3, "
                                     "podatek należny %4 zł. Plik jest zgodny ze schematem "
                                     "JPK_V7M(3); zakupy i deklarację uzupełnia księgowa.")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(result.purpose)
                          .arg(result.rows)
                          .arg(csvAmount(result.tax)));
    return path;
}

// m_stored is read in the initialiser list, before any control is built, so every control below
// can start from it.
TUstawieniaJpk::TUstawieniaJpk(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : QWidget(parent)
    , m_db(db)
    , m_config(config)
    , m_stored(readJpkSettings(db, config.userRecordKey()))
{
    setObjectName(QStringLiteral("UstawieniaJpk"));
    setWindowTitle(QStringLiteral("Ustawienia JPK"));
    m_person = new QRadioButton(QStringLiteral("osoba fizyczna"), this);
    m_person->setObjectName(QStringLiteral("rbOsoba"));
    m_firm = new QRadioButton(QStringLiteral("firma (osoba niefizyczna)"), this);
    m_firm->setObjectName(QStringLiteral("rbFirma"));
    (m_stored.person ? m_person : m_firm)->setChecked(true);
    auto *kind = new QHBoxLayout;
    kind->addWidget(m_person);
    kind->addWidget(m_firm);
    kind->addStretch();
    const auto line = [this](const QString &name, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        return edit;
    };
    m_firstName = line(QStringLiteral("edtImie"), m_stored.firstName);
    m_surname = line(QStringLiteral("edtNazwisko"), m_stored.surname);
    // A stored birth date that is not valid shows the fixed fallback date instead.
    m_birthDate = datePicker(this, QStringLiteral("edtDataUrodzenia"),
                             m_stored.birthDate.isValid() ? m_stored.birthDate : QDate(1970, 1, 1));
    m_fullName = line(QStringLiteral("edtPelnaNazwa"), m_stored.fullName);
    m_email = line(QStringLiteral("edtEmail"), m_stored.email);
    m_office = new QComboBox(this);
    m_office->setObjectName(QStringLiteral("cmbUrzad"));
    m_office->addItem(QStringLiteral("(wybierz urząd)"), QString());
    // The first item carries an empty code. When the stored code is not found, findData gives −1
    // and qMax turns it into 0, which selects that first item.
    for (const auto &[code, name] : jpkTaxOffices())
        m_office->addItem(code + " – " + name, code);
    m_office->setCurrentIndex(qMax(0, m_office->findData(m_stored.taxOfficeCode)));
    // The KSeF start is a separate ISO-date setting. When it is missing or unreadable, the check
    // box starts unticked and the picker shows a fixed fallback date.
    const QDate ksefStart = QDate::fromString(readSetting(db, kKsefStartSetting), Qt::ISODate);
    m_ksefStartKnown = new QCheckBox(QStringLiteral("faktury w KSeF wystawiane od:"), this);
    m_ksefStartKnown->setObjectName(QStringLiteral("chkKsefOd"));
    m_ksefStartKnown->setChecked(ksefStart.isValid());
    m_ksefStart = datePicker(this, QStringLiteral("edtKsefOd"),
                             ksefStart.isValid() ? ksefStart : QDate(2027, 1, 1));
    auto *ksefRow = new QHBoxLayout;
    ksefRow->addWidget(m_ksefStartKnown);
    ksefRow->addWidget(m_ksefStart);
    ksefRow->addStretch();
    m_reverseCharge = new QComboBox(this);
    m_reverseCharge->setObjectName(QStringLiteral("cmbPoleOo"));
    m_reverseCharge->addItem(QStringLiteral("(nie wybrano – eksport odmówi)"), QString());
    for (const QString &field : kJpkReverseChargeFields)
        m_reverseCharge->addItem(field, field);
    // As with the office, an unknown stored field falls back to the first item, whose data is
    // empty.
    m_reverseCharge->setCurrentIndex(
        qMax(0, m_reverseCharge->findData(m_stored.reverseChargeField)));
    m_reverseCharge->setToolTip(QStringLiteral("Schemat JPK_V7M(3) nie ma pola sprzedawcy dla "
                                               "odwrotnego obciążenia w kraju: pole wybiera "
                                               "księgowa."));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Podatnik:"), kind);
    form->addRow(QStringLiteral("NIP:"),
                 new QLabel(m_stored.nip.isEmpty() ? QStringLiteral("(brak w „Dane użytkownika”)")
                                                   : m_stored.nip,
                            this));
    form->addRow(QStringLiteral("Imię:"), m_firstName);
    form->addRow(QStringLiteral("Nazwisko:"), m_surname);
    form->addRow(QStringLiteral("Data urodzenia:"), m_birthDate);
    form->addRow(QStringLiteral("Pełna nazwa:"), m_fullName);
    form->addRow(QStringLiteral("E-mail:"), m_email);
    form->addRow(QStringLiteral("Urząd skarbowy:"), m_office);
    form->addRow(QStringLiteral("KSeF:"), ksefRow);
    form->addRow(QStringLiteral("Sprzedaż „oo” w polu:"), m_reverseCharge);

    auto *saveButton = new QPushButton(QStringLiteral("&Zapisz"), this);
    saveButton->setObjectName(QStringLiteral("btnZapisz"));
    auto *close = new QPushButton(QStringLiteral("Zam&knij"), this);
    close->setObjectName(QStringLiteral("btnZamknij"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // Only m_person is connected, but the two radio buttons are exclusive, so it toggles whichever
    // one the user picks.
    connect(m_person, &QRadioButton::toggled, this, &TUstawieniaJpk::updateControls);
    connect(m_ksefStartKnown, &QCheckBox::toggled, this, &TUstawieniaJpk::updateControls);
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            this->close();
    });
    // Called once here, so the enabled states match the loaded values before any toggle.
    updateControls();
}

// Starts from m_stored, so fields with no control, such as the NIP, carry over unchanged. Disabled
// fields are copied as they stand.
JpkSettings TUstawieniaJpk::shownSettings() const
{
    JpkSettings s = m_stored;
    s.person = m_person->isChecked();
    s.firstName = m_firstName->text();
    s.surname = m_surname->text();
    s.birthDate = m_birthDate->date();
    s.fullName = m_fullName->text();
    s.email = m_email->text();
    s.taxOfficeCode = m_office->currentData().toString();
    s.reverseChargeField = m_reverseCharge->currentData().toString();
    return s;
}

void TUstawieniaJpk::updateControls()
{
    const bool person = m_person->isChecked();
    m_firstName->setEnabled(person);
    m_surname->setEnabled(person);
    m_birthDate->setEnabled(person);
    m_fullName->setEnabled(!person);
    // The picker can be used only while the date is marked as known.
    m_ksefStart->setEnabled(m_ksefStartKnown->isChecked());
}

// The settings and the KSeF start are written, and m_stored is updated, whatever
// jpkSettingsProblems finds. It returns true only when nothing is missing; otherwise it lists the
// gaps and returns false.
bool TUstawieniaJpk::save()
{
    const JpkSettings s = shownSettings();
    writeJpkSettings(m_db, s);
    if (m_ksefStartKnown->isChecked())
        writeSetting(m_db, kKsefStartSetting, m_ksefStart->date().toString(Qt::ISODate));
    else
        removeSetting(m_db, kKsefStartSetting);
    m_stored = s;
    const QStringList problems = jpkSettingsProblems(s);
    if (!problems.isEmpty()) {
        messages().inform(QStringLiteral("Zapisano. Do pliku JPK brakuje jeszcze:\n")
                          + problems.join('\n'));
        return false;
    }
    return true;
}

// Returns true only when the marks were saved and the dialog accepted. Cancel and the close box
// return false and write nothing.
bool editInvoiceKsefMarks(QWidget *parent, const QSqlDatabase &db, int invoiceKey,
                          const QString &invoiceNumber)
{
    const InvoiceKsefMarks marks = readInvoiceKsefMarks(db, invoiceKey);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ZnacznikiJpk"));
    dialog.setWindowTitle(QStringLiteral("Znaczniki JPK faktury ") + invoiceNumber);
    auto *failure = new QCheckBox(QStringLiteral("Wystawiona w czasie awarii KSeF ogłoszonej "
                                                 "przez Ministerstwo Finansów (OFF)"),
                                  &dialog);
    failure->setObjectName(QStringLiteral("chkOff"));
    failure->setChecked(marks.failure);
    failure->setToolTip(
        QStringLiteral("Nie dotyczy trybu offline24 ani zaplanowanej niedostępności "
                       "KSeF"));
    // Shows the number as typed before, with a placeholder giving the expected format.
    auto *number = new QLineEdit(marks.typedNumber, &dialog);
    number->setObjectName(QStringLiteral("edtNrKsef"));
    number->setPlaceholderText(QStringLiteral("NIP-RRRRMMDD-XXXXXXXXXXXX-XX"));
    number->setToolTip(QStringLiteral("Numer KSeF faktury przesłanej do KSeF poza programem"));
    auto *form = new QFormLayout;
    form->addRow(failure);
    form->addRow(QStringLiteral("Numer KSeF (przesłana ręcznie):"), number);
    auto *buttons
        = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("&Zapisz"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("btnZapisz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // accept runs only after setInvoiceKsefMarks returns. If it throws, the dialog is not accepted
    // and the user can correct the input or cancel.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        guarded([&] {
            setInvoiceKsefMarks(db, invoiceKey, failure->isChecked(), number->text());
            dialog.accept();
        });
    });
    // exec blocks until the dialog closes, and the dialog is freed when this function returns.
    return dialog.exec() == QDialog::Accepted;
}

// Two entries: the register under "Raporty", and the settings under "Ustawienia", which opens with
// maximised set to false.
QList<MenuEntry> vatRegisterMenuEntries()
{
    return {{.menu = "Raporty",
             .name = "actRejestrSprzedazy",
             .caption = "Rejestr &sprzedaży VAT",
             .hint = "Ewidencja sprzedaży VAT miesiąca: wydruk, CSV i JPK_V7M",
             .create =
                 [](const WindowContext &c) {
                     // The window is created without a parent. The menu code that receives it from
                     // create decides where it goes.
                     return new TRejestrSprzedazy(c.db, c.config);
                 }},
            {.menu = "Ustawienia",
             .name = "actUstawieniaJpk",
             .caption = "&JPK",
             .hint = "Dane podatnika do pliku JPK_V7M",
             .create = [](const WindowContext &c) { return new TUstawieniaJpk(c.db, c.config); },
             .maximised = false}};
}

} // namespace garo
