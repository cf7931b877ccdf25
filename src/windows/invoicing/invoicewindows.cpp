/*
 * Builds the invoice list window (TFaktury) and the dialog that shows one invoice (TFaktura), both
 * working on the qryFV dataset of a TdmfZW data module. TFaktury adds calculated KSeF, kind and
 * difference columns, attaches the date filter, opens qryFV and keeps a sums line under the grid
 * up to date. Activating a row opens TFaktura through ShowInvoice, and the list is then read again
 * on the same FV_ID. TFaktura binds read-only boxes to qryFV fields through a Binder, shows
 * positions from qryFVP and, for a plain invoice, payments from qryWplaty. Its buttons read FV_ID
 * at click time and pass it to the print, export, KSeF, UPO and correction routines, while qryFV's
 * signals keep its buttons and KSeF line in step with the current row.
 */
#include "invoicewindows.h"

#include "correctionwindows.h"
#include "ksefactions.h"
#include "ksefsending.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/invoicing/correction.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/workorders/dmfzw.h"
#include "modules/workorders/paymentrules.h"
#include "reports/invoiceprint.h"
#include "ui/binder.h"
#include "ui/editdialog.h"
#include "windows/search/filterdialogs.h"
#include "windows/search/listfilter.h"
#include "windows/vatregister/vatregisterwindows.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace garo {

namespace {

// The last columns of both grids: the amounts after the discount and the key, of the fields
// named with `prefix` ("FV_", "FVP_").
QList<GridColumn> amountColumns(const QString &prefix)
{
    // Both grids append these after their own columns, in this order, so the prefix "FVP_" yields
    // FVP_NETTO_R, FVP_KWOTA_VAT, FVP_BRUTTO and FVP_ID as the last four.
    return {numberColumn("Wart. netto", prefix + "NETTO_R", 85),
            numberColumn("Kwota VAT", prefix + "KWOTA_VAT", 80),
            numberColumn("Wart. brutto", prefix + "BRUTTO", 85),
            numberColumn("Nr sys.", prefix + "ID", 55)};
}

// The positions of an invoice; of a correction, each with the state it belongs to (before or
// after the correction).
RegisterDecl positionsDecl(bool correction)
{
    // The extra column for a correction, bound to the positions' clc_stan field.
    const QList<GridColumn> state {{.title = "Stan", .field = "clc_stan", .width = 95}};
    // Lp comes first, then the state column for a correction only, then six goods columns and the
    // four amount columns: 12 columns for a correction, 11 for a plain invoice.
    return {
        .objectName = "Pozycje",
        .keyField = "FVP_ID",
        .gridName = "grdPoz",
        // Sorted by the number on show, each position's rows stay in their order: before, after.
        .columns = QList<GridColumn> {numberColumn("Lp.", "FVP_LP", 35)}
            + (correction ? state : QList<GridColumn> {}) + QList<GridColumn> {
            {.title = "Kod tow. lub us.", .field = "FVP_KOD_TOW_US", .width = 110},
            {.title = "Towar lub usługa", .field = "FVP_NAZ_TOW_US", .width = 235},
            numberColumn("Cena", "FVP_CENA", 75),
            numberColumn("Ilość", "FVP_ILOSC", 50),
            {.title = "Jedn. miary", .field = "FVP_JM", .width = 70},
            numberColumn("% VAT", "clc_st_vat_skrot", 50),
        } + amountColumns("FVP_"),
        .actions = browseActions(),
        .toolbar = kBrowseToolbar,
    };
}

// The payments of an invoice.
RegisterDecl paymentsDecl()
{
    // Unlike positionsDecl it sets no actions or toolbar. New payments are added through the
    // dialog's addPayment button.
    return {
        .objectName = "Wplaty",
        .keyField = "WPL_ID",
        .gridName = "grdWplaty",
        .columns = {{.title = "Data wpłaty", .field = "WPL_DATA", .width = 85},
                    numberColumn("Kwota", "WPL_KWOTA", 85),
                    {.title = "Forma", .field = "WPL_FORMA", .width = 70},
                    {.title = "Uwagi", .field = "WPL_UWAGI", .width = 260}},
    };
}

// The edit form for one qryWplaty row: date, amount, form and remarks. The form is picked from
// dmf's qryFormyPlatn by its FORMA column and stored into WPL_FORMA. TFaktura opens qryFormyPlatn
// before the add-payment button exists.
EditDialogDecl paymentDialogDecl(TdmfZW *dmf)
{
    return {
        .objectName = "Wplata",
        .caption = "Wpłata",
        .fields = {{.kind = EditField::Date,
                    .label = "Data wpłaty:",
                    .field = "WPL_DATA",
                    .objectName = "dtpkrDataWplaty"},
                   {.label = "Kwota:",
                    .field = "WPL_KWOTA",
                    .objectName = "edtKwota",
                    .hint = "Kwota wpłaty; ujemna: zwrot pieniędzy nabywcy",
                    .suffix = "zł"},
                   {.kind = EditField::Lookup,
                    .label = "Forma płatności:",
                    .field = "WPL_FORMA",
                    .objectName = "lcmbxForma",
                    .list = dmf->qryFormyPlatn(),
                    .listField = "FORMA",
                    .keyField = "FORMA"},
                   {.label = "Uwagi:",
                    .field = "WPL_UWAGI",
                    .objectName = "edtUwagi",
                    .hint = "Czego dotyczy wpłata; przy zwrocie wymagane"}},
    };
}

// The group box owns a QFormLayout from the start, so addRow can fill it row by row.
QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    new QFormLayout(box);
    return box;
}

