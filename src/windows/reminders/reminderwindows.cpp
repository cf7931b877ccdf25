/*
 * Provides the reminders register window, the contact dialog and the reminder settings window,
 * plus the menu entries that create them. The register is a RegisterView built from a declaration
 * of columns and actions. Each row action calls a TPrzypomnienia member that reads the current row
 * of the module's reminder query, hands a change to TdmfPrzypomnienia, then refreshes the query
 * and updates the actions. The toolbar's filter controls are read into a DueFilter and passed to
 * the module's applyFilter. The settings window pairs a form of defaults, written with
 * writeReminderSettings, with an editable grid over the module's kinds query.
 */
#include "reminderwindows.h"

#include "data/messages.h"
#include "modules/customers/dmfkontrahenci.h"
#include "modules/dictionaries/dmfmechanicy.h"
#include "modules/dictionaries/dmfslowniki.h"
#include "modules/mail/smtp.h"
#include "modules/planning/dmfplanus.h"
#include "reports/reminderprint.h"
#include "ui/dialogbuttons.h"
#include "ui/fieldrows.h"
#include "windows/customers/pickers.h"
#include "windows/customers/viewcarinfo.h"
#include "windows/mail/mailwindows.h"
#include "windows/planning/planningwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace garo {

namespace {

// The downcast holds because remindersDecl, whose actions use it, is only passed to
// TPrzypomnienia's constructor in this file.
TPrzypomnienia &reminders(RegisterView &view)
{
    return static_cast<TPrzypomnienia &>(view);
}

// Wraps a TPrzypomnienia member as an action: for &TPrzypomnienia::stop, run calls
// reminders(view).stop(). The action is enabled only while the view's dataset has rows.
ActionDecl rowAction(const char *name, const char *caption, const char *hint,
                     void (TPrzypomnienia::*work)())
{
    return {.name = QString::fromLatin1(name),
            .caption = QString::fromUtf8(caption),
            .hint = QString::fromUtf8(hint),
            .run = [work](RegisterView &view) { (reminders(view).*work)(); },
            .enabled =
                [](RegisterView &view) {
                    // Handlers call updateActions after each refresh, so these actions turn off
                    // when the last row leaves the list.
                    return !view.dataset()->isEmpty();
                }};
}

RegisterDecl remindersDecl()
{
    // actTermin, actDrukuj and actCsv have no enabled predicate, unlike the rowAction entries, so
    // they stay available on an empty list; typeDate can pick a vehicle that has no row yet. The
    // toolbar and menu name actions by their name field, with "-" as a separator.
    return {
        .objectName = "Przypomnienia",
        .caption = "Przypomnienia",
        .columns = {
            {.title = "Termin", .field = "clc_termin", .width = 80},
            {.title = "Nr rej.", .field = "P_NR_REJ", .width = 90},
            {.title = "Marka", .field = "M_NAZWA", .width = 90},
            {.title = "Model", .field = "P_MODEL", .width = 90},
            {.title = "Przypomnienie", .field = "PR_NAZWA", .width = 130},
            numberColumn("Przy stanie licznika", "clc_km", 115),
            {.title = "Właściciel", .field = "clc_klient", .width = 160},
            {.title = "Kontakt", .field = "clc_kontakt", .width = 220},
            {.title = "Zgody", .field = "clc_zgody", .width = 120},
            {.title = "Ostatni kontakt", .field = "KONTAKT_DATA", .width = 90},
            {.title = "Ostatnio wykonano", .field = "WYK_DATA", .width = 90},
        },
        .sortOnShow = false,
        .menuTitle = "&Przypomnienia",
        .actions = browseActions() + QList<ActionDecl> {
            rowAction("actKontakt", "&Kontakt...", "Zapisz rozmowę, list lub e-mail do klienta",
                      &TPrzypomnienia::recordContact),
            rowAction("actZaplanuj", "Za&planuj", "Zaplanuj usługę dla pojazdu",
                      &TPrzypomnienia::bookService),
            rowAction("actPojazd", "Po&jazd", "Dane i historia obsługi pojazdu",
                      &TPrzypomnienia::openVehicle),
            rowAction("actEmail", "Wyślij &e-mail", "Wyślij przypomnienie e-mailem",
                      &TPrzypomnienia::sendEmail),
            rowAction("actGdzieIndziej", "Wykonano &gdzie indziej...",
                      "Klient wykonał to w innym warsztacie", &TPrzypomnienia::doneElsewhere),
            {.name = "actTermin",
             .caption = "Termin &badania lub OC...",
             .hint = "Data z dowodu rejestracyjnego lub polisy dla wybranego pojazdu",
             .run = [](RegisterView &view) { reminders(view).typeDate(); }},
            rowAction("actWstrzymaj", "&Wstrzymaj", "Pojazd sprzedany lub zezłomowany",
                      &TPrzypomnienia::stop),
            {.name = "actDrukuj",
             .caption = "&Drukuj",
             .hint = "Wydruk pokazanych wierszy (dane kontaktowe tylko za zgodą)",
             .run = [](RegisterView &view) { previewReminderList(&view, *view.dataset()); }},
            {.name = "actCsv",
             .caption = "Eksport &CSV...",
             .hint = "Pokazane wiersze do korespondencji seryjnej lub bramki SMS",
             .run = [](RegisterView &view) { reminders(view).exportCsv(); }},
        },
        .toolbar = kBrowseToolbar
                   + ActionList {"-", "actKontakt", "actEmail", "actZaplanuj", "actPojazd", "-",
                                "actDrukuj", "actCsv"},
        .menu = kNavigation
                + ActionList {"-", ActionKind::Search, ActionKind::Refresh, "-", "actKontakt",
                               "actEmail", "actZaplanuj", "actPojazd", "-", "actGdzieIndziej", "actTermin",
                               "actWstrzymaj", "-", "actDrukuj", "actCsv"},
    };
}

// A small dialog of labelled rows with OK and cancel; returns whether it was accepted.
bool askForm(QWidget *parent, const QString &caption, const QList<QPair<QString, QWidget *>> &rows)
{
    // The QFormLayout and button box are children of this stack dialog and are destroyed with it
    // on return.
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto *form = new QFormLayout(&dialog);
    for (const auto &[label, widget] : rows) {
        // The caller's widgets are lent to the dialog for layout; the callers keep them in
        // std::unique_ptr and read their values after askForm returns.
        widget->setParent(&dialog);
        form->addRow(label, widget);
    }
    auto *buttons = new QDialogButtonBox(&dialog);
    addDialogButton(buttons, {.caption = "&Zapisz", .objectName = "btnOK", .isDefault = true});
    addDialogButton(
        buttons,
        {.caption = "&Anuluj", .objectName = "btnAnuluj", .role = QDialogButtonBox::RejectRole});
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Modal: the caller's current row cannot change while the form is open.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The widgets go with the dialog; the caller reads them before.
    for (const auto &row : rows)
        row.second->setParent(nullptr);
    return accepted;
}

} // namespace

