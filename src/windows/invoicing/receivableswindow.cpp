/*
 * Shows the receivables register: the rows of qryNaleznosci from a TdmfNaleznosci module, in the
 * columns of receivablesDecl. Under the grid is a totals line, and an action prints a demand
 * letter. The public constructor creates the module and passes it to the private one, which builds
 * the view on it, opens the query and keeps the totals label in step with the dataset's rowsReset
 * signal. settlementMenuEntries puts this window and the bank statement import under
 * "Rozliczenia".
 */
#include "receivableswindow.h"

#include "statementwindow.h"

#include "data/messages.h"
#include "modules/invoicing/dmfnaleznosci.h"
#include "modules/workorders/paymentrules.h"
#include "reports/demandletterprint.h"

#include <QLabel>
#include <QLayout>

namespace garo {

namespace {

RegisterDecl receivablesDecl()
{
    // The toolbar and the menu both show the standard browse actions, a separator, then the demand
    // letter.
    const ActionList items = kBrowseToolbar + ActionList {"-", "actWezwanie"};
    // The demand-letter action is enabled only while the list has rows.
    return {
        .objectName = "Naleznosci",
        .caption = "Należności",
        .clientSize = QSize(1000, 520),
        .keyField = "FV_ID",
        .columns = {{.title = "Nabywca", .field = "FV_NAB_NAZWA", .width = 230},
                    {.title = "Nr faktury", .field = "FV_NR", .width = 100},
                    {.title = "Data faktury", .field = "FV_DATA", .width = 85},
                    {.title = "Termin płatności", .field = "FV_DATA_PLATN", .width = 105},
                    numberColumn("Dni po terminie", "clc_dni_po_terminie", 100),
                    numberColumn("Należne", "FV_NALEZNE", 85),
                    numberColumn("Zapłacono", "FV_ZAPLACONO", 85),
                    numberColumn("Pozostało", "clc_pozostalo", 85),
                    numberColumn("Saldo klienta", "K_SALDO", 95),
                    {.title = "Forma", .field = "FV_FORMA_PLATN", .width = 70}},
        // Kept in the order of buyers, so that each buyer's invoices stand together.
        .sortOnShow = false,
        .menuTitle = "&Należności",
        .actions = browseActions() + QList<ActionDecl> {
            {.name = "actWezwanie",
             .caption = "&Wezwanie do zapłaty",
             .hint = "Wezwanie do zapłaty przeterminowanych faktur nabywcy bieżącej faktury",
             .run = [](RegisterView &view) {
                 // The cast holds because this declaration is used only to build a TNaleznosci.
                 static_cast<TNaleznosci &>(view).printDemandLetter();
             },
             .enabled = [](RegisterView &view) { return view.dataset()->rowCount() > 0; }},
        },
        .toolbar = items,
        .menu = items,
    };
}

} // namespace

TNaleznosci::TNaleznosci(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TNaleznosci(new TdmfNaleznosci(db), config, parent)
{
}

TNaleznosci::TNaleznosci(TdmfNaleznosci *dmf, const Config &config, QWidget *parent)
    : RegisterView(receivablesDecl(), dmf->qryNaleznosci(), dmf, parent)
    , m_dmf(dmf)
    , m_config(config)
    , m_totals(new QLabel(this))
{
    m_totals->setObjectName("lblRazem");
    layout()->addWidget(m_totals);
    Dataset &q = *dmf->qryNaleznosci();
    // Connected before open, so every later reload refreshes the line. The direct call below sets
    // it once more whatever open emitted.
    connect(&q, &Dataset::rowsReset, this, &TNaleznosci::updateTotals);
    q.open();
    updateTotals();
}

QString TNaleznosci::totalsText() const
{
    const Dataset &q = *m_dmf->qryNaleznosci();
    const int due = q.fieldIndex("FV_NALEZNE");
    const int paid = q.fieldIndex("FV_ZAPLACONO");
    const int dueDate = q.fieldIndex("FV_DATA_PLATN");
    // Amounts are turned into grosze with grosze() and summed as 64-bit integers. For each row,
    // settle gives what is left and whether it is overdue as of the module's today.
    qint64 left = 0, overdue = 0;
    for (int row = 0; row < q.rowCount(); ++row) {
        const Settlement s
            = settle(grosze(q.value(row, due).toDouble()), grosze(q.value(row, paid).toDouble()),
                     q.value(row, dueDate).toDate(), m_dmf->today());
        left += s.left;
        if (s.state == SettlementState::Overdue)
            overdue += s.left;
    }
    return QStringLiteral("Faktur: %1; razem pozostało %2 zł, w tym po terminie %3 zł")
        .arg(q.rowCount())
        .arg(moneyText(left), moneyText(overdue));
}

void TNaleznosci::printDemandLetter()
{
    guarded([this] {
        const Dataset &q = *m_dmf->qryNaleznosci();
        // Nothing happens without a current row, or when that invoice has no buyer key.
        if (q.currentRow() < 0 || q.isNull("FV_K_ID"))
            return;
        // The letter is for the buyer's record key. The user's own record from config supplies the
        // letterhead.
        previewDemandLetter(this, m_dmf->database(), q.value("FV_K_ID").toInt(),
                            m_config.userRecordKey());
    });
}

void TNaleznosci::updateTotals()
{
    // While the query is closed, the line is empty and totalsText is not called.
    m_totals->setText(m_dmf->qryNaleznosci()->isOpen() ? totalsText() : QString());
}

QList<MenuEntry> settlementMenuEntries()
{
    return {
        {.menu = "Rozliczenia",
         .name = "actNaleznosci",
         .caption = "&Należności",
         .hint = "Faktury niezapłacone i nadpłacone, według nabywców",
         .create =
             [](const WindowContext &c) {
                 return new TNaleznosci(c.db, c.config);
             }},
        statementImportMenuEntry(),
    };
}

} // namespace garo
