/*
 * Builds the modal dialog for correcting one invoice. A TdmfKorekta loaded for the invoice key
 * supplies two things: the invoice's state, which fills the header and buyer boxes, and the
 * positions query, which an editable RegisterView shows. That view's custom actions reach back to
 * the dialog through its top-level window. Every change to the positions recomputes the totals
 * before, after and their difference. Saving refuses a changed NIP; otherwise it hands the date,
 * reason, type and buyer fields to the module and keeps the returned key, which MakeCorrection
 * returns once the dialog closes.
 */
#include "correctionwindows.h"

#include "data/dataset.h"
#include "data/format.h"
#include "data/messages.h"
#include "modules/catalogue/dmfasortyment.h"
#include "modules/customers/dmfkontrahenci.h"
#include "modules/invoicing/dmfkorekta.h"
#include "ui/dialogbuttons.h"
#include "ui/editdialog.h"
#include "ui/fieldrows.h"
#include "ui/registerview.h"
#include "windows/catalogue/cataloguewindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace garo {

namespace {

// The reasons a workshop gives most often; any other may be typed.
const QStringList kReasons {
    QStringLiteral("Zwrot części"),
    QStringLiteral("Zmiana ceny uzgodniona po wystawieniu faktury"),
    QStringLiteral("Rabat udzielony po wystawieniu faktury"),
    QStringLiteral("Błędna stawka VAT"),
    QStringLiteral("Błędne dane nabywcy"),
    QStringLiteral("Anulowanie faktury (korekta do zera)"),
};

// The custom actions cast view.window() to TKorekta. This holds because the view is built only
// inside TKorekta's constructor as the dialog's child, so its window is the dialog.
RegisterDecl positionsDecl()
{
    const ActionList items {"actDodajUsluge",
                            "actDodajCzesc",
                            ActionKind::Delete,
                            "-",
                            ActionKind::Post,
                            ActionKind::Cancel,
                            "-",
                            "actDoZera"};
    // The editable FVP_ columns sit next to the columns titled "przed" (the PRZED_ fields), which
    // hold the values before. The declaration gives only a toolbar, no menu.
    return {
        .objectName = "PozycjeKorekty",
        .gridName = "grdPoz",
        .columns = QList<GridColumn> {
            numberColumn("Lp.", "FVP_LP", 35),
            {.title = "Kod", .field = "FVP_KOD_TOW_US", .width = 115},
            {.title = "Towar lub usługa", .field = "FVP_NAZ_TOW_US", .width = 200},
            numberColumn("Ilość", "FVP_ILOSC", 50),
            {.title = "Jm", .field = "FVP_JM", .width = 40},
            numberColumn("Cena", "FVP_CENA", 70),
            {.title = "VAT", .field = "FVP_STAWKA_VAT_STR", .width = 50},
            numberColumn("Netto", "clc_netto", 75),
            numberColumn("VAT", "clc_vat", 65),
            numberColumn("Brutto", "clc_brutto", 75),
            numberColumn("Ilość przed", "PRZED_ILOSC", 70),
            numberColumn("Cena przed", "PRZED_CENA", 70),
            {.title = "VAT przed", .field = "PRZED_STAWKA", .width = 60},
            numberColumn("Brutto przed", "PRZED_BRUTTO", 80),
        },
        .editableGrid = true,
        .sortOnShow = false,
        .actions = QList<ActionDecl> {
            {.kind = ActionKind::Delete, .hint = "Usuń pozycję z faktury"},
            {.kind = ActionKind::Post},
            {.kind = ActionKind::Cancel},
            {.kind = ActionKind::Custom,
             .name = "actDodajUsluge",
             .caption = "Dodaj &usługę…",
             .hint = "Dodaj do faktury czynność obsługową z katalogu",
             .run = [](RegisterView &view) {
                 static_cast<TKorekta *>(view.window())->addService();
             }},
            {.kind = ActionKind::Custom,
             .name = "actDodajCzesc",
             .caption = "Dodaj &część…",
             .hint = "Dodaj do faktury część lub materiał z katalogu",
             .run = [](RegisterView &view) {
                 static_cast<TKorekta *>(view.window())->addPart();
             }},
            {.kind = ActionKind::Custom,
             .name = "actDoZera",
             .caption = "Do &zera",
             .hint = "Korekta do zera: usuń wszystkie pozycje (anulowanie faktury)",
             .run = [](RegisterView &view) {
                 static_cast<TKorekta *>(view.window())->toZero();
             }},
        },
        .toolbar = items,
    };
}

// Used only for display: the Decimal goes through double to formatNumber with kAmountFormat.
QString money(const Decimal &value)
{
    return formatNumber(value.toDouble(), kAmountFormat);
}

} // namespace

