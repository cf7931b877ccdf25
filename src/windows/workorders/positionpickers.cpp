/*
 * Builds the form for one work-order position on top of EditDialog: fields bound to the positions
 * dataset, a read-only name row whose button opens a catalogue lookup, and the order's discount
 * shown through a second binder on qryZW. The two subclasses differ only in dataset, texts, lookup
 * dialog and pricing call, all passed to the base constructor. Picking copies the chosen catalogue
 * row into the position, and Przelicz commits the boxes and then runs the pricing callback. Both
 * call edit() on a position that is not editing before the copy or the pricing.
 */
#include "positionpickers.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/catalogue/dmfasortyment.h"
#include "modules/workorders/dmfzw.h"
#include "ui/binder.h"
#include "ui/dialogbuttons.h"
#include "ui/fieldrows.h"
#include "ui/pickerrow.h"
#include "windows/catalogue/cataloguewindows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace garo {

namespace {

// Rows in form order. Code, VAT and net value are read-only because they come from the catalogue
// item or from pricing, while quantity, price and description are typed. The quantity box takes
// its unit suffix from ZWA_JM_SKROT.
QList<EditField> positionFields(const PositionPickerDecl &d)
{
    return {
        {.label = d.codeLabel,
         .field = "ZWP_A_KOD",
         .objectName = "edtKod",
         .hint = d.codeHint,
         .readOnly = true},
        {.label = "VAT:",
         .field = "ZWP_VAT_PROCENT",
         .objectName = "edtVat",
         .hint = "Stawka podatku VAT wyrażona w procentach",
         .suffix = "%",
         .readOnly = true},
        {.label = "Ilość:",
         .field = "ZWP_ILOSC",
         .objectName = "edtIlosc",
         .hint = d.quantityHint,
         .suffixField = "ZWA_JM_SKROT"},
        {.label = "Cena:", .field = "ZWP_CENA", .objectName = "edtCena", .hint = d.priceHint},
        {.label = "Wartość netto:",
         .field = "ZWP_WARTOSC_NETTO_R",
         .objectName = "edtWartoscNetto",
         .hint = d.valueHint,
         .readOnly = true},
        {.label = "Opis:", .field = "ZWP_OPIS", .objectName = "edtOpis", .hint = d.descriptionHint},
    };
}

} // namespace