// The cast relies on the box having been made by group, whose layout is the QFormLayout created
// there.
void addRow(QGroupBox *group, const QString &label, QWidget *control)
{
    auto *form = static_cast<QFormLayout *>(group->layout());
    form->addRow(label, control);
}

} // namespace

TFaktura::TFaktura(TdmfZW *dmf, QWidget *parent)
    : QDialog(parent)
    , m_dmf(dmf)
    , m_binder(new Binder(dmf->qryFV(), this))
{
    setObjectName("Faktura");
    setWindowFlags(kModalWindowFlags);

    // The invoice as it is stored now, the same one current as before.
    Dataset &fv = *dmf->qryFV();
    if (fv.isOpen())
        refreshAndRelocate(fv, "FV_ID");
    else
        fv.open();
    // Fixed for the dialog's lifetime. It decides the caption, the two correction rows, the
    // positions' state column, whether the settlement group exists, and whether the Korekta button
    // is shown.
    m_correction = !fv.isNull("FV_KOR_FV_ID");
    // The caption ends in a blank: the window's own text.
    setWindowTitle(m_correction ? "Faktura korygująca" : "Faktura ");
    // Recorded before opening, so the destructor closes qryFVP only if it was closed before. An
    // opener that had it open keeps it open.
    m_closesPositions = !dmf->qryFVP()->isOpen();
    openIfClosed(*dmf->qryFVP());

    auto *top = new QGridLayout;
    // Each logical column takes two grid columns: the label goes in column*2, right-aligned, and
    // the box in column*2+1. Logical column 1 therefore uses grid columns 2 and 3, which is why
    // the stretch below is set on columns 1 and 3.
    const auto addTop = [this, top](int row, int column, const QString &label, QWidget *box) {
        top->addWidget(new QLabel(label, this), row, column * 2, Qt::AlignRight);
        top->addWidget(box, row, column * 2 + 1);
    };
    addTop(0, 0, "Nr faktury:", box("edtNrFaktury", "FV_NR", "Nr faktury"));
    // "wystaiwnia" is the window's own hint: kept on purpose, not a typing error.
    addTop(0, 1, "Data wystawienia:", box("edtDataFaktury", "FV_DATA", "Data wystaiwnia faktury"));
    addTop(1, 0, "Nr zlecenia:",
           box("edtNrZlecenia", "ZW_NR", "Nr zlecenia, do którego wystawiono fakturę"));
    addTop(1, 1, "Wystawił:", box("edtWystawil", "FV_OSB_WYSTAWCA"));
    // The KSeF row goes under the header rows: row 2 for an invoice, row 3 when a correction has
    // added its two extra rows.
    int nextRow = 2;
    if (m_correction) {
        addTop(2, 0, "Do faktury:", box("edtKorygowana", "FV_KOR_NR", "Nr faktury korygowanej"));
        addTop(2, 1, "Przyczyna:", box("edtPrzyczyna", "FV_KOR_PRZYCZYNA", "Przyczyna korekty"));
        nextRow = 3;
    }
    // Not bound to a field. updateKsef writes its text from the KSeF record and the invoice's
    // marks.
    m_ksef = new QLineEdit(this);
    m_ksef->setObjectName("edtKsef");
    m_ksef->setReadOnly(true);
    m_ksef->setToolTip("Stan faktury w Krajowym Systemie e-Faktur i jej numer KSeF");
    setInfoColour(m_ksef);
    top->addWidget(new QLabel("KSeF:", this), nextRow, 0, Qt::AlignRight);
    // Spans grid columns 1 to 3, so the state text has the full width of both box columns.
    top->addWidget(m_ksef, nextRow, 1, 1, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    QGroupBox *seller = group("Sprzedawca", this);
    addRow(seller, "Firma:", memo("memSpNazwa", "FV_SP_NAZWA"));
    addRow(seller, "Adres:", box("edtSpAdres", "FV_SP_ADRES"));
    addRow(seller, "Poczta:", box("edtSpKodPoczta", "FV_SP_KOD_POCZTA"));
    addRow(seller, "NIP:", box("edtSpNip", "FV_SP_NIP"));
    QGroupBox *buyer = group("Nabywca", this);
    addRow(buyer, "Firma:", memo("memNabNazwa", "FV_NAB_NAZWA"));
    addRow(buyer, "Adres:", box("edtNabAdres", "FV_NAB_ADRES"));
    addRow(buyer, "Poczta:", box("edtNabKodPoczta", "FV_NAB_KOD_POCZTA"));
    addRow(buyer, "NIP:", box("edtNabNip", "FV_NAB_NIP"));

    // A correction states the differences it makes.
    QGroupBox *value = group(m_correction ? "Różnica (korekta)" : "Wartość faktury", this);
    // The percent box and its "%" label share one layout. That layout goes straight into the form
    // because addRow here only takes a widget.
    auto *discount = new QHBoxLayout;
    discount->addWidget(box("edtRabatProcent", "FV_RABAT_PROCENT",
                            "Rabat udzielony nabywcy na przedmiotową usługę"));
    discount->addWidget(new QLabel("%", this));
    discount->addStretch();
    static_cast<QFormLayout *>(value->layout())->addRow("Rabat:", discount);
    addRow(value, "Wartość netto:",
           box("edtNettoR", "FV_NETTO_R", "Wartość netto faktury po uwzględnieniu rabatu"));
    addRow(value, "Kwota VAT:", box("edtKwotaVat", "FV_KWOTA_VAT", "Kwota VAT"));
    addRow(value, "Wartość brutto:",
           box("edtBrutto", "FV_BRUTTO", "Wartość brutto po uwzględnieniu rabatu"));
    // findChild looks the edits up by the object names given to box above, so the names here must
    // match those.
    for (const char *name : {"edtRabatProcent", "edtNettoR", "edtKwotaVat", "edtBrutto"}) {
        auto *edit = findChild<QLineEdit *>(QString::fromLatin1(name));
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(120);
    }

    QGroupBox *payment = group("Płatność", this);
    addRow(payment, "Forma:", box("edtFormaPlatn", "FV_FORMA_PLATN"));
    addRow(
        payment, "Termin płatności:",
        box("edtDataPlatn", "FV_DATA_PLATN", "Data, do której nabywca powinien dokonać płatności"));
    // "odziału" and "nalezy" are the window's own hints: kept on purpose, not typing errors.
    m_bank = box("edtBank", "FV_BANK", "Nazwa banku lub odziału banku sprzedawcy");
    addRow(payment, "Bank:", m_bank);
    m_account = box("edtBankRachunek", "FV_BANK_RACHUNEK",
                    "Nr rachunku bankowego sprzedawcy, na który nalezy dokonać płatności ");
    addRow(payment, "Rach. bank.:", m_account);
    // Greyed out, the two boxes look it: not on the informing colour.
    for (QLineEdit *edit : {m_bank, m_account}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Disabled, QPalette::Base,
                         palette.color(QPalette::Disabled, QPalette::Window));
        edit->setPalette(palette);
    }

    auto *parties = new QHBoxLayout;
    parties->addWidget(seller);
    parties->addWidget(buyer);
    auto *sums = new QHBoxLayout;
    sums->addWidget(value);
    // The payment group takes the spare width; the value group stays narrow because its edits are
    // capped at 120 pixels.
    sums->addWidget(payment, 1);

    // What the invoice has had and has left; a correction's part is on the invoice it corrects.
    QGroupBox *settlement = nullptr;
    if (!m_correction) {
        // The payment-form list feeds the payment dialog's lookup, and qryWplaty feeds the
        // payments grid. Both are opened only for a plain invoice.
        openIfClosed(*dmf->qryFormyPlatn());
        openIfClosed(*dmf->qryWplaty());
        settlement = new QGroupBox("Rozliczenie", this);
        settlement->setObjectName("grpRozliczenie");
        auto *rows = new QFormLayout;
        rows->addRow("Zapłacono:", box("edtZaplacono", "FV_ZAPLACONO", "Suma wpłat do faktury"));
        rows->addRow("Pozostało:",
                     box("edtPozostalo", "clc_pozostalo",
                         "Kwota pozostała do zapłaty (z korektami); ujemna: do zwrotu nabywcy"));
        rows->addRow("Stan:", box("edtStan", "clc_stan", "Stan rozliczenia faktury na dziś"));
        m_addPayment = new QPushButton("Dodaj &wpłatę…", this);
        m_addPayment->setObjectName("btnDodajWplate");
        m_addPayment->setToolTip("Zapisz wpłatę (lub zwrot) do tej faktury");
        // An empty label puts the button in the field column under the boxes.
        rows->addRow(QString(), m_addPayment);
        for (const char *name : {"edtZaplacono", "edtPozostalo"})
            findChild<QLineEdit *>(QString::fromLatin1(name))->setAlignment(Qt::AlignRight);
        // "po terminie (123 dni)" shown whole.
        findChild<QLineEdit *>("edtStan")->setMinimumWidth(170);
        // Passing false keeps the view from closing qryWplaty. The destructor does not close it
        // either, so it stays open after the dialog.
        m_payments = new RegisterView(paymentsDecl(), dmf->qryWplaty(), nullptr, this);
        m_payments->setClosesDataset(false);
        // Keeps the settlement group low so that the stretch goes to the positions grid.
        m_payments->setMaximumHeight(130);
        auto *line = new QHBoxLayout(settlement);
        line->addLayout(rows);
        line->addWidget(m_payments, 1);
        connect(m_addPayment, &QPushButton::clicked, this, &TFaktura::addPayment);
    }

    m_positions = new RegisterView(positionsDecl(m_correction), dmf->qryFVP(), nullptr, this);
    // The positions belong to the opener's module: closed here only when opened here.
    m_positions->setClosesDataset(false);

    m_print = new QPushButton("Drukuj", this);
    m_print->setObjectName("btnDrukuj");
    m_print->setToolTip("Drukuj fakturę");
    // The caption constant is shared with the list's actEksportKsef action, so both read the same.
    m_export = new QPushButton(kKsefExportCaption, this);
    m_export->setObjectName("btnEksportKsef");
    m_export->setToolTip("Zapisz fakturę jako plik XML do wysłania do KSeF");
    m_mail = new QPushButton("Wyślij e-&mailem", this);
    m_mail->setObjectName("btnEmail");
    m_mail->setToolTip("Wyślij fakturę w pliku PDF na adres e-mail nabywcy");
    m_sendKsef = new QPushButton(kKsefSendCaption, this);
    m_sendKsef->setObjectName("btnWyslijKsef");
    m_sendKsef->setToolTip("Wyślij fakturę do Krajowego Systemu e-Faktur");
    m_saveUpo = new QPushButton(kKsefSaveUpoCaption, this);
    m_saveUpo->setObjectName("btnZapiszUpo");
    m_saveUpo->setToolTip("Zapisz urzędowe poświadczenie odbioru faktury przez KSeF");
    auto *jpkMarks = new QPushButton("Znaczniki &JPK…", this);
    jpkMarks->setObjectName("btnZnacznikiJpk");
    jpkMarks->setToolTip("Awaria KSeF (OFF) albo numer KSeF faktury przesłanej ręcznie");
    m_correct = new QPushButton("&Korekta…", this);
    m_correct->setObjectName("btnKorekta");
    m_correct->setToolTip("Wystaw fakturę korygującą do tej faktury");
    // A correction cannot itself be corrected, so the button is hidden. updateControls still
    // toggles its enabled state.
    m_correct->setVisible(!m_correction);
    auto *close = new QPushButton("&Zamknij", this);
    close->setObjectName("btnZamknij");
    close->setToolTip("Zamknij formularz");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sendKsef);
    buttons->addWidget(m_saveUpo);
    buttons->addWidget(jpkMarks);
    buttons->addStretch();
    buttons->addWidget(m_correct);
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    buttons->addWidget(m_mail);
    buttons->addWidget(close);
    connect(m_sendKsef, &QPushButton::clicked, this, &TFaktura::sendToKsef);
    // The key is read when the button is clicked, not when the dialog is built; a null FV_ID does
    // nothing. updateKsef enables this button only when the record holds a UPO.
    connect(m_saveUpo, &QPushButton::clicked, this, [this] {
        guarded([this] {
            const QVariant key = m_dmf->qryFV()->value("FV_ID");
            if (!key.isNull())
                saveKsefUpo(this, m_dmf->database(), key.toInt());
        });
    });
    // Runs only when a row is current. When editInvoiceKsefMarks returns true, updateKsef runs
    // again, so the KSeF line and send button reflect a typed number or the OFF mark.
    connect(jpkMarks, &QPushButton::clicked, this, [this] {
        guarded([this] {
            const Dataset &fv = *m_dmf->qryFV();
            if (fv.currentRow() >= 0
                && editInvoiceKsefMarks(this, m_dmf->database(), fv.value("FV_ID").toInt(),
                                        fv.text("FV_NR")))
                updateKsef();
        });
    });
    connect(m_print, &QPushButton::clicked, this, &TFaktura::print);
    connect(m_correct, &QPushButton::clicked, this, &TFaktura::correct);
    connect(m_export, &QPushButton::clicked, this, &TFaktura::exportInvoice);
    connect(m_mail, &QPushButton::clicked, this, &TFaktura::sendByEmail);
    // Closing rejects the dialog, which ends the exec call in ShowInvoice.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Top to bottom: header grid, seller and buyer, value and payment, the settlement (plain
    // invoice only), the positions with all spare height, then the buttons.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(parties);
    layout->addLayout(sums);
    if (settlement)
        layout->addWidget(settlement);
    layout->addWidget(m_positions, 1);
    layout->addLayout(buttons);

    // These three qryFV signals keep the buttons and the KSeF line in step with the current row;
    // the destructor disconnects them.
    connect(&fv, &Dataset::currentRowChanged, this, &TFaktura::updateControls);
    connect(&fv, &Dataset::rowsReset, this, &TFaktura::updateControls);
    connect(&fv, &Dataset::rowDataChanged, this, &TFaktura::updateControls);
    updateControls();
    // The keys move in the positions from the start.
    m_positions->grid()->setFocus();
    // A correction has no settlement group, so it opens 140 pixels lower.
    resize(980, m_correction ? 720 : 860);
}

