/*
 * Declares the two position grids of an order, services and parts. They share one column list and
 * one action layout and differ only in the texts held by a PositionGrid. makePositions picks
 * kServices or kParts and builds a RegisterView over qryZwPozUs or qryZwPozCiM, whose editor opens
 * the matching dialog. Add, edit and delete are enabled only while the order's clc_jest_faktura is
 * false. makeWorkPart later moves the views into their panels.
 */
#include "workorderdetail.h"

#include "gridcolumns.h"
#include "positionpickers.h"

#include "data/dataset.h"
#include "modules/workorders/dmfzw.h"
#include "ui/editdialog.h"
#include "ui/registerview.h"

#include <QAction>
#include <QMenu>

namespace garo {

namespace {

// Nine columns, each with its title, field and width; only the name column's title differs between
// the grids.
QList<GridColumn> positionColumns(const QString &nameTitle)
{
    return {
        centredTitleColumn("Kod", "ZWP_A_KOD", 95),
        centredTitleColumn(nameTitle, "ZWP_A_NAZWA", 175),
        centredTitleColumn("Ilość", "ZWP_ILOSC", 45, kAlignRight),
        centredTitleColumn("J. m.", "ZWA_JM_SKROT", 40),
        centredTitleColumn("Cena", "ZWP_CENA", 75, kAlignRight),
        centredTitleColumn("% VAT", "ZWP_VAT_PROCENT", 45, kAlignRight),
        centredTitleColumn("Wartość netto", "ZWP_WARTOSC_NETTO_R", 85, kAlignRight),
        centredTitleColumn("Opis", "ZWP_OPIS", 100),
        centredTitleColumn("Nr sys.", "ZWP_ID", 50, kAlignRight),
    };
}

// The texts that tell the two position grids apart.
struct PositionGrid
{
    // Also names the grid: "ZwPozUs" gives "grdZwPozUs".
    QString objectName;
    QString caption;
    QString nameTitle;
    // Looked up through view->action and listed by name in the toolbar and menu.
    QString add, edit, remove; // action names
    QString addHint, editHint;
    QKeySequence addKey, editKey, removeKey;
};

const PositionGrid kServices = {
    .objectName = "ZwPozUs",
    .caption = "Czynności obsługowe",
    .nameTitle = "Czynność obsługowa",
    .add = "actUsDodaj",
    .edit = "actUsPopraw",
    .remove = "actUsUsun",
    .addHint = "Dodaj",
    .editHint = "Edit",
    .addKey = QKeySequence("Ctrl+D"),
    .editKey = QKeySequence("Ctrl+P"),
    .removeKey = QKeySequence("Ctrl+U"),
};

// "Materiały i części " and "Część/matriał" are the window's own texts, the blank and the
// missing letter included.
const PositionGrid kParts = {
    .objectName = "ZwPozCiM",
    .caption = "Materiały i części ",
    .nameTitle = "Część/matriał",
    .add = "actCiMDodaj",
    .edit = "actCiMPopraw",
    .remove = "actCiMUsun",
    .addHint = "Dodaj część lub materiał",
    .editHint = "Popraw",
    .addKey = QKeySequence("Ctrl+E"),
    .editKey = QKeySequence("Ctrl+Q"),
    .removeKey = QKeySequence("Ctrl+V"),
};

// `notInvoiced` keeps the positions of an invoiced order as the invoice copied them.
RegisterDecl positionsDecl(const PositionGrid &g, std::function<void(RegisterView &)> picker,
                           const std::function<bool(RegisterView &)> &notInvoiced)
{
    // The four navigation actions need no names. The toolbar is kNavigation, a separator, then
    // add, edit and remove; the menu holds the same three.
    return {
        .objectName = g.objectName,
        .caption = g.caption,
        .keyField = "ZWP_ID",
        .gridName = "grd" + g.objectName,
        .columns = positionColumns(g.nameTitle),
        .actions = {
            {.kind = ActionKind::First},
            {.kind = ActionKind::Prior},
            {.kind = ActionKind::Next},
            {.kind = ActionKind::Last},
            {.kind = ActionKind::Add,
             .name = g.add,
             .hint = g.addHint,
             .shortcut = g.addKey,
             .enabled = notInvoiced},
            {.kind = ActionKind::Edit,
             .name = g.edit,
             .hint = g.editHint,
             .shortcut = g.editKey,
             .enabled = notInvoiced},
            {.kind = ActionKind::Delete,
             .name = g.remove,
             .hint = "Usuń",
             .shortcut = g.removeKey,
             .enabled = notInvoiced},
        },
        .toolbar = kNavigation + ActionList {"-", g.add, g.edit, g.remove},
        .menu = {g.add, g.edit, g.remove},
        .editor = std::move(picker),
    };
}

} // namespace

RegisterView *TZWszczeg::makePositions(bool services)
{
    const PositionGrid &g = services ? kServices : kParts;
    // Opens the services or parts dialog modally; its result is not read here.
    auto picker = [this, services](RegisterView &) {
        if (services) {
            TZwCzynObs dialog(m_dmf, m_asortyment, this);
            dialog.exec();
        } else {
            TZwCiM dialog(m_dmf, m_asortyment, m_kontrahenci, this);
            dialog.exec();
        }
    };
    Dataset *positions = services ? m_dmf->qryZwPozUs() : m_dmf->qryZwPozCiM();
    // Read afresh each time the actions are checked, so updateActions must run after the flag
    // changes, as updateInvoiceControls does.
    const auto notInvoiced = [this](RegisterView &) {
        return !m_dmf->qryZW()->value("clc_jest_faktura").toBool();
    };
    auto *view = new RegisterView(positionsDecl(g, picker, notInvoiced), positions, nullptr, this);
    // The positions stay with the list's module when the window goes.
    view->setClosesDataset(false);
    setInfoColour(view->grid());
    view->grid()->setMinimumHeight(70);
    // The grid's commands work anywhere in the window, and pop up over the grid.
    for (const QString &name : {g.add, g.edit, g.remove})
        view->action(name)->setShortcutContext(Qt::WindowShortcut);
    view->grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu position arrives in viewport coordinates, hence the mapping from the viewport.
    connect(view->grid(), &QWidget::customContextMenuRequested, view, [view](const QPoint &at) {
        view->windowMenu()->popup(view->grid()->viewport()->mapToGlobal(at));
    });
    return view;
}

} // namespace garo