TKorekta::TKorekta(const QSqlDatabase &db, const Config &config, int invoiceKey, QWidget *parent)
    : QDialog(parent)
    , m_dmf(new TdmfKorekta(db, invoiceKey, this))
    , m_config(config)
{
    setObjectName("Korekta");
    setWindowTitle("Faktura korygująca");
    setWindowFlags(kModalWindowFlags);
    // A reference into the module's state, read here for the header and buyer boxes and read again
    // later in save.
    const InvoiceState &state = m_dmf->state();

    // With 2 earlier corrections the header ends in " (stan po 2. korekcie)"; with 0 nothing is
    // appended. Plain text keeps the number and date from being read as markup.
    auto *invoice
        = new QLabel(QStringLiteral("Korekta faktury nr %1 z dnia %2%3")
                         .arg(state.invoiceNumber, formatDate(state.invoiceDate),
                              state.corrections > 0
                                  ? QStringLiteral(" (stan po %1. korekcie)").arg(state.corrections)
                                  : QString()),
                     this);
    invoice->setObjectName("lblFaktura");
    invoice->setTextFormat(Qt::PlainText);

    m_date = datePicker(this, "dtpkrData", QDate::currentDate());
    m_date->setToolTip("Data wystawienia faktury korygującej");
    m_type = new QComboBox(this);
    m_type->setObjectName("cmbTyp");
    m_type->setToolTip("Kiedy korekta wpływa na rozliczenie VAT");
    // Each item's data is the enum as an int, which save reads back through currentData, so the
    // item order can change without breaking save.
    for (const CorrectionType type :
         {CorrectionType::AtInvoiceDate, CorrectionType::AtCorrectionDate,
          CorrectionType::AtOtherDate})
        m_type->addItem(correctionTypeText(type), int(type));
    // Index 1 is AtCorrectionDate, the second item added above.
    m_type->setCurrentIndex(1);
    m_reason = new QComboBox(this);
    m_reason->setObjectName("cmbPrzyczyna");
    m_reason->setEditable(true);
    m_reason->addItems(kReasons);
    // No reason is selected at first, so the text starts empty; toZero checks for that before
    // filling in the cancellation reason.
    m_reason->setCurrentIndex(-1);
    m_reason->setToolTip("Przyczyna korekty: wybierz z listy albo wpisz własną");
    m_reason->setMinimumWidth(360);

    auto *head = new QFormLayout;
    head->addRow("Data korekty:", m_date);
    head->addRow("Typ korekty:", m_type);
    head->addRow("Przyczyna korekty:", m_reason);

    auto *buyer = new QGroupBox("Nabywca", this);
    auto *buyerForm = new QFormLayout(buyer);
    // The buyer boxes start from the invoice's current state, and save compares the NIP box
    // against that state.
    m_buyerName = buyerBox("edtNabNazwa", state.buyerName);
    m_buyerAddress = buyerBox("edtNabAdres", state.buyerAddress);
    m_buyerPostcode = buyerBox("edtNabKodPoczta", state.buyerPostcodeLine);
    m_buyerNip = buyerBox("edtNabNip", state.buyerNip);
    m_buyerNip->setToolTip("Błędnego NIP nie poprawia się korektą: wystaw korektę do zera i"
                           " nową fakturę");
    buyerForm->addRow("Firma:", m_buyerName);
    buyerForm->addRow("Adres:", m_buyerAddress);
    buyerForm->addRow("Poczta:", m_buyerPostcode);
    buyerForm->addRow("NIP:", m_buyerNip);

    auto *top = new QHBoxLayout;
    top->addLayout(head, 1);
    top->addWidget(buyer, 1);

    m_positions = new RegisterView(positionsDecl(), m_dmf->qryKorPoz(), nullptr, this);

    auto *totals = new QGroupBox("Wartość", this);
    totals->setObjectName("grpWartosc");
    auto *grid = new QGridLayout(totals);
    const QStringList columns {"Netto", "VAT", "Brutto"};
    const QStringList rows {"Przed korektą:", "Po korekcie:", "Różnica:"};
    const QStringList names {"Przed", "Po", "Roznica"};
    // Labels get names such as "lblRoznicaBrutto" for row 2, column 2. Rows are before, after and
    // difference; columns are net, VAT and gross, the same order updateTotals writes in.
    for (int c = 0; c < 3; ++c) {
        auto *title = new QLabel(columns[c], totals);
        title->setAlignment(Qt::AlignRight);
        grid->addWidget(title, 0, c + 1);
    }
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r], totals), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto *value = new QLabel(totals);
            value->setObjectName("lbl" + names[r] + columns[c]);
            value->setAlignment(Qt::AlignRight);
            value->setMinimumWidth(90);
            if (r == 2) {
                QFont bold = value->font();
                bold.setBold(true);
                value->setFont(bold);
            }
            grid->addWidget(value, r + 1, c + 1);
        }
    }
    // Each label was created with the group box as its parent, so findChild finds it by the name
    // given above.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_totals[r][c] = totals->findChild<QLabel *>("lbl" + names[r] + columns[c]);

    auto *box = new QDialogButtonBox(this);
    QPushButton *save = addDialogButton(box,
                                        {.caption = "&Zapisz",
                                         .objectName = "btnZapisz",
                                         .role = QDialogButtonBox::AcceptRole,
                                         .hint = "Wystaw fakturę korygującą"});
    addDialogButton(box,
                    {.caption = "&Anuluj",
                     .objectName = "btnAnuluj",
                     .role = QDialogButtonBox::RejectRole,
                     .hint = "Zamknij bez wystawiania korekty"});
    // "Zapisz" is wired to save rather than to the box's accepted signal. The dialog therefore
    // closes only through the accept() at the end of a successful save.
    connect(save, &QPushButton::clicked, this, &TKorekta::save);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(totals);
    bottom->addStretch();
    bottom->addWidget(box, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(invoice);
    layout->addLayout(top);
    layout->addWidget(m_positions, 1);
    layout->addLayout(bottom);

    Dataset &ds = *m_dmf->qryKorPoz();
    // Any edit, insertion, removal or reset of the positions recomputes the totals. The call below
    // fills them once before any of these signals fires.
    for (auto signal : {&Dataset::rowDataChanged, &Dataset::rowRemoved, &Dataset::rowInserted})
        connect(&ds, signal, this, &TKorekta::updateTotals);
    connect(&ds, &Dataset::rowsReset, this, &TKorekta::updateTotals);
    updateTotals();
    resize(1100, 680);
}