TFaktura::~TFaktura()
{
    // qryFV belongs to dmf and is not closed here, so every connection from it to this dialog is
    // cut before the dialog goes away.
    m_dmf->qryFV()->disconnect(this);
    if (m_closesPositions)
        closeIfOpen(*m_dmf->qryFVP());
}

QLineEdit *TFaktura::box(const QString &name, const QString &field, const QString &hint)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    m_binder->bind(edit, field);
    m_binder->setReadOnly(edit, true);
    setInfoColour(edit);
    return edit;
}

QPlainTextEdit *TFaktura::memo(const QString &name, const QString &field)
{
    auto *edit = new QPlainTextEdit(this);
    edit->setObjectName(name);
    m_binder->bind(edit, field);
    m_binder->setReadOnly(edit, true);
    setInfoColour(edit);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
    return edit;
}

void TFaktura::updateControls()
{
    const Dataset &fv = *m_dmf->qryFV();
    const bool transfer = fv.value("FV_FORMA_PLATN").toString() == kPaymentTransfer;
    m_bank->setEnabled(transfer);
    m_account->setEnabled(transfer);
    const bool shown = fv.isOpen() && fv.currentRow() >= 0;
    m_print->setEnabled(shown);
    m_export->setEnabled(shown);
    m_mail->setEnabled(shown);
    m_correct->setEnabled(shown);
    if (m_addPayment)
        m_addPayment->setEnabled(shown);
    updateKsef();
}

