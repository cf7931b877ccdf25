/*
 * Builds the edit dialogs for one catalogue entry over the current row of the catalogue module's
 * qryAsortyment. entryDecl turns the entry's kind into the field list that EditDialog lays out.
 * TPozAsort opens the unit and VAT-rate lists, writes the kind into an editing row and, after a
 * save, reads the list again and returns to the saved row. TPozAsortMiC adds supplier and producer
 * rows whose buttons write a customer key into the row and show that customer's short name.
 * TPozAsortCO makes the service dialog resizable, with the growing room going to the description.
 */
#include "asortdialogs.h"

#include "modules/customers/dmfkontrahenci.h"
#include "modules/dictionaries/dmfslowniki.h"
#include "ui/pickerrow.h"
#include "windows/customers/pickers.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>

namespace garo {

// Both lookups take their queries from `slowniki`, so that module must exist before the
// declaration is built. The base fields are name, code, price, unit, VAT rate and description.
static EditDialogDecl entryDecl(TdmfSlowniki *slowniki, AsortKind kind)
{
    const bool materials = kind == AsortKind::MaterialOrPart;
    EditDialogDecl d {
        .objectName = materials ? "PozAsortMiC" : "PozAsortCO",
        .caption = materials ? "Materiał lub część" : "Czynność obsługowa",
        .fields = {
            {.label = "Nazwa:", .field = "A_NAZWA", .objectName = "edtNazwa"},
            {.label = "Kod:", .field = "A_KOD", .objectName = "edtKod"},
            {.label = "Cena:", .field = "A_CENA", .objectName = "edtCena", .suffix = "zł"},
            {.kind = EditField::Lookup,
             .label = "Jednostka miary:",
             .field = "A_JM_ID",
             .objectName = "cbxJM",
             .list = slowniki->qryJM(),
             .listField = "JM_SKROT",
             .keyField = "JM_ID"},
            {.kind = EditField::Lookup,
             .label = "Stawka VAT:",
             .field = "A_SVAT_ID",
             .objectName = "cbxStVAT",
             .list = slowniki->qryStVAT(),
             .listField = "SVAT_KOD",
             .keyField = "SVAT_ID"},
            {.kind = EditField::Memo,
             .label = "Opis:",
             .field = "A_OPIS",
             .objectName = "mmoOpis"},
        },
        .saveCaption = "Zapisz",
        .cancelCaption = "Anuluj",
    };
    // Both inserts work on the six base fields. EAN 13 goes in at index 2, after the code and
    // before the price. The check box then goes in at size() - 1 = 6, just before the description,
    // which stays last.
    if (materials) {
        d.fields.insert(2, {.label = "EAN 13:", .field = "A_EAN13", .objectName = "edtEAN13"});
        // Sold on its own, a vehicle part marks the invoice GTU_07 in the JPK file.
        d.fields.insert(d.fields.size() - 1,
                        {.kind = EditField::Check,
                         .label = "Część pojazdu (GTU_07: CN 8701–8708, bez opon, olejów, filtrów,"
                                  " akumulatorów i żarówek)",
                         .field = "A_F_GTU07",
                         .objectName = "chkGtu07"});
    }
    return d;
}

// The base EditDialog needs the dictionaries' queries for its lookup fields before the body runs.
// Delegating lets one freshly made TdmfSlowniki, on the catalogue query's own connection, reach
// both the base and m_slowniki.
TPozAsort::TPozAsort(TdmfAsortyment *dmf, AsortKind kind, QWidget *parent)
    : TPozAsort(dmf, new TdmfSlowniki(dmf->qryAsortyment()->database()), kind, parent)
{
}

TPozAsort::TPozAsort(TdmfAsortyment *dmf, TdmfSlowniki *slowniki, AsortKind kind, QWidget *parent)
    : EditDialog(dmf->qryAsortyment(), entryDecl(slowniki, kind), parent)
    , m_dmf(dmf)
    , m_slowniki(slowniki)
{
    // The lists go with the dialog, and with them their queries.
    slowniki->setParent(this);
    // The unit and VAT lookups offer rows from these two queries, so both are opened as the dialog
    // is built.
    slowniki->qryJM()->open();
    slowniki->qryStVAT()->open();
    // Room for a whole catalogue name.
    control("edtNazwa")->setMinimumWidth(320);
    // The kind is written only when the dataset is editing. A row that is only being browsed is
    // not changed by opening the dialog.
    Dataset &q = *dmf->qryAsortyment();
    // Whatever the row was, it is saved as this dialog's kind.
    if (q.isEditing())
        q.setValue("A_F_USLUGA", int(kind));
    // `q` is captured by reference. The dataset belongs to `dmf`, which must therefore outlive
    // every save made through this dialog.
    setAfterSave([&q] { refreshAndRelocate(q, "A_ID"); });
}

TPozAsortMiC::TPozAsortMiC(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent)
    : TPozAsort(dmf, AsortKind::MaterialOrPart, parent)
    , m_kontrahenci(kontrahenci)
{
    // Between the VAT rate and the description; the boxes only show, the buttons choose.
    const int row = formLayout()->rowCount() - 1;
    QToolButton *supplier = addCustomerPicker(row,
                                              {.label = "Dostawca:",
                                               .boxName = "edtDostawca",
                                               .buttonName = "btnListaDostawcow",
                                               .hint = "Wybierz dostawcę"},
                                              "A_K_DOSTAWCA_ID", "K_NAZWA_DOST");
    QToolButton *producer = addCustomerPicker(row + 1,
                                              {.label = "Producent:",
                                               .boxName = "edtProducent",
                                               .buttonName = "btnListaProducentow",
                                               .hint = "Wybierz producenta"},
                                              "A_K_PRODUCENT_ID", "K_NAZWA_PROD");
    // Widgets created after the base form come last in Qt's default tab order. These three calls
    // move the two picker buttons in between the VAT rate and the description.
    setTabOrder(control("cbxStVAT"), supplier);
    setTabOrder(supplier, producer);
    setTabOrder(producer, control("mmoOpis"));
}

// The box is filled once here from the joined name column; after that only pickCustomer changes
// its text. `keyField` and `box` are captured by value, so each button edits its own key field.
QToolButton *TPozAsortMiC::addCustomerPicker(int row, const PickerDecl &decl,
                                             const QString &keyField, const QString &nameField)
{
    PickerRow *picker = addPickerRow(formLayout(), decl, row);
    QLineEdit *box = picker->box();
    box->setText(dataset()->text(nameField));
    connect(picker, &PickerRow::pickRequested, this,
            [this, keyField, box] { pickCustomer(keyField, box); });
    return picker->button();
}

void TPozAsortMiC::pickCustomer(const QString &keyField, QLineEdit *box)
{
    // The customers are read afresh at every pick, so one added elsewhere meanwhile is offered.
    const auto closeList = qScopeGuard([this] { closeIfOpen(*m_kontrahenci->qryKontrah()); });
    // The lookup is offered the key already in the row, so it can open on the current supplier or
    // producer.
    Dataset &q = *dataset();
    const std::optional<PickedCustomer> picked
        = garo::pickCustomer(this, *m_kontrahenci, q.value(keyField));
    // A cancelled lookup returns before any edit() call, so the row's state stays as it was.
    if (!picked)
        return;
    // edit() is called only after a real choice, and only if the row is not already editing.
    if (!q.isEditing())
        q.edit();
    q.setValue(keyField, picked->key);
    box->setText(picked->shortName);
}

TPozAsortCO::TPozAsortCO(TdmfAsortyment *dmf, QWidget *parent)
    : TPozAsort(dmf, AsortKind::Service, parent)
{
    // Unlike the materials dialog this one may be resized; the description takes the room.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *memo = static_cast<QPlainTextEdit *>(control("mmoOpis"));
    memo->setMinimumHeight(60);
    // The maximum height is lifted so that, on resizing, the description grows beyond its 60 px
    // minimum.
    memo->setMaximumHeight(QWIDGETSIZE_MAX);
    setMinimumSize(minimumSizeHint());
    // The dialog opens 40 px taller than its smallest layout, and that extra height goes to the
    // description.
    resize(sizeHint().width(), minimumSizeHint().height() + 40);
}

} // namespace garo