// Creates the module first and delegates, so the base view and m_dmf work on the same module and
// its reminder query.
TPrzypomnienia::TPrzypomnienia(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TPrzypomnienia(new TdmfPrzypomnienia(db), db, config, parent)
{
}

TPrzypomnienia::TPrzypomnienia(TdmfPrzypomnienia *dmf, const QSqlDatabase &db, const Config &config,
                               QWidget *parent)
    : RegisterView(remindersDecl(), dmf->qryPrzypomnienia(), dmf, parent)
    , m_dmf(dmf)
    , m_db(db)
    , m_config(config)
{
    // Filter controls go on the base view's toolbar after a separator.
    QToolBar *bar = toolBar();
    bar->addSeparator();
    m_overdue = new QCheckBox("zaległe", bar);
    m_overdue->setObjectName("chkZalegle");
    bar->addWidget(m_overdue);
    bar->addWidget(new QLabel("  w ciągu ", bar));
    m_days = new QSpinBox(bar);
    m_days->setObjectName("spnDni");
    // Up to 3650 days ahead; 30 is the starting window.
    m_days->setRange(0, 3650);
    m_days->setValue(30);
    m_days->setSuffix(" dni");
    bar->addWidget(m_days);
    bar->addWidget(new QLabel("  rodzaj: ", bar));
    m_kind = new QComboBox(bar);
    m_kind->setObjectName("cmbxRodzaj");
    // Item data 0 stands for every kind; the other items carry the kind ids from the module.
    m_kind->addItem("wszystkie", 0);
    for (const ReminderKindInfo &kind : dmf->kinds())
        m_kind->addItem(kind.name, kind.id);
    bar->addWidget(m_kind);
    // The signals are connected only after every control exists and has its starting value;
    // connected earlier, setValue(30) would call refilter while m_kind was still unset.
    connect(m_overdue, &QCheckBox::toggled, this, [this] { guarded([this] { refilter(); }); });
    connect(m_days, &QSpinBox::valueChanged, this, [this] { guarded([this] { refilter(); }); });
    connect(m_kind, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { refilter(); }); });
    // Applies the starting filter: not overdue-only, within 30 days, every kind.
    refilter();
}