void TFaktura::updateKsef()
{
    const Dataset &fv = *m_dmf->qryFV();
    std::optional<KsefRecord> record;
    QString text;
    bool uploadedByHand = false;
    if (fv.isOpen() && fv.currentRow() >= 0 && !fv.value("FV_ID").isNull()) {
        const int key = fv.value("FV_ID").toInt();
        guarded([&] {
            record = readKsefRecord(m_dmf->database(), key);
            text = ksefStateText(m_dmf->database(), key);
            const InvoiceKsefMarks marks = readInvoiceKsefMarks(m_dmf->database(), key);
            uploadedByHand = !marks.typedNumber.isEmpty();
            // Uploaded by hand, it waits for nothing: the typed number is its state.
            if (uploadedByHand && (!record || record->status != KsefStatus::Accepted))
                text = QStringLiteral("przesłana ręcznie, nr KSeF ") + marks.typedNumber;
            else if (uploadedByHand)
                text += QStringLiteral("; numer wpisany ręcznie: ") + marks.typedNumber;
            if (marks.failure)
                text += QStringLiteral("; OFF (wystawiona w czasie awarii KSeF)");
        });
    }
    // Starting the cursor at 0 shows the beginning of a long state text.
    m_ksef->setText(text);
    m_ksef->setCursorPosition(0);
    // An invoice uploaded to KSeF by hand is never sent again.
    m_sendKsef->setEnabled(!text.isEmpty() && !uploadedByHand
                           && (!record || record->status != KsefStatus::Accepted));
    // The send button (above) also needs non-empty text, which is empty when no invoice is
    // current. The UPO button needs a record with a non-empty upo.
    m_saveUpo->setEnabled(record && !record->upo.isEmpty());
}

