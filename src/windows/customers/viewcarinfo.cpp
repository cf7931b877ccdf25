/*
 * Shows the register's current vehicle in read-only boxes above its service history and prints
 * that history. The boxes are bound through a Binder to qryPojazdy, and the history is a
 * RegisterView on qryCzynObs that leaves the dataset open when it closes. print opens qryPrtPojazd
 * for the shown vehicle's P_ID, opens qryPrtCzynObs, passes the window and module to the printer
 * and closes both again. The printer is one function-local static, so setPrinter changes it for
 * every later print in every window.
 */
#include "viewcarinfo.h"

#include "modules/customers/dmfkontrahenci.h"

#include "data/messages.h"
#include "reports/historyprint.h"
#include "ui/binder.h"
#include "ui/editdialog.h"
#include "ui/registerview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace garo {

// The printed history in the print preview, unless a test puts another printer in its place.
static TViewCarInfo::Printer &printer()
{
    // Created on the first call; the default shows the preview built from the two print queries.
    static TViewCarInfo::Printer p = [](QWidget *window, TdmfKontrahenci &dmf) {
        previewVehicleHistory(window, *dmf.qryPrtPojazd(), *dmf.qryPrtCzynObs());
    };
    return p;
}

void TViewCarInfo::setPrinter(Printer p)
{
    // The replacement is used by every print that follows, including prints from windows that are
    // already open.
    printer() = std::move(p);
}

// The history list offers browsing only: six columns, and the browse actions and toolbar.
static RegisterDecl historyDecl()
{
    RegisterDecl d;
    d.objectName = "CzynObs";
    d.gridName = "grdCzynObs";
    d.columns = {
        {.title = "Data realizacji", .field = "ZW_TERM_REALIZ", .width = 105},
        {.title = "Kod czynności obs.", .field = "ZWP_A_KOD", .width = 135},
        {.title = "Nazwa czynności obsługowej", .field = "ZWP_A_NAZWA", .width = 250},
        {.title = "Opis", .field = "ZWP_OPIS", .width = 140},
        {.title = "Mechanik", .field = "clc_mechanik", .width = 110},
        {.title = "Nr zlecenia war.", .field = "ZW_NR", .width = 120},
    };
    d.actions = browseActions();
    d.toolbar = kBrowseToolbar;
    return d;
}

TViewCarInfo::TViewCarInfo(TdmfKontrahenci *dmf, QWidget *parent)
    : QDialog(parent)
    , m_dmf(dmf)
    , m_binder(new Binder(dmf->qryPojazdy(), this))
{
    setObjectName("ViewCarInfo");
    setWindowTitle("Przegląd informacji o pojeździe");
    setWindowFlags(kModalWindowFlags);
    openIfClosed(*dmf->qryPojazdy());
    openIfClosed(*dmf->qryCzynObs());

    // The vehicle: boxes that only inform, two pairs to a line.
    auto *vehicle = new QWidget(this);
    auto *grid = new QGridLayout(vehicle);
    struct Box
    {
        const char *label, *field, *name;
    };
    static const Box boxes[] = {
        {.label = "Nr rejestracyjny:", .field = "P_NR_REJ", .name = "edtNrRejestracyjny"},
        {.label = "Klient:", .field = "clc_klient", .name = "edtKlient"},
        {.label = "Marka:", .field = "M_NAZWA", .name = "edtMarka"},
        {.label = "Model:", .field = "P_MODEL", .name = "edtModel"},
        {.label = "Rok produkcji:", .field = "P_ROK_PROD", .name = "edtRokProd"},
        {.label = "Pojemność silnika:", .field = "P_SILNIK", .name = "edtPojemnoscSilnika"},
        {.label = "Nr silnika:", .field = "P_NR_SILNIKA", .name = "edtNrSilnika"},
        {.label = "Nr nadwozia:", .field = "P_NR_NADWOZIA", .name = "edtNrNadwozia"},
    };
    // Boxes are placed two to a row: box i goes to row i/2, label in column (i%2)*2 and box next
    // to it, so box 5 lands in row 2, columns 2 and 3.
    int i = 0;
    for (const Box &b : boxes) {
        auto *edit = new QLineEdit(vehicle);
        edit->setObjectName(QString::fromLatin1(b.name));
        m_binder->bind(edit, QString::fromLatin1(b.field));
        m_binder->setReadOnly(edit, true);
        setInfoColour(edit);
        auto *label = new QLabel(QString::fromUtf8(b.label), vehicle);
        label->setBuddy(edit);
        const int row = i / 2;
        const int column = (i % 2) * 2;
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(edit, row, column + 1);
        ++i;
    }
    // After the eight boxes i is 8, so the truck check box goes to row 4, under the left column of
    // boxes.
    auto *truck = new QCheckBox("Ciężarowy", vehicle);
    truck->setObjectName("chkCiezarowy");
    m_binder->bind(truck, "P_F_CIEZAROWY");
    m_binder->setReadOnly(truck, true);
    grid->addWidget(truck, i / 2, 1);
    // The right column of boxes grows twice as fast as the left; the empty row after the check box
    // takes the leftover height.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setRowStretch(i / 2 + 1, 1);

    // The history, under a border the user can move.
    auto *history = new QWidget(this);
    auto *historyLayout = new QVBoxLayout(history);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel("Czynności obsługowe", history);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setContentsMargins(6, 4, 6, 2);
    historyLayout->addWidget(heading);
    m_history = new RegisterView(historyDecl(), dmf->qryCzynObs(), nullptr, history);
    // The history belongs to the register's module, which goes on using it.
    m_history->setClosesDataset(false);
    historyLayout->addWidget(m_history);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("Splitter1");
    // Neither pane can be collapsed; the history pane gets the extra height when the window grows.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(vehicle);
    splitter->addWidget(history);
    splitter->setStretchFactor(1, 1);

    auto *printButton = new QPushButton("Drukuj", this);
    printButton->setObjectName("btnPrint");
    auto *closeButton = new QPushButton("&Zamknij", this);
    closeButton->setObjectName("btnCancelAndClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    connect(printButton, &QPushButton::clicked, this, &TViewCarInfo::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(940, 560);
}

void TViewCarInfo::print()
{
    Dataset &vehicle = *m_dmf->qryPrtPojazd();
    Dataset &history = *m_dmf->qryPrtCzynObs();
    try {
        // Both print queries are closed first, so the new p_id takes effect when they are
        // reopened.
        closeIfOpen(history);
        closeIfOpen(vehicle);
        // The parameter is the P_ID of the row the register currently stands on.
        vehicle.setParam("p_id", m_dmf->qryPojazdy()->value("P_ID"));
        vehicle.open();
        history.open();
        // An empty printer makes the click open and close the queries without printing anything.
        if (printer())
            printer()(this, *m_dmf);
    } catch (...) {
        reportException(std::current_exception());
    }
    // The queries are closed on both paths, after a successful print and after a reported error.
    closeIfOpen(history);
    closeIfOpen(vehicle);
}

} // namespace garo