PositionPicker::PositionPicker(TdmfZW *dmf, Dataset *positions, TdmfAsortyment *asortyment,
                               const PositionPickerDecl &decl, std::function<bool()> chooseItem,
                               std::function<void()> recalc, QWidget *parent)
    : EditDialog(
        positions,
        {.objectName = decl.objectName, .caption = decl.caption, .fields = positionFields(decl)},
        parent)
    , m_dmf(dmf)
    , m_asortyment(asortyment)
    , m_chooseItem(std::move(chooseItem))
    , m_recalc(std::move(recalc))
    , m_orderBinder(new Binder(dmf->qryZW(), this))
{
    openIfClosed(*positions);

    // Row 0 puts the name above the six fields, and the discount row then goes in at 3. The form
    // reads name, code, VAT, discount, quantity, price, net value, description, the same sequence
    // the tab order below lists.
    PickerRow *item = addPickerRow(
        formLayout(),
        {.label = "Nazwa:", .boxName = "edtNazwa", .buttonName = "btnLista", .hint = decl.listHint},
        0);
    binder()->bind(item->box(), "ZWP_A_NAZWA");
    binder()->setReadOnly(item->box(), true);
    item->box()->setToolTip(decl.nameHint);
    item->box()->setMinimumWidth(280);
    m_listButton = item->button();
    connect(item, &PickerRow::pickRequested, this, [this] { guarded([this] { pickItem(); }); });
    // The order's discount, beside the position's own rate, for reference.
    QWidget *discount = addFieldRow(formLayout(),
                                    {.label = "Rabat:",
                                     .field = "ZW_RABAT_PROCENT",
                                     .objectName = "edtRabat",
                                     .hint = "Rabat przyznany klientowi na dane zlecenie",
                                     .suffix = "%",
                                     .readOnly = true},
                                    m_orderBinder, 3);

    // This is the button box EditDialog put into the dialog. Przelicz joins it with the action
    // role, beside the cancel and save buttons looked up by name below.
    auto *buttons = findChild<QDialogButtonBox *>();
    QPushButton *recalcButton = addDialogButton(buttons,
                                                {.caption = "&Przelicz",
                                                 .objectName = "btnPrzelicz",
                                                 .role = QDialogButtonBox::ActionRole,
                                                 .hint = "Wylicz ponownie wartość netto"});
    connect(recalcButton, &QPushButton::clicked, this,
            [this] { guarded([this] { recalculate(); }); });
    QWidget *cancel = control("btnCancelAndClose");
    QWidget *save = control("btnSaveAndClose");
    cancel->setToolTip("Zamknij formularz bez zapisu");

    // The boxes in the order of the form, then the buttons.
    QWidgetList order = {m_listButton,
                         item->box(),
                         control("edtKod"),
                         control("edtVat"),
                         discount,
                         control("edtIlosc"),
                         control("edtCena"),
                         control("edtWartoscNetto"),
                         control("edtOpis"),
                         cancel,
                         save,
                         recalcButton};
    // Chains each widget to the next: the twelve entries give eleven setTabOrder calls, from the
    // list button to Przelicz.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void PositionPicker::showEvent(QShowEvent *event)
{
    EditDialog::showEvent(event);
    // Once the base handler has run, the list button takes the focus, so a position starts at the
    // catalogue lookup.
    m_listButton->setFocus();
}

void PositionPicker::pickItem()
{
    // A cancelled lookup returns before the position is touched, leaving its state as it was.
    if (!m_chooseItem())
        return;
    const Dataset &items = *m_asortyment->qryAsortyment();
    // Even after an accepted lookup, a negative current row counts as nothing chosen, and nothing
    // is copied.
    if (items.currentRow() < 0)
        return;
    Dataset &position = *dataset();
    // The row is made editable before the copy writes into it, and edit() is called only when it
    // is not already editing.
    if (!position.isEditing())
        position.edit();
    m_dmf->copyCatalogueItem(position, items);
}

void PositionPicker::recalculate()
{
    // The boxes are committed first so that the pricing callback reads the quantity and price as
    // typed. A refused commit stops here with nothing priced.
    if (!binder()->commit())
        return;
    Dataset &position = *dataset();
    if (!position.isEditing())
        position.edit();
    // m_recalc is RecalcServicePosition or RecalcPartPosition of the order module, chosen by the
    // subclass.
    m_recalc();
}

TZwCzynObs::TZwCzynObs(TdmfZW *dmf, TdmfAsortyment *asortyment, QWidget *parent)
    : PositionPicker(
        dmf, dmf->qryZwPozUs(), asortyment,
        {.objectName = "ZwCzynObs",
         .caption = "Czynność obsługowa",
         .codeLabel = "Kod czynności:",
         .listHint = "Wybierz czynność obsługową z listy",
         .nameHint = "Nazwa czynności obsługowej",
         .codeHint = "Kod czynności obsługowej",
         .quantityHint = "Ilość czynności obsługowej",
         .priceHint = "Cena czynności obsługowej",
         .valueHint = "Wartość netto wykonanej czynności obsługowej",
         .descriptionHint = "Dodatkowy opis czynności obsługowej"},
        [this, asortyment] {
            // `this` is captured while the base is still being built, but the lambda runs only
            // from the list button, when the dialog is complete. The lookup is its child, lives on
            // the stack and is gone on return.
            TCoLW lookup(asortyment, this);
            return lookup.exec() == QDialog::Accepted;
        },
        [dmf] { dmf->RecalcServicePosition(); }, parent)
{
}

TZwCiM::TZwCiM(TdmfZW *dmf, TdmfAsortyment *asortyment, TdmfKontrahenci *kontrahenci,
               QWidget *parent)
    : PositionPicker(
        dmf, dmf->qryZwPozCiM(), asortyment,
        {.objectName = "ZwCiM",
         .caption = "Część lub Materiał",
         .codeLabel = "Kod materiału lub części:",
         .listHint = "Wybierz część lub materiał z listy",
         .nameHint = "Nazwa części lub materiału",
         .codeHint = "Kod części lub materiału",
         .quantityHint = "Ilość części lub materiału",
         .priceHint = "Cena części lub materiału",
         .valueHint = "Wartość netto wykorzystanych części lub materiału",
         .descriptionHint = "Dodatkowy opis wykorzystanych części lub materiału"},
        [this, asortyment, kontrahenci] {
            // The parts lookup also receives the contractors module; otherwise it follows the
            // service picker's pattern.
            TMatCzeLW lookup(asortyment, kontrahenci, this);
            return lookup.exec() == QDialog::Accepted;
        },
        [dmf] { dmf->RecalcPartPosition(); }, parent)
{
}

} // namespace garo
