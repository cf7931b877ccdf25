/*
 * Builds the order-detail dialog over the order module's datasets: four binders follow the order,
 * its vehicle, customer and totals, and the datasets are opened and most of them read again. A
 * splitter holds the order column in a scroll area beside the work part, with the buttons below.
 * The three actions run their slots through guarded, and the window is sized to its screen. The
 * destructor cuts three datasets' signals to the window, and OpenWorkOrderDetails runs it modally.
 */
#include "workorderdetail.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/workorders/dmfzw.h"
#include "ui/binder.h"
#include "ui/editdialog.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace garo {

TZWszczeg::TZWszczeg(TdmfZW *dmf, TdmfKontrahenci *kontrahenci, TdmfAsortyment *asortyment,
                     int newId, bool deleteUnsaved, QWidget *parent)
    : QDialog(parent)
    , m_dmf(dmf)
    , m_kontrahenci(kontrahenci)
    , m_asortyment(asortyment)
    , m_newId(newId)
    , m_deleteUnsaved(deleteUnsaved)
    , m_order(new Binder(dmf->qryZW(), this))
    , m_vehicle(new Binder(dmf->qryPojazd(), this))
    , m_customer(new Binder(dmf->qryKontrah(), this))
    , m_totals(new Binder(dmf->qryZwSum(), this))
{
    setObjectName("ZWszczeg");
    setWindowTitle("Szczegóły zlecenia");
    setWindowFlags(kModalWindowFlags);

    // What the window shows, read afresh: a mechanic or a vehicle may have changed since the
    // list read them.
    for (Dataset *q :
         {dmf->qryZW(), dmf->qryZwSum(), dmf->qryZwPozUs(), dmf->qryZwPozCiM(), dmf->qryFV(),
          dmf->qryPojazd(), dmf->qryMechanicy(), dmf->qryKontrah(), dmf->qryFormyPlatn()})
        openIfClosed(*q);
    // qryZW and qryFormyPlatn are opened above but not read again here.
    for (Dataset *q : {dmf->qryMechanicy(), dmf->qryPojazd(), dmf->qryKontrah(), dmf->qryZwPozUs(),
                       dmf->qryZwPozCiM(), dmf->qryZwSum(), dmf->qryFV()})
        q->refresh();

    makeActions();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");
    splitter->setChildrenCollapsible(false);
    auto *scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(makeOrderColumn());
    splitter->addWidget(scroll);
    splitter->addWidget(makeWorkPart());
    // Stretch 0 and 1 give extra width to the work part with the grids, while the order column
    // keeps its size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addWidget(makeButtons());

    connectDatasets();
    updateInvoiceControls();

    // Large enough for both grids, never larger than the screen it opens on.
    QSize size(1000, 700);
    // The bound comes from the parent's screen, else the primary one, less 20 by 40. On a 1366×728
    // available area the window becomes 1000×688.
    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() - QSize(20, 40));
    resize(size);
}

void TZWszczeg::makeActions()
{
    auto *actFaktura = new QAction(this);
    actFaktura->setObjectName("actFaktura");
    // Each action calls its slot through guarded, as the pickers' buttons do.
    connect(actFaktura, &QAction::triggered, this, [this] { guarded([this] { invoice(); }); });
    auto *actDrkZlecenie = new QAction("Drukuj zlecenie", this);
    actDrkZlecenie->setObjectName("actDrkZlecenie");
    actDrkZlecenie->setToolTip("Drukuj zlecenie warsztatowe");
    connect(actDrkZlecenie, &QAction::triggered, this, [this] { guarded([this] { print(); }); });
    auto *actGenNrFakt = new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                     "Generuj numer faktury", this);
    actGenNrFakt->setObjectName("actGenNrFakt");
    actGenNrFakt->setToolTip("Generuj numer faktury na podstawie daty wystawienia faktury");
    connect(actGenNrFakt, &QAction::triggered, this,
            [this] { guarded([this] { generateInvoiceNumber(); }); });
    addActions({actFaktura, actDrkZlecenie, actGenNrFakt});
}

TZWszczeg::~TZWszczeg()
{
    // The lists outlive the window; what they report while its children go is not for it.
    for (Dataset *q : {m_dmf->qryZW(), m_dmf->qryZwPozUs(), m_dmf->qryZwPozCiM()})
        q->disconnect(this);
}

int OpenWorkOrderDetails(QWidget *owner, TdmfZW *dmf, TdmfKontrahenci *kontrahenci, int newId,
                         bool deleteUnsaved, TdmfAsortyment *asortyment)
{
    // The constructor takes the catalogue module third, where this function takes it last. exec
    // blocks until done, and the window is destroyed on return.
    TZWszczeg window(dmf, kontrahenci, asortyment, newId, deleteUnsaved, owner);
    return window.exec();
}

} // namespace garo