void TFaktura::sendToKsef()
{
    guarded([this] {
        const QVariant key = m_dmf->qryFV()->value("FV_ID");
        if (key.isNull())
            return;
        sendInvoicesToKsef(this, m_dmf->database(), m_dmf->config(), {key.toInt()});
        updateKsef();
    });
}

void TFaktura::correct()
{
    guarded([this] {
        const QVariant key = m_dmf->qryFV()->value("FV_ID");
        if (key.isNull())
            return;
        const int made = MakeCorrection(this, m_dmf->database(), m_dmf->config(), key.toInt());
        if (made != 0)
            messages().inform(QStringLiteral("Wystawiono fakturę korygującą %1.")
                                  .arg(documentNumber(m_dmf->database(), made)));
    });
}

void TFaktura::addPayment()
{
    guarded([this] {
        Dataset &fv = *m_dmf->qryFV();
        if (fv.value("FV_ID").isNull() || m_correction)
            return;
        Dataset &payments = *m_dmf->qryWplaty();
        payments.append();
        EditDialog dialog(&payments, paymentDialogDecl(m_dmf), this);
        dialog.setAfterSave([&fv] { refreshAndRelocate(fv, "FV_ID"); });
        dialog.exec();
    });
}

void TFaktura::print()
{
    guarded([this] {
        const QVariant key = m_dmf->qryFV()->value("FV_ID");
        if (!key.isNull())
            previewInvoice(this, m_dmf->database(), key.toInt());
    });
}

