#include "workorderwindow.h"

#include "gridcolumns.h"
#include "workorderdetail.h"

#include "data/messages.h"
#include "modules/catalogue/dmfasortyment.h"
#include "modules/customers/dmfkontrahenci.h"
#include "modules/workorders/dmfzw.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/search/filterdialogs.h"
#include "windows/search/listfilter.h"

#include <QAction>

namespace garo {

namespace {

QList<GridColumn> orderColumns()
{
    return {
        // Together as wide as a list maximised on a screen of 1024 × 768.
        centredTitleColumn("Nr zlecenia", "ZW_NR", 95),
        centredTitleColumn("Data zlecenia", "ZW_DATA", 85),
        centredTitleColumn("Termin realiz.", "ZW_TERM_REALIZ", 85),
        centredTitleColumn("Nr rejestracyjny", "P_NR_REJ", 100),
        centredTitleColumn("Klient", "clc_klient", 170),
        centredTitleColumn("Mechanik", "clc_mechanik", 110),
        centredTitleColumn("Zakończone", "clc_f_zakonczone", 75, kAlignCentre),
        centredTitleColumn("Czeka na cz.", "clc_f_czeka_na_cze", 80, kAlignCentre),
        centredTitleColumn("Nr faktury", "FV_NR", 90),
        centredTitleColumn("Nr sys.", "ZW_ID", 50, kAlignRight),
    };
}

TZW &listOf(RegisterView &view)
{
    return static_cast<TZW &>(view);
}

RegisterDecl ordersDecl()
{
    return {
        .objectName = "ZW",
        .caption = "Zlecenia warsztatowe",
        .clientSize = QSize(1000, 500),
        .keyField = "ZW_ID",
        .gridName = "grdZW",
        .columns = orderColumns(),
        // The list is sorted when it is made, before the filter's first use.
        .sortOnShow = false,
        .menuTitle = "&Zlecenia warsztatowe",
        .actions = QList<ActionDecl> {
            {.kind = ActionKind::First, .hint = "Pierwszy"},
            {.kind = ActionKind::Prior, .hint = "Poprzedni"},
            {.kind = ActionKind::Next, .hint = "Następny"},
            {.kind = ActionKind::Last, .hint = "Ostatni"},
            // The trailing blanks of "&Dodaj " and "Fa&ktura " are the window's own captions.
            {.kind = ActionKind::Add,
             .name = "actDodaj",
             .caption = "&Dodaj ",
             .hint = "Dodaj nowe zlecenie warsztatowe",
             .run = [](RegisterView &view) { listOf(view).addOrder(); }},
            {.kind = ActionKind::Edit,
             .name = "actPopraw",
             .hint = "Popraw dane zlecenia warsztatowego",
             .run = [](RegisterView &view) { listOf(view).editOrder(); },
             .enabled = [](RegisterView &view) { return !view.dataset()->isEmpty(); }},
            {.kind = ActionKind::Delete, .hint = "Usuń"},
            {.kind = ActionKind::Refresh, .hint = "Odśwież"},
            {.kind = ActionKind::Post, .hint = "Zapisz"},
            {.kind = ActionKind::Cancel, .hint = "Anuluj"},
            {.kind = ActionKind::Search,
             .name = "actSzukaj",
             .hint = "Szukaj zlecenia warsztatowego"},
            {.kind = ActionKind::Custom,
             .name = "actFV",
             .caption = "Fa&ktura ",
             .hint = "Przeglądaj fakturę VAT wystawioną do wskazanego zlecenia",
             .shortcut = QKeySequence("Ctrl+V"),
             .run = [](RegisterView &view) { listOf(view).showInvoice(); },
             .enabled = [](RegisterView &view) { return !view.dataset()->isNull("FV_ID"); }},
        } + filterActions(),
        .toolbar = kNavigation
                   + ActionList {"-", "actDodaj", "actPopraw", ActionKind::Delete,
                                  ActionKind::Refresh, "-", "actFilterEdit", "actFiltr",
                                  "actSzukaj", "-", "actFV"},
        .menu = kNavigation
                + ActionList {"-", "actSzukaj", "actFiltr", "actFilterEdit", "-", "actDodaj",
                               "actPopraw", ActionKind::Delete, ActionKind::Cancel,
                               ActionKind::Refresh, "-", "actFV"},
    };
}

} // namespace

MenuEntry workOrderMenuEntry()
{
    return {.menu = "Warsztat",
            .name = "actZW",
            .caption = "&Zlecenia warsztatowe",
            .hint = "Zlecenia warsztatowe",
            .create = [](const WindowContext &c) {
                return new TZW(c.db, c.config);
            }};
}

TZW::TZW(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TZW(new TdmfZW(db, config), new TdmfKontrahenci(db, config), new TdmfAsortyment(db, config),
          parent)
{
}

TZW::TZW(TdmfZW *dmf, TdmfKontrahenci *kontrahenci, TdmfAsortyment *asortyment, QWidget *parent)
    : RegisterView(ordersDecl(), dmf->qryZW(), dmf, parent)
    , m_dmf(dmf)
    , m_kontrahenci(kontrahenci)
    , m_asortyment(asortyment)
{
    kontrahenci->setParent(this);
    asortyment->setParent(this);
    // Orders dated within 14 days of today, until the user sets another filter; set ahead of
    // the first read, which then leaves the other orders in the database.
    new ListFilter<TZW_DF>(this);
    dmf->qryZW()->open();
    // The rows were read just now: sorted as they are.
    model()->sortByColumn(0, false);
    dmf->qryZW()->first();
    // Opened on the order the list shows first, each read once.
    for (Dataset *q : {dmf->qryFV(), dmf->qryFVP(), dmf->qryPojazd(), dmf->qryKontrah()})
        q->open();
    updateActions();
    // A double click or Enter on an order opens it, as "&Popraw" does.
    connect(this, &RegisterView::rowActivated, this, [this] {
        QAction *edit = action(ActionKind::Edit);
        if (edit && edit->isEnabled())
            edit->trigger();
    });
}

TZW::~TZW()
{
    // Closed ahead of the list, which when closed turns an open invoice query into one of
    // every invoice: nobody would see them.
    try {
        for (Dataset *q : {m_dmf->qryFVP(), m_dmf->qryFV()})
            closeIfOpen(*q);
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TZW::addOrder()
{
    Dataset &zw = *m_dmf->qryZW();
    if (!postIfEditing(zw))
        return;
    // However adding ends before the detail window, the list is not left half-way through an
    // insert; the number drawn stays used.
    bool saved = false;
    try {
        zw.append();
        saved = zw.post();
    } catch (...) {
        cancelIfEditing(zw);
        throw;
    }
    if (!saved) {
        cancelIfEditing(zw);
        return;
    }
    const int id = zw.value("ZW_ID").toInt();
    zw.edit();
    openDetails(id, true);
    zw.locate("ZW_ID", id);
}

void TZW::editOrder()
{
    Dataset &zw = *m_dmf->qryZW();
    refreshAndRelocate(zw, "ZW_ID");
    if (zw.isEmpty())
        return;
    zw.edit();
    openDetails(0, false);
    refreshAndRelocate(zw, "ZW_ID");
}

void TZW::openDetails(int newId, bool deleteUnsaved)
{
    Dataset &zw = *m_dmf->qryZW();
    try {
        OpenWorkOrderDetails(this, m_dmf, m_kontrahenci, newId, deleteUnsaved, m_asortyment);
    } catch (...) {
        cancelIfEditing(zw);
        throw;
    }
    cancelIfEditing(zw);
}

void TZW::showInvoice()
{
    if (m_dmf->qryZW()->isNull("FV_ID"))
        return;
    ShowInvoice(this, m_dmf);
}

} // namespace garo