DueFilter TPrzypomnienia::dueFilter() const
{
    // withinDays is passed even when overdueOnly is set; refilter only disables the spin box and
    // keeps its value.
    return {.overdueOnly = m_overdue->isChecked(),
            .withinDays = m_days->value(),
            .kind = m_kind->currentData().toInt()};
}

void TPrzypomnienia::setDueFilter(const DueFilter &filter)
{
    // Blocking all three controls means one refilter at the end, not up to three applyFilter
    // calls, each with a partly set filter.
    const QSignalBlocker a(m_overdue), b(m_days), c(m_kind);
    m_overdue->setChecked(filter.overdueOnly);
    m_days->setValue(filter.withinDays);
    // findData gives -1 for an unknown kind id, which falls back to index 0, the all-kinds item.
    m_kind->setCurrentIndex(std::max(0, m_kind->findData(filter.kind)));
    refilter();
}

void TPrzypomnienia::refilter()
{
    m_days->setEnabled(!m_overdue->isChecked());
    // Row-action enablement depends on the filtered dataset being empty or not, hence
    // updateActions after applying.
    m_dmf->applyFilter(dueFilter());
    updateActions();
}

bool TPrzypomnienia::haveRow() const
{
    // The handlers are public and can be called without going through the disabled actions, so
    // each checks for a row itself.
    return m_dmf->qryPrzypomnienia()->currentRow() >= 0;
}