void TFaktura::exportInvoice()
{
    guarded([this] {
        const QVariant key = m_dmf->qryFV()->value("FV_ID");
        if (!key.isNull())
            exportInvoiceToKsefFile(this, m_dmf->database(), key.toInt());
    });
}

void ShowInvoice(QWidget *owner, TdmfZW *dmf)
{
    TFaktura window(dmf, owner);
    window.exec();
}

static RegisterDecl invoicesDecl()
{
    const ActionList items = kNavigation
        + ActionList {"-", "actViewInvoice", "-", ActionKind::Delete}
        + ActionList {ActionKind::Refresh, "-", "actFilterEdit", "actFiltr", "-", "actSzukaj"}
        + ActionList {"-", "actEksportKsef", "actWyslijKsef"};
    return {
        .objectName = "Faktury",
        .caption = "Faktury zleceń warsztatowych",
        .clientSize = QSize(1000, 520),
        .keyField = "FV_ID",
        .columns = QList<GridColumn> {
            {.title = "Nr faktury", .field = "FV_NR", .width = 100},
            {.title = "Rodzaj", .field = "clc_rodzaj", .width = 50},
            {.title = "Do faktury", .field = "FV_KOR_NR", .width = 80},
            {.title = "Data faktury", .field = "FV_DATA", .width = 80},
            {.title = "Nabywca", .field = "FV_NAB_NAZWA", .width = 190},
            {.title = "NIP nabywcy", .field = "FV_NAB_NIP", .width = 85},
            numberColumn("Termin płatn. [dni]", "FV_TERM_PLATN_DN", 115),
            {.title = "Data płatn.", .field = "FV_DATA_PLATN", .width = 80},
            {.title = "Nr zlecenia war.", .field = "ZW_NR", .width = 100},
            numberColumn("Rabat [%]", "FV_RABAT_PROCENT", 65),
            {.title = "KSeF", .field = "clc_ksef", .width = 150},
        } + amountColumns("FV_") + QList<GridColumn> {
            numberColumn("Różnica brutto", "clc_roznica", 95),
            numberColumn("Zapłacono", "FV_ZAPLACONO", 85),
            numberColumn("Pozostało", "clc_pozostalo", 85),
            {.title = "Stan", .field = "clc_stan", .width = 150},
        },
        .menuTitle = "&Faktury",
        .actions = QList<ActionDecl> {
            {.kind = ActionKind::First},
            {.kind = ActionKind::Prior},
            {.kind = ActionKind::Next},
            {.kind = ActionKind::Last},
            {.kind = ActionKind::Delete},
            {.kind = ActionKind::Custom,
             .name = "actViewInvoice",
             .caption = "Przeglądaj fa&kturę",
             .shortcut = QKeySequence("Ctrl+V"),
             .run = [](RegisterView &view) { static_cast<TFaktury &>(view).viewInvoice(); }},
            {.kind = ActionKind::Refresh},
            // "Szukaj zlecenia warsztatowego" is the list's own hint: kept as it stands.
            {.kind = ActionKind::Search,
             .name = "actSzukaj",
             .hint = "Szukaj zlecenia warsztatowego"},
            {.kind = ActionKind::Post},
            {.kind = ActionKind::Cancel},
            {.kind = ActionKind::Custom,
             .name = "actEksportKsef",
             .caption = kKsefExportCaption,
             .hint = "Zapisz pokazane na liście faktury jako pliki XML do wysłania do KSeF",
             .run = [](RegisterView &view) { static_cast<TFaktury &>(view).exportListed(); },
             .enabled = [](RegisterView &view) { return view.dataset()->rowCount() > 0; }},
            {.kind = ActionKind::Custom,
             .name = "actWyslijKsef",
             .caption = kKsefSendWaitingCaption,
             .hint = "Wyślij do KSeF wszystkie faktury, których KSeF jeszcze nie przyjął",
             .run = [](RegisterView &view) { static_cast<TFaktury &>(view).sendWaiting(); }},
        } + filterActions(),
        .toolbar = items,
        .menu = items,
    };
}