QLineEdit *TKorekta::buyerBox(const QString &name, const QString &text)
{
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    // Putting the cursor at 0 shows the start of a long prefilled text rather than its end.
    edit->setCursorPosition(0);
    return edit;
}

// Reads both totals from the module on every call rather than keeping them. The third row is
// totalsDifference of after and before, and the "Netto" column shows netDiscounted.
void TKorekta::updateTotals()
{
    const AmountTotals before = m_dmf->totalsBefore();
    const AmountTotals after = m_dmf->totalsAfter();
    const AmountTotals difference = totalsDifference(after, before);
    const AmountTotals *rows[3] = {&before, &after, &difference};
    for (int r = 0; r < 3; ++r) {
        m_totals[r][0]->setText(money(rows[r]->netDiscounted));
        m_totals[r][1]->setText(money(rows[r]->vat));
        m_totals[r][2]->setText(money(rows[r]->gross));
    }
}

// The catalogue module lives only inside this call. A position is added only if the lookup was
// accepted with a current row, so cancelling or an empty selection adds nothing.
void TKorekta::addService()
{
    guarded([this] {
        TdmfAsortyment catalogue(m_dmf->database(), m_config);
        TCoLW lookup(&catalogue, this);
        if (lookup.exec() == QDialog::Accepted && catalogue.qryAsortyment()->currentRow() >= 0)
            m_dmf->addCatalogueItem(*catalogue.qryAsortyment());
    });
}

// Works like addService, except that the parts lookup TMatCzeLW also takes a customers module on
// the same connection and config.
void TKorekta::addPart()
{
    guarded([this] {
        TdmfAsortyment catalogue(m_dmf->database(), m_config);
        TdmfKontrahenci customers(m_dmf->database(), m_config);
        TMatCzeLW lookup(&catalogue, &customers, this);
        if (lookup.exec() == QDialog::Accepted && catalogue.qryAsortyment()->currentRow() >= 0)
            m_dmf->addCatalogueItem(*catalogue.qryAsortyment());
    });
}

// Declining the question leaves the positions untouched. After removal, a blank reason becomes the
// last entry of kReasons, the cancellation one; a reason already typed or chosen stays.
void TKorekta::toZero()
{
    guarded([this] {
        if (!messages().ask(QStringLiteral("Usunąć wszystkie pozycje faktury (korekta do"
                                           " zera)?")))
            return;
        m_dmf->removeAll();
        if (m_reason->currentText().trimmed().isEmpty())
            m_reason->setCurrentText(kReasons.last());
    });
}

// If the NIP differs once normalizedNip is applied to both sides, the save stops with
// kWrongNipCorrection and focus moves to the NIP box; nothing reaches the module.
void TKorekta::save()
{
    guarded([this] {
        // A wrong NIP is not corrected: the invoice goes to zero and a new one is issued.
        if (normalizedNip(m_buyerNip->text()) != normalizedNip(m_dmf->state().buyerNip)) {
            messages().error(kWrongNipCorrection);
            m_buyerNip->setFocus();
            return;
        }
        // The key is stored before accept(), so MakeCorrection can read it once exec returns.
        // accept() is reached only after the module's save has returned.
        m_correctionKey = m_dmf->save({
            .date = m_date->date(),
            .reason = m_reason->currentText(),
            .type = CorrectionType(m_type->currentData().toInt()),
            .buyerName = m_buyerName->text(),
            .buyerAddress = m_buyerAddress->text(),
            .buyerPostcodeLine = m_buyerPostcode->text(),
            .buyerNip = m_buyerNip->text(),
        });
        accept();
    });
}

// A cancelled dialog never runs save, so the key keeps its initial value of 0.
int MakeCorrection(QWidget *owner, const QSqlDatabase &db, const Config &config, int invoiceKey)
{
    TKorekta window(db, config, invoiceKey, owner);
    window.exec();
    return window.correctionKey();
}

} // namespace garo