void TPrzypomnienia::recordContact()
{
    if (!haveRow())
        return;
    Dataset &q = *m_dmf->qryPrzypomnienia();
    // The dialog is prefilled with the name saved in the config by the previous contact.
    TKontakt dialog(lastContactName(m_config), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ContactEntry entry = dialog.entry();
    // Vehicle and kind come from the row; the dialog supplies only date, channel, who and note.
    entry.vehicle = q.value("P_ID").toInt();
    entry.kind = q.value("PR_ID").toInt();
    m_dmf->recordContact(entry);
    // Remembers who made the contact as the default for the next dialog and for sendEmail.
    setLastContactName(m_config, entry.who);
    // Reloads the list so the row shows the new contact or drops out of the filter; updateActions
    // follows for the case where the list became empty.
    q.refresh();
    updateActions();
}

void TPrzypomnienia::bookService()
{
    if (!haveRow())
        return;
    Dataset &q = *m_dmf->qryPrzypomnienia();
    const int vehicle = q.value("P_ID").toInt();
    // The note is the reminder name, with " (termin yyyy-MM-dd)" appended only when the row has a
    // valid due date.
    QString what = q.text("PR_NAZWA");
    if (q.value("clc_termin").toDate().isValid())
        what += QStringLiteral(" (termin %1)")
                    .arg(q.value("clc_termin").toDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The planning window needs these modules; they are stack objects and live only for this call.
    TdmfPlanUs plan(m_db);
    TdmfKontrahenci customers(m_db, m_config);
    TdmfMechanicy mechanics(m_db);
    TdmfSlowniki dictionaries(m_db);
    // The planned-service window gets its mechanics sorted by surname.
    mechanics.qryMechanicy()->setSort("MCH_NAZWISKO");
    Dataset &list = *plan.qryPlanUs();
    list.open();
    // Appends the planned service with the vehicle and note; if setting a field throws, the insert
    // is cancelled first so the dataset is not left half-filled, then the exception goes on.
    try {
        list.append();
        list.setValue("PU_P_ID", vehicle);
        list.setValue("PU_NOTATKA", what);
    } catch (...) {
        cancelIfEditing(list);
        throw;
    }
    // The key is taken from the new row before post so the window can be opened on it; if post
    // fails nothing is opened.
    const int key = list.value("PU_ID").toInt();
    if (!list.post())
        return;
    // The posted row goes back into edit while the window runs, and whatever is still unposted
    // afterwards is cancelled on both the normal and the exception path.
    list.edit();
    try {
        OpenPlannedService(this, &plan, &customers, &mechanics, &dictionaries, key, true);
    } catch (...) {
        cancelIfEditing(list);
        throw;
    }
    cancelIfEditing(list);
}

void TPrzypomnienia::openVehicle()
{
    if (!haveRow())
        return;
    TdmfKontrahenci customers(m_db, m_config);
    // The vehicle window reads the customers module's current vehicle, so the row's vehicle is
    // located there first; if it is not found nothing opens.
    customers.qryPojazdy()->open();
    if (!customers.qryPojazdy()->locate("P_ID", m_dmf->qryPrzypomnienia()->value("P_ID")))
        return;
    TViewCarInfo window(&customers, this);
    window.exec();
}

void TPrzypomnienia::doneElsewhere()
{
    if (!haveRow())
        return;
    Dataset &q = *m_dmf->qryPrzypomnienia();
    // Both widgets are created without a parent and owned by the unique_ptrs below, so they are
    // freed on cancel as well.
    QDateEdit *date = datePicker(nullptr, "dtpkrData", m_dmf->today());
    auto *km = new QSpinBox;
    km->setObjectName("edtLicznik");
    km->setRange(0, 9999999);
    // 0, the bottom of the range, shows as the special text, so an unknown odometer is passed on
    // as 0.
    km->setSpecialValueText("nie wiadomo");
    km->setSuffix(" km");
    const std::unique_ptr<QWidget> keepDate(date), keepKm(km);
    if (!askForm(this,
                 QStringLiteral("Wykonano gdzie indziej: %1, %2")
                     .arg(q.text("PR_NAZWA"), q.text("P_NR_REJ")),
                 {{"Data:", date}, {"Stan licznika:", km}}))
        return;
    m_dmf->markDoneElsewhere(q.value("P_ID").toInt(), q.value("PR_ID").toInt(), date->date(),
                             km->value());
    q.refresh();
    updateActions();
}

void TPrzypomnienia::typeDate()
{
    Dataset &q = *m_dmf->qryPrzypomnienia();
    // Any vehicle: one that is not on the list yet gets its first date here.
    TdmfKontrahenci customers(m_db, m_config);
    // Offers the row's vehicle when there is a row, otherwise 0.
    const auto chosen = PickVehicle(this, &customers, haveRow() ? q.value("P_ID").toInt() : 0);
    if (!chosen)
        return;
    auto *kind = new QComboBox;
    kind->setObjectName("cmbxRodzaj");
    // Only kinds of type TypedDate are offered; with none, the combo is empty and currentData()
    // yields kind 0.
    for (const ReminderKindInfo &k : m_dmf->kinds()) {
        if (k.type == ReminderKind::TypedDate)
            kind->addItem(k.name, k.id);
    }
    // Preselects the row's kind when it is one of these; otherwise findData gives -1 and the first
    // item is used.
    kind->setCurrentIndex(std::max(0, kind->findData(q.value("PR_ID"))));
    // The date defaults to a year after the module's today.
    QDateEdit *date = datePicker(nullptr, "dtpkrTermin", m_dmf->today().addYears(1));
    const std::unique_ptr<QWidget> keepKind(kind), keepDate(date);
    if (!askForm(this, QStringLiteral("Termin: %1").arg(chosen->plateNumber),
                 {{"Przypomnienie:", kind}, {"Termin:", date}}))
        return;
    // Uses the picked vehicle's key rather than the row's, which is why this works on vehicles not
    // yet on the list.
    m_dmf->setTypedDate(chosen->key, kind->currentData().toInt(), date->date());
    q.refresh();
    updateActions();
}

void TPrzypomnienia::stop()
{
    if (!haveRow())
        return;
    Dataset &q = *m_dmf->qryPrzypomnienia();
    // Nothing changes unless the user confirms the prompt.
    if (!messages().ask(QStringLiteral("Wstrzymać przypomnienie „%1” dla pojazdu %2 (pojazd"
                                       " sprzedany lub zezłomowany)?")
                            .arg(q.text("PR_NAZWA"), q.text("P_NR_REJ"))))
        return;
    // The stop applies to this vehicle and reminder kind pair.
    m_dmf->setStopped(q.value("P_ID").toInt(), q.value("PR_ID").toInt(), true);
    q.refresh();
    updateActions();
}

void TPrzypomnienia::sendEmail()
{
    if (!haveRow())
        return;
    Dataset &q = *m_dmf->qryPrzypomnienia();
    const QString email = q.text("K_EMAIL").trimmed();
    const QString owner = q.text("clc_klient");
    // A reminder invites the customer back: commercial communication, sent only with consent.
    if (q.value("clc_email").toInt() == 0) {
        messages().error(QStringLiteral("%1 nie wyraził(a) zgody na przypomnienia e-mailem:"
                                        " wiadomości nie wysłano.")
                             .arg(owner));
        return;
    }
    if (email.isEmpty()) {
        messages().error(QStringLiteral("%1 nie ma adresu e-mail.").arg(owner));
        return;
    }
    const ReminderSettings settings = m_dmf->settings();
    const WorkshopContact workshop = workshopContact(m_db, m_config.userRecordKey());
    // Placeholder values for the settings' subject and body. "pojazd" joins brand and model with a
    // space and trims the result: brand "Opel" with an empty model gives "Opel", not "Opel ". An
    // invalid due date formats as an empty string.
    const QHash<QString, QString> values {
        {"nr_rej", q.text("P_NR_REJ").trimmed()},
        {"pojazd", QStringList {q.text("M_NAZWA"), q.text("P_MODEL")}.join(' ').trimmed()},
        {"przypomnienie", q.text("PR_NAZWA")},
        {"termin", q.value("clc_termin").toDate().toString(QStringLiteral("dd.MM.yyyy"))},
        {"warsztat", workshop.name},
        {"telefon", workshop.phone},
    };
    // The second argument tags the send with kind, customer and vehicle.
    const SendResult result = sendWithProgress(this, m_db, m_config,
                                               {.to = {{.name = owner, .address = email}},
                                                .subject = fillTemplate(settings.subject, values),
                                                .body = fillTemplate(settings.body, values)},
                                               {.kind = QStringLiteral("przypomnienie"),
                                                .customer = q.value("K_ID"),
                                                .vehicle = q.value("P_ID")});
    // A contact is recorded only after a successful send; a failed or cancelled send leaves the
    // list unchanged.
    if (!result.sent)
        return;
    QString who = lastContactName(m_config);
    // Logged as an e-mail contact dated today; when no name has been remembered yet, a fixed label
    // stands in as who.
    m_dmf->recordContact({.vehicle = q.value("P_ID").toInt(),
                          .kind = q.value("PR_ID").toInt(),
                          .date = QDate::currentDate(),
                          .channel = kChannelEmail,
                          .who = who.isEmpty() ? QStringLiteral("e-mail z programu") : who});
    q.refresh();
    updateActions();
}

void TPrzypomnienia::exportCsv(const QString &path)
{
    QString file = path;
    // An empty path asks for a file; a given path skips the dialog and writes straight away.
    if (file.isEmpty()) {
        file = QFileDialog::getSaveFileName(this, "Eksport przypomnień (CSV)",
                                            QDir::home().filePath("przypomnienia.csv"),
                                            "Plik CSV (*.csv)");
        if (file.isEmpty())
            return;
    }
    // The module builds the CSV from the shown rows; the message below tells the user that only
    // rows consent allows are written.
    const QByteArray csv = m_dmf->csvOfShownRows();
    QFile out(file);
    // A short write counts as failure as well; QFile::write returns -1 on error, which also
    // differs from the size.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(csv) != csv.size()) {
        messages().error(QStringLiteral("Nie można zapisać pliku %1: %2")
                             .arg(QDir::toNativeSeparators(file), out.errorString()));
        return;
    }
    // The row count is the number of newlines minus one: four newline characters report 3 rows.
    const int rows = int(csv.count('\n')) - 1;
    messages().inform(QStringLiteral("Zapisano %1 wierszy w pliku %2 (tylko klientów, na których"
                                     " zgody pozwalają).")
                          .arg(rows)
                          .arg(QDir::toNativeSeparators(file)));
}

TKontakt::TKontakt(const QString &who, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("Kontakt");
    setWindowTitle("Kontakt z klientem");
    auto *form = new QFormLayout(this);
    // Created without a parent; addRow below reparents it into the dialog.
    m_date = datePicker(nullptr, "dtpkrData", QDate::currentDate());
    m_channel = new QComboBox(this);
    m_channel->setObjectName("cmbxKanal");
    // The channel is stored as the shown text, so a contact's channel is one of these four
    // constants.
    m_channel->addItems({kChannelPhone, kChannelLetter, kChannelEmail, kChannelSms});
    m_who = new QComboBox(this);
    m_who->setObjectName("cmbxKto");
    // Editable so any name can be typed, though no items are added.
    m_who->setEditable(true);
    m_who->setEditText(who);
    m_note = new QLineEdit(this);
    m_note->setObjectName("edtUwagi");
    m_note->setMaxLength(255);
    m_note->setMinimumWidth(300);
    form->addRow("Data:", m_date);
    form->addRow("Kanał:", m_channel);
    form->addRow("Kto:", m_who);
    form->addRow("Uwagi:", m_note);
    auto *buttons = new QDialogButtonBox(this);
    addDialogButton(buttons, {.caption = "&Zapisz", .objectName = "btnOK", .isDefault = true});
    addDialogButton(
        buttons,
        {.caption = "&Anuluj", .objectName = "btnAnuluj", .role = QDialogButtonBox::RejectRole});
    // An empty or blank who keeps the dialog open with an error instead of accepting it.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_who->currentText().trimmed().isEmpty()) {
            messages().error("Podaj, kto rozmawiał z klientem.");
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ContactEntry TKontakt::entry() const
{
    // The vehicle and kind fields are left for the caller to fill from its row.
    return {.date = m_date->date(),
            .channel = m_channel->currentText(),
            .who = m_who->currentText().trimmed(),
            .note = m_note->text().trimmed()};
}

TUstawieniaPrzypomnien::TUstawieniaPrzypomnien(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent)
    , m_dmf(new TdmfPrzypomnienia(db, this))
{
    setObjectName("UstawieniaPrzypomnien");
    setWindowTitle("Ustawienia przypomnień");
    // The kinds' grid shows its columns whole.
    setMinimumSize(860, 640);
    const ReminderSettings s = m_dmf->settings();
    const auto spin = [this](const char *name, int value, int max, const QString &suffix) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, max);
        box->setValue(value);
        box->setSuffix(suffix);
        return box;
    };
    const auto line = [this](const char *name, const QString &text) {
        auto *box = new QLineEdit(text, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    // Formats month and day as zero-padded MM-DD: month 3, day 21 gives "03-21", which fits the
    // "99-99" mask below.
    const auto day = [](int month, int d) {
        return QStringLiteral("%1-%2").arg(month, 2, 10, QChar('0')).arg(d, 2, 10, QChar('0'));
    };
    m_kmPerDay = spin("spnKmDziennie", int(s.kmPerDay), 2000, " km");
    m_kmPerDay->setToolTip("Gdy pojazd ma mniej niż dwa odczyty licznika");
    m_pause = spin("spnDniPoKontakcie", s.pauseDays, 365, " dni");
    m_spring = line("edtWiosna", day(s.seasons.springMonth, s.seasons.springDay));
    m_autumn = line("edtJesien", day(s.seasons.autumnMonth, s.seasons.autumnDay));
    for (QLineEdit *season : {m_spring, m_autumn}) {
        season->setInputMask("99-99");
        season->setMaximumWidth(60);
    }
    m_wording = line("edtTrescZgody", s.consentWording);
    // Shows the start of a long consent wording rather than its end.
    m_wording->setCursorPosition(0);
    m_subject = line("edtTemat", s.subject);
    m_body = new QPlainTextEdit(s.body, this);
    m_body->setObjectName("mmoTresc");
    m_body->setToolTip("{nr_rej}, {pojazd}, {przypomnienie}, {termin}, {warsztat}, {telefon}:"
                       " wstawiane wartości");
    auto *form = new QFormLayout;
    form->addRow("Km dziennie (domyślnie):", m_kmPerDay);
    form->addRow("Po kontakcie ukryj na:", m_pause);
    form->addRow("Opony wiosną (MM-DD):", m_spring);
    form->addRow("Opony jesienią (MM-DD):", m_autumn);
    form->addRow("Treść zgody:", m_wording);
    form->addRow("Temat e-maila:", m_subject);
    form->addRow("Treść e-maila:", m_body);

    Dataset *kinds = m_dmf->qryRodzaje();
    // Opened here, before the view is built on it.
    kinds->open();
    // An editable grid over the kinds query. The kind type and item columns are read-only; the
    // items are changed through editItems.
    m_kinds = new RegisterView(
        {.objectName = "RodzajePrzypomnien",
         .caption = "Rodzaje przypomnień",
         .keyField = "PR_ID",
         .gridName = "grdRodzaje",
         .columns
         = {{.title = "Nazwa", .field = "PR_NAZWA", .width = 160},
            {.title = "Termin", .field = "clc_rodzaj", .readOnly = true, .width = 140},
            numberColumn("Co ile km", "PR_KM", 80),
            numberColumn("Co ile miesięcy", "PR_MIESIACE", 90),
            {.title = "Aktywne (1/0)", .field = "PR_F_AKTYWNY", .width = 80},
            {.title = "Pozycje asortymentu", .field = "POZYCJE", .readOnly = true, .width = 240}},
         .editableGrid = true,
         .sortOnShow = false,
         .actions
         = QList<ActionDecl> {{.kind = ActionKind::Add, .hint = "Dodaj rodzaj przypomnienia"},
                              {.kind = ActionKind::Delete, .hint = "Usuń rodzaj przypomnienia"},
                              {.kind = ActionKind::Post, .hint = "Zapisz rodzaj"},
                              {.kind = ActionKind::Cancel, .hint = "Anuluj zmiany"},
                              {.name = "actPozycje",
                               .caption = "Pozycje &asortymentu...",
                               .hint = "Pozycje, których wykonanie spełnia przypomnienie",
                               .run = [this](RegisterView &) { editItems(); },
                               .enabled =
                                   [](RegisterView &view) {
                                       return !view.dataset()->isEmpty();
                                   }}},
         .toolbar = {ActionKind::Add, ActionKind::Delete, ActionKind::Post, ActionKind::Cancel, "-",
                     "actPozycje"}},
        kinds, nullptr, this);
    // The kinds query is still used after construction: save takes its database and editItems its
    // current row.
    m_kinds->setClosesDataset(false);

    auto *saveButton = new QPushButton("&Zapisz", this);
    saveButton->setObjectName("btnZapisz");
    auto *close = new QPushButton("Zam&knij", this);
    close->setObjectName("btnZamknij");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_kinds, 1);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    // When the widget is embedded, the close button closes its parent instead.
    connect(close, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            this->close();
    });
}