TFaktury::TFaktury(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TFaktury(new TdmfZW(db, config), parent)
{
}

TFaktury::TFaktury(TdmfZW *dmf, QWidget *parent)
    : RegisterView(invoicesDecl(), dmf->qryFV(), dmf, parent)
    , m_dmf(dmf)
{
    // Invoices dated within 14 days of today, until the user chooses otherwise; set ahead of
    // the first read, which then leaves the other invoices in the database.
    new ListFilter<TFV_DF>(this);
    // The KSeF column: the number once accepted, otherwise the status.
    Dataset &fv = *dmf->qryFV();
    // The calculated fields and their handler are set up before fv.open() below.
    fv.addCalculatedField("clc_ksef", FieldType::Text, 40).setLabel("KSeF");
    // A correction: its kind and the difference it makes (its amounts are differences).
    fv.addCalculatedField("clc_rodzaj", FieldType::Text, 8).setLabel("Rodzaj");
    fv.addCalculatedField("clc_roznica", FieldType::Double).setDisplayFormat("0.00");
    // Runs for each row with dmf's today. Example: a row with FV_KOR_FV_ID set and FV_BRUTTO
    // -20.05 gets clc_rodzaj "KOR" and clc_roznica -20.05; a plain invoice gets "VAT" and a null
    // difference. clc_ksef shows the ToSend status text for a null KF_STATUS, KF_NR_KSEF once
    // Accepted, and otherwise the status's own text.
    fv.setCalcHandler([dmf](CalcRow &row) {
        setSettlementColumns(row, dmf->today());
        const bool correction = !row.isNull("FV_KOR_FV_ID");
        row.setValue("clc_rodzaj", correction ? QStringLiteral("KOR") : QStringLiteral("VAT"));
        row.setValue("clc_roznica", correction ? row.value("FV_BRUTTO") : QVariant());
        const QVariant status = row.value("KF_STATUS");
        row.setValue("clc_ksef",
                     status.isNull() ? ksefStatusText(KsefStatus::ToSend)
                         : status.toInt() == int(KsefStatus::Accepted)
                         ? row.text("KF_NR_KSEF")
                         : ksefStatusText(KsefStatus(status.toInt())));
    });
    // The label goes into RegisterView's layout under the grid. The four signals cover a re-read,
    // an edit, an insert and a removal.
    m_sums = new QLabel(this);
    m_sums->setObjectName("lblSumy");
    layout()->addWidget(m_sums);
    connect(&fv, &Dataset::rowsReset, this, &TFaktury::updateSums);
    connect(&fv, &Dataset::rowDataChanged, this, &TFaktury::updateSums);
    connect(&fv, &Dataset::rowInserted, this, &TFaktury::updateSums);
    connect(&fv, &Dataset::rowRemoved, this, &TFaktury::updateSums);
    fv.open();
    // Filled once after the first read, since open alone may not emit a signal connected above.
    updateSums();
    // Activating a row opens the viewer on it.
    connect(this, &RegisterView::rowActivated, this, &TFaktury::viewInvoice);
}

QString TFaktury::sumsText() const
{
    const Dataset &fv = *m_dmf->qryFV();
    const int gross = fv.fieldIndex("FV_BRUTTO");
    const int due = fv.fieldIndex("FV_NALEZNE");
    const int paid = fv.fieldIndex("FV_ZAPLACONO");
    qint64 sumGross = 0, sumPaid = 0, sumLeft = 0;
    for (int row = 0; row < fv.rowCount(); ++row) {
        // A correction's gross is its difference; what it changes is left on its invoice.
        sumGross += grosze(fv.value(row, gross).toDouble());
        if (fv.value(row, due).isNull())
            continue;
        sumPaid += grosze(fv.value(row, paid).toDouble());
        sumLeft += grosze(fv.value(row, due).toDouble()) - grosze(fv.value(row, paid).toDouble());
    }
    return QStringLiteral("Pokazane faktury: %1; brutto %2 zł, zapłacono %3 zł, pozostało %4 zł")
        .arg(fv.rowCount())
        .arg(moneyText(sumGross), moneyText(sumPaid), moneyText(sumLeft));
}

void TFaktury::updateSums()
{
    // An empty line while qryFV is closed.
    m_sums->setText(m_dmf->qryFV()->isOpen() ? sumsText() : QString());
}

QList<int> TFaktury::listedInvoices() const
{
    const Dataset &fv = *m_dmf->qryFV();
    const int column = fv.fieldIndex("FV_ID");
    QList<int> keys;
    for (int row = 0; row < fv.rowCount(); ++row)
        keys << fv.value(row, column).toInt();
    return keys;
}

void TFaktury::viewInvoice()
{
    guarded([this] {
        ShowInvoice(this, m_dmf);
        // A correction made from the invoice joins the list.
        refreshAndRelocate(*m_dmf->qryFV(), "FV_ID");
        updateActions();
    });
}

void TFaktury::sendWaiting()
{
    guarded([this] {
        sendInvoicesToKsef(this, m_dmf->database(), m_dmf->config(),
                           invoicesAwaitingKsef(m_dmf->database()));
        refreshAndRelocate(*m_dmf->qryFV(), "FV_ID");
        updateActions();
    });
}

void TFaktury::exportListed()
{
    guarded([this] { exportInvoicesToKsefFolder(this, m_dmf->database(), listedInvoices()); });
}

MenuEntry invoiceMenuEntry()
{
    return {.menu = "Warsztat",
            .name = "actFaktury",
            .caption = "&Faktury",
            .hint = "Faktury wystawione na podstawie zlecenia warsztatowego",
            .create = [](const WindowContext &c) {
                return new TFaktury(c.db, c.config);
            }};
}

} // namespace garo
