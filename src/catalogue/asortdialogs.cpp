/*
 * Runs the edit dialogs for catalogue entries on TdmfAsortyment's assortment query. The shared
 * base dialog takes its fields from entryFields and opens the unit and VAT lookup queries. It
 * stamps an edited row with the dialog's kind, and after a save it refreshes the query and returns
 * to the saved A_ID. The materials dialog adds supplier and producer rows whose buttons run the
 * customer lookup and write the chosen key into the row. The services dialog drops EAN and may be
 * resized.
 */
#include "asortdialogs.h"

#include "customers/dmfkontrahenci.h"
#include "customers/pickcustomer.h"
#include "dictionaries/dmfslowniki.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>

namespace garo {

// The lookups list rows from slowniki's queries, showing the short name or code and storing the
// id. With withEan the EAN row is inserted at index 2, so the order becomes Nazwa, Kod, EAN 13,
// Cena, unit, VAT rate, Opis.
static QList<EditField> entryFields(TdmfSlowniki *slowniki, bool withEan)
{
    QList<EditField> fields = {
        {EditField::Line, "Nazwa:", "A_NAZWA", "edtNazwa"},
        {EditField::Line, "Kod:", "A_KOD", "edtKod"},
        {EditField::Line, "Cena:", "A_CENA", "edtCena", {}, "zł"},
        {EditField::Lookup,
         "Jednostka miary:",
         "A_JM_ID",
         "cbxJM",
         {},
         {},
         slowniki->qryJM(),
         "JM_SKROT",
         "JM_ID"},
        {EditField::Lookup,
         "Stawka VAT:",
         "A_SVAT_ID",
         "cbxStVAT",
         {},
         {},
         slowniki->qryStVAT(),
         "SVAT_KOD",
         "SVAT_ID"},
        {EditField::Memo, "Opis:", "A_OPIS", "mmoOpis"},
    };
    if (withEan)
        fields.insert(2, {EditField::Line, "EAN 13:", "A_EAN13", "edtEAN13"});
    return fields;
}

// Makes its own dictionary module on the assortment query's database; the delegated constructor
// reparents it to the dialog, so it is destroyed with the dialog.
TPozAsort::TPozAsort(TdmfAsortyment *dmf, AsortKind kind, const QString &objectName,
                     const QString &caption, bool withEan, QWidget *parent)
    : TPozAsort(dmf, new TdmfSlowniki(dmf->qryAsortyment()->database()), kind, objectName, caption,
                withEan, parent)
{
}

TPozAsort::TPozAsort(TdmfAsortyment *dmf, TdmfSlowniki *slowniki, AsortKind kind,
                     const QString &objectName, const QString &caption, bool withEan,
                     QWidget *parent)
    : EditDialog(dmf->qryAsortyment(), objectName, caption, entryFields(slowniki, withEan), parent,
                 "Zapisz", "Anuluj")
    , m_dmf(dmf)
    , m_slowniki(slowniki)
{
    // The lists go with the dialog, and with them their queries.
    slowniki->setParent(this);
    // Both lookup queries are opened here so the two lookup boxes have rows to choose from.
    slowniki->qryJM()->open();
    slowniki->qryStVAT()->open();
    // Room for a whole catalogue name.
    control("edtNazwa")->setMinimumWidth(320);
    // The after-save hook keeps a reference to this dataset, so dmf's query must outlive the
    // dialog.
    Dataset &q = *dmf->qryAsortyment();
    // Whatever the row was, it is saved as this dialog's kind.
    if (q.isEditing())
        q.setValue("A_F_USLUGA", int(kind));
    setAfterSave([&q] { refreshAndRelocate(q, "A_ID"); });
}

TPozAsortMiC::TPozAsortMiC(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent)
    : TPozAsort(dmf, AsortKind::MaterialOrPart, "PozAsortMiC", "Materiał lub część", true, parent)
    , m_kontrahenci(kontrahenci)
{
    // Between the VAT rate and the description; the boxes only show, the buttons choose.
    const int row = formLayout()->rowCount() - 1;
    auto *supplier = addPickRow(row, "Dostawca:", "edtDostawca", "btnListaDostawcow",
                                "Wybierz dostawcę", "A_K_DOSTAWCA_ID", "K_NAZWA_DOST");
    auto *producer = addPickRow(row + 1, "Producent:", "edtProducent", "btnListaProducentow",
                                "Wybierz producenta", "A_K_PRODUCENT_ID", "K_NAZWA_PROD");
    // The boxes take no focus, so Tab runs from the VAT rate to the supplier button, then the
    // producer button, then the description.
    setTabOrder(control("cbxStVAT"), supplier);
    setTabOrder(supplier, producer);
    setTabOrder(producer, control("mmoOpis"));
}

// The box's text is read once from the current row here; afterwards only pickCustomer changes it.
// The button is returned so the caller can place it in the tab order.
QToolButton *TPozAsortMiC::addPickRow(int row, const QString &label, const QString &box,
                                      const QString &button, const QString &hint,
                                      const QString &keyField, const QString &nameField)
{
    auto *line = new QWidget(this);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(dataset()->text(nameField), line);
    edit->setObjectName(box);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    setInfoColour(edit);
    auto *pick = new QToolButton(line);
    pick->setObjectName(button);
    pick->setText("...");
    pick->setToolTip(hint);
    layout->addWidget(edit);
    layout->addWidget(pick);
    formLayout()->insertRow(row, label, line);
    // keyField is copied into the lambda. edit is a child of this dialog, so it lives as long as
    // the connection does.
    connect(pick, &QToolButton::clicked, this,
            [this, keyField, edit] { pickCustomer(keyField, edit); });
    return pick;
}

void TPozAsortMiC::pickCustomer(const QString &keyField, QLineEdit *box)
{
    // The customers are read afresh at every pick, so one added elsewhere meanwhile is offered.
    const auto closeList = qScopeGuard([this] { closeIfOpen(*m_kontrahenci->qryKontrah()); });
    Dataset &q = *dataset();
    const std::optional<PickedCustomer> picked
        = garo::pickCustomer(this, *m_kontrahenci, q.value(keyField));
    // On cancel the row and the box stay as they were.
    if (!picked)
        return;
    // edit() is called only when the row is not already being edited, so its pending changes are
    // kept.
    if (!q.isEditing())
        q.edit();
    q.setValue(keyField, picked->key);
    box->setText(picked->shortName);
}

TPozAsortCO::TPozAsortCO(TdmfAsortyment *dmf, QWidget *parent)
    : TPozAsort(dmf, AsortKind::Service, "PozAsortCO", "Czynność obsługowa", false, parent)
{
    // Unlike the materials dialog this one may be resized; the description takes the room.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *memo = static_cast<QPlainTextEdit *>(control("mmoOpis"));
    memo->setMinimumHeight(60);
    // Lifting the height cap lets the memo take all the extra room when the window grows.
    memo->setMaximumHeight(QWIDGETSIZE_MAX);
    setMinimumSize(minimumSizeHint());
    // The window keeps its natural width and opens 40 px taller than its minimum, and the memo
    // gets that height.
    resize(sizeHint().width(), minimumSizeHint().height() + 40);
}

} // namespace garo
