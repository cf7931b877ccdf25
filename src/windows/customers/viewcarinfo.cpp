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
    static TViewCarInfo::Printer p = [](QWidget *window, TdmfKontrahenci &dmf) {
        previewVehicleHistory(window, *dmf.qryPrtPojazd(), *dmf.qryPrtCzynObs());
    };
    return p;
}

void TViewCarInfo::setPrinter(Printer p)
{
    printer() = std::move(p);
}

static RegisterDecl historyDecl()
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    RegisterDecl d;
    d.objectName = "CzynObs";
    d.gridName = "grdCzynObs";
    d.columns = {
        {"Data realizacji", "ZW_TERM_REALIZ", left, false, {}, left, 105},
        {"Kod czynności obs.", "ZWP_A_KOD", left, false, {}, left, 135},
        {"Nazwa czynności obsługowej", "ZWP_A_NAZWA", left, false, {}, left, 250},
        {"Opis", "ZWP_OPIS", left, false, {}, left, 140},
        {"Mechanik", "clc_mechanik", left, false, {}, left, 110},
        {"Nr zlecenia war.", "ZW_NR", left, false, {}, left, 120},
    };
    d.actions = {
        {ActionKind::First, {}, "&Pierwszy", "Pierwszy"},
        {ActionKind::Prior, {}, "P&oprzedni", "Poprzedni"},
        {ActionKind::Next, {}, "&Następny", "Następny"},
        {ActionKind::Last, {}, "Os&tatni", "Ostatni"},
        {ActionKind::Refresh, {}, "Odświe&rz", "Odśwież"},
        {ActionKind::Search, {}, {}, "Szukaj zadanej frazy", QKeySequence("Ctrl+F")},
    };
    d.toolbar = kNavigationNames + QStringList {"-", "DataSetRefresh1", "-", "actSearch"};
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
        {"Nr rejestracyjny:", "P_NR_REJ", "edtNrRejestracyjny"},
        {"Klient:", "clc_klient", "edtKlient"},
        {"Marka:", "M_NAZWA", "edtMarka"},
        {"Model:", "P_MODEL", "edtModel"},
        {"Rok produkcji:", "P_ROK_PROD", "edtRokProd"},
        {"Pojemność silnika:", "P_SILNIK", "edtPojemnoscSilnika"},
        {"Nr silnika:", "P_NR_SILNIKA", "edtNrSilnika"},
        {"Nr nadwozia:", "P_NR_NADWOZIA", "edtNrNadwozia"},
    };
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
    auto *truck = new QCheckBox("Ciężarowy", vehicle);
    truck->setObjectName("chkCiezarowy");
    m_binder->bind(truck, "P_F_CIEZAROWY");
    m_binder->setReadOnly(truck, true);
    grid->addWidget(truck, i / 2, 1);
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
        closeIfOpen(history);
        closeIfOpen(vehicle);
        vehicle.setParam("p_id", m_dmf->qryPojazdy()->value("P_ID"));
        vehicle.open();
        history.open();
        if (printer())
            printer()(this, *m_dmf);
    } catch (...) {
        reportException(std::current_exception());
    }
    closeIfOpen(history);
    closeIfOpen(vehicle);
}

} // namespace garo