void TUstawieniaPrzypomnien::save()
{
    // Starts from the stored settings so any fields this form does not show keep their values.
    ReminderSettings s = m_dmf->settings();
    s.kmPerDay = m_kmPerDay->value();
    s.pauseDays = m_pause->value();
    // The MM-DD texts are turned into month and day pairs by tyreSeasons.
    s.seasons = tyreSeasons(m_spring->text(), m_autumn->text());
    s.consentWording = m_wording->text().trimmed();
    s.subject = m_subject->text().trimmed();
    s.body = m_body->toPlainText();
    // Written through the kinds query's database connection.
    writeReminderSettings(m_dmf->qryRodzaje()->database(), s);
    // Reloaded so later settings() calls on this module return what was just saved.
    m_dmf->reloadSettings();
    messages().inform("Zapisano ustawienia przypomnień.");
}

void TUstawieniaPrzypomnien::editItems()
{
    Dataset &kinds = *m_dmf->qryRodzaje();
    // A pending edit of the kind is posted first so the codes go with a saved row; if posting
    // fails, or there is no row, nothing opens.
    if (!postIfEditing(kinds) || kinds.currentRow() < 0)
        return;
    auto *codes = new QLineEdit(kinds.text("POZYCJE"));
    codes->setObjectName("edtKody");
    codes->setMinimumWidth(360);
    codes->setToolTip("Kody pozycji asortymentu rozdzielone przecinkami");
    const std::unique_ptr<QWidget> keep(codes);
    if (!askForm(this, QStringLiteral("Pozycje asortymentu: %1").arg(kinds.text("PR_NAZWA")),
                 {{"Kody:", codes}}))
        return;
    // The comma-separated text goes to the module unchanged; the refresh shows the new POZYCJE
    // value.
    m_dmf->setTiedCodes(kinds.value("PR_ID").toInt(), codes->text());
    kinds.refresh();
}

QList<MenuEntry> reminderMenuEntries()
{
    return {
        {.menu = "Warsztat",
         .name = "actPrzypomnienia",
         .caption = "P&rzypomnienia",
         .hint = "Co i kiedy wypada w pojazdach klientów",
         .create =
             [](const WindowContext &c) {
                 // Each menu call creates a new window from the context's database and config.
                 return new TPrzypomnienia(c.db, c.config);
             }},
    };
}

MenuEntry reminderSettingsMenuEntry()
{
    return {.menu = "Ustawienia",
            .name = "actUstawieniaPrzypomnien",
            .caption = "P&rzypomnienia",
            .hint = "Rodzaje przypomnień, terminy i treść wiadomości",
            .create = [](const WindowContext &c) { return new TUstawieniaPrzypomnien(c.db); },
            .maximised = false};
}

} // namespace garo
