/*
 * Builds the bank statement import window. It is a register over the TdmfWyciagi module's
 * qryPozycje, where each imported line shows a proposal, its reason and the decision taken.
 * Actions load a file, decide each line and book the decisions. Actions that need a dialog call
 * window methods through run, the rest call the module directly through onModule, and both wrap
 * the call in guarded so that errors are reported per action. The constructor calls reload, so the
 * list is filled when the window opens.
 */
#include "statementwindow.h"

#include "data/messages.h"
#include "modules/invoicing/dmfwyciagi.h"

#include <QFileDialog>
#include <QInputDialog>

namespace garo {

namespace {

// Turns a pointer to a TImportWyciagu member into an action callback. The static_cast holds
// because statementDecl is used only by this window.
template<typename Method> std::function<void(RegisterView &)> run(Method method)
{
    return [method](RegisterView &view) {
        guarded([&] { (static_cast<TImportWyciagu &>(view).*method)(); });
    };
}

// The same as run, but it calls a TdmfWyciagi member on the window's module, for actions that need
// no dialog.
template<typename Method> std::function<void(RegisterView &)> onModule(Method method)
{
    return [method](RegisterView &view) {
        guarded([&] { (static_cast<TImportWyciagu &>(view).dmf()->*method)(); });
    };
}

RegisterDecl statementDecl()
{
    const ActionList items {"actWczytaj", "-", "actZatwierdz", "actWybierz", "actNieDotyczy",
                            "actPomin",   "-", "actZaksieguj", "-",          ActionKind::Refresh};
    // Only the decision actions need a row. "Wczytaj" and "Zaksięguj" stay enabled, and book
    // checks its own count.
    const auto hasRow = [](RegisterView &view) {
        return view.dataset()->rowCount() > 0;
    };
    return {
        .objectName = "ImportWyciagu",
        .caption = "Import wyciągu bankowego",
        .clientSize = QSize(1100, 520),
        .keyField = "WYP_ID",
        .columns = {{.title = "Data", .field = "WYP_DATA", .width = 80},
                    numberColumn("Kwota", "WYP_KWOTA", 85),
                    {.title = "Nadawca", .field = "WYP_NADAWCA", .width = 180},
                    {.title = "Tytuł", .field = "WYP_TYTUL", .width = 230},
                    {.title = "Propozycja", .field = "clc_propozycja", .width = 200},
                    {.title = "Dlaczego", .field = "clc_powod", .width = 260},
                    {.title = "Decyzja", .field = "clc_decyzja", .width = 200}},
        .sortOnShow = false,
        .menuTitle = "&Wyciąg",
        .actions = {
            {.kind = ActionKind::Refresh,
             .run = onModule(&TdmfWyciagi::reload)},
            {.name = "actWczytaj",
             .caption = "&Wczytaj wyciąg…",
             .hint = "Wczytaj plik wyciągu bankowego (MT940 lub CSV)",
             .run = run(&TImportWyciagu::importStatement)},
            {.name = "actZatwierdz",
             .caption = "&Zatwierdź propozycję",
             .hint = "Przyjmij wpłatę na proponowane faktury",
             .run = onModule(&TdmfWyciagi::acceptProposal),
             .enabled = hasRow},
            {.name = "actWybierz",
             .caption = "Wybierz &fakturę…",
             .hint = "Przypisz wpłatę do faktury o podanym numerze",
             .run = run(&TImportWyciagu::chooseInvoice),
             .enabled = hasRow},
            {.name = "actNieDotyczy",
             .caption = "&Nie dotyczy faktur",
             .hint = "Wpływ niezwiązany z fakturami (np. rozliczenie terminala kart)",
             .run = onModule(&TdmfWyciagi::markNotInvoices),
             .enabled = hasRow},
            {.name = "actPomin",
             .caption = "&Pomiń",
             .hint = "Zostaw pozycję do rozliczenia później",
             .run = onModule(&TdmfWyciagi::skip),
             .enabled = hasRow},
            {.name = "actZaksieguj",
             .caption = "Za&księguj",
             .hint = "Zapisz wszystkie podjęte decyzje jako wpłaty, w jednej transakcji",
             .run = run(&TImportWyciagu::book)},
        },
        .toolbar = items,
        .menu = items,
    };
}

} // namespace

TImportWyciagu::TImportWyciagu(const QSqlDatabase &db, QWidget *parent)
    : TImportWyciagu(new TdmfWyciagi(db), parent)
{
}

TImportWyciagu::TImportWyciagu(TdmfWyciagi *dmf, QWidget *parent)
    : RegisterView(statementDecl(), dmf->qryPozycje(), dmf, parent)
    , m_dmf(dmf)
{
    dmf->reload();
}

void TImportWyciagu::importStatement()
{
    const QStringList profiles = statementProfileNames(m_dmf->database());
    bool chosen = false;
    // The file layout is chosen before the file. The list is not editable, so only a named profile
    // can be picked, with the first one preselected.
    const QString profile = QInputDialog::getItem(
        this, "Wczytaj wyciąg", "Układ pliku wyciągu:", profiles, 0, false, &chosen);
    // Cancelling the layout choice stops before any file dialog opens.
    if (!chosen)
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, "Wczytaj wyciąg", QString(), "Wyciągi (*.sta *.mt940 *.txt *.csv);;Wszystkie (*)");
    // Cancelling the file dialog imports nothing. A chosen file goes to importFile together with
    // the layout.
    if (!path.isEmpty())
        importFile(path, profile);
}

void TImportWyciagu::importFile(const QString &path, const QString &profile)
{
    const StatementImport result = m_dmf->importFile(path, profile);
    // Reports the module's two counts. "added" is the lines new to the database and "known" is
    // those read in earlier.
    messages().inform(QStringLiteral("Nowych wpływów: %1; wczytanych już wcześniej: %2.")
                          .arg(result.added)
                          .arg(result.known));
}

void TImportWyciagu::chooseInvoice()
{
    bool given = false;
    const QString number = QInputDialog::getText(
        this, "Wybierz fakturę", "Nr faktury:", QLineEdit::Normal, QString(), &given);
    // A cancelled or blank entry is ignored. Otherwise the text goes to the module as typed,
    // spaces included.
    if (given && !number.trimmed().isEmpty())
        m_dmf->chooseInvoice(number);
}

void TImportWyciagu::book()
{
    // With nothing decided, the user is told so and nothing is asked. Otherwise the question
    // quotes the count, for example "Zaksięgować decyzje dla 3 pozycji wyciągu?".
    const int count = m_dmf->decisionCount();
    if (count == 0) {
        messages().inform(QStringLiteral("Nie podjęto żadnej decyzji do zaksięgowania."));
        return;
    }
    if (!messages().ask(QStringLiteral("Zaksięgować decyzje dla %1 pozycji wyciągu?").arg(count)))
        return;
    // If bookDecisions throws, the error goes to the action's guarded wrapper and the success
    // message is not shown.
    m_dmf->bookDecisions();
    messages().inform(QStringLiteral("Zaksięgowano."));
}

MenuEntry statementImportMenuEntry()
{
    return {.menu = "Rozliczenia",
            .name = "actImportWyciagu",
            .caption = "&Import wyciągu bankowego…",
            .hint = "Wczytaj wyciąg bankowy i rozlicz nim faktury",
            .create = [](const WindowContext &c) {
                // The window is built from the database alone. The constructor reloads the module
                // straight away.
                return new TImportWyciagu(c.db);
            }};
}

} // namespace garo
