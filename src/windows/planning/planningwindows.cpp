/*
 * Provides the register of planned service bookings and the dialog that edits one booking, both
 * working on the qryPlanUs dataset of a TdmfPlanUs. The register's "&Dodaj " and "&Popraw" actions
 * put the current row into Edit or Insert state and call openBooking. openBooking runs
 * OpenPlannedService modally, cancels any edit left open and moves back to the booking. addBooking
 * stores the new row before the dialog opens and passes its key as newId with deleteUnsaved set;
 * TPUsluga::done removes that row unless the after-save handler has cleared the flag. Before each
 * post the dialog checks for an overlap through clashOfCurrent and lets the user decide. The
 * vehicle and its owner are shown through separate binders on qryPojazd and qryKontrah.
 */
#include "planningwindows.h"

#include "modules/planning/dmfplanus.h"

#include "data/messages.h"
#include "modules/customers/dmfkontrahenci.h"
#include "modules/dictionaries/dmfmechanicy.h"
#include "modules/dictionaries/dmfslowniki.h"
#include "ui/binder.h"
#include "ui/pickerrow.h"
#include "windows/customers/pickers.h"
#include "windows/search/filterdialogs.h"
#include "windows/search/listfilter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTimeEdit>

#include <algorithm>
#include <array>

namespace garo {

namespace {

// The action callbacks receive only a RegisterView. This cast relies on bookingsDecl being used
// only to build a TPlanowaneUslugi, as the constructor below does.
TPlanowaneUslugi &bookings(RegisterView &view)
{
    return static_cast<TPlanowaneUslugi &>(view);
}

// The toolbar and menu lists refer to actions by name, so the names given here ("actDodaj",
// "actPopraw", "actSzukaj") must match those lists.
RegisterDecl bookingsDecl()
{
    return {
        .objectName = "PlanowaneUslugi",
        .caption = "Planowane usługi",
        .keyField = "PU_ID",
        .columns = {
            {.title = "Data i czas usługi", .field = "PU_DATA", .width = 120},
            {.title = "Punkt obsługowy", .field = "PUS_NAZWA", .width = 110},
            {.title = "Mechanik", .field = "clc_mechanik", .width = 120},
            {.title = "Czas trw. [h]",
             .field = "PU_CZAS_TRWANIA",
             .alignment = kAlignRight,
             .width = 80},
            {.title = "Klient - notatka", .field = "PU_DANE_KLIENTA", .width = 220},
            {.title = "Opis usługi", .field = "PU_NOTATKA", .width = 280},
            {.title = "Nr rejestracyjny", .field = "P_NR_REJ", .width = 110},
            {.title = "Marka", .field = "M_NAZWA", .width = 100},
            {.title = "Klient", .field = "clc_klient", .width = 160},
            {.title = "Data rejestracji", .field = "PU_DATA_REJESTR", .width = 120},
            {.title = "Nr sys.", .field = "PU_ID", .alignment = kAlignRight, .width = 60},
        },
        .menuTitle = "&Planowane usługi",
        .actions = QList<ActionDecl> {
            {.kind = ActionKind::First, .hint = "Pierwszy"},
            {.kind = ActionKind::Prior, .hint = "Poprzedni"},
            {.kind = ActionKind::Next, .hint = "Następny"},
            {.kind = ActionKind::Last, .hint = "Ostatni"},
            // "&Dodaj " ends in a blank: the register's own caption, kept on purpose.
            {.name = "actDodaj",
             .caption = "&Dodaj ",
             .hint = "Dodaj planowaną usługę",
             .shortcut = QKeySequence("Ctrl+D"),
             .run = [](RegisterView &view) { bookings(view).addBooking(); }},
            {.name = "actPopraw",
             .caption = "&Popraw",
             .hint = "Popraw planowaną usługę",
             .shortcut = QKeySequence("Ctrl+P"),
             .run = [](RegisterView &view) { bookings(view).editBooking(); }},
            {.kind = ActionKind::Delete, .hint = "Usuń planowaną usługę"},
            {.kind = ActionKind::Post, .hint = "Zapisz do bazy danych"},
            {.kind = ActionKind::Cancel, .hint = "Anuluj zmiany"},
            {.kind = ActionKind::Refresh, .hint = "Odśwież"},
            {.kind = ActionKind::Search, .name = "actSzukaj", .hint = "Szukaj zadanej frazy"},
        } + filterActions({.edit = "actFilterEdit", .toggle = "actFilter"}),
        .toolbar = kNavigationNames
                   + QStringList {"-", "actDodaj", "actPopraw", "DataSetDelete1",
                                  "DataSetRefresh1", "-", "actFilterEdit", "actFilter",
                                  "actSzukaj"},
        .menu = kNavigationNames
                + QStringList {"-", "actSzukaj", "actFilter", "actFilterEdit", "-", "actDodaj",
                               "actPopraw", "DataSetDelete1", "DataSetCancel1",
                               "DataSetRefresh1"},
    };
}

// A read-only box of the dialog showing `field` of `binder`'s dataset.
QLineEdit *addShownRow(QFormLayout *form, Binder *binder, const QString &label,
                       const QString &objectName, const QString &field)
{
    // The box is parented to the form's widget, so the dialog owns it.
    auto *box = new QLineEdit(form->parentWidget());
    box->setObjectName(objectName);
    binder->bind(box, field);
    binder->setReadOnly(box, true);
    setInfoColour(box);
    form->addRow(label, box);
    return box;
}

// Puts `second` beside `first` in the row of the form that holds `first`.
void putBeside(QWidget *dialog, QWidget *first, QWidget *second)
{
    // Searches every form layout of the dialog for the one holding `first`. If no form holds it,
    // nothing changes.
    for (QFormLayout *form : dialog->findChildren<QFormLayout *>()) {
        if (form->indexOf(first) < 0)
            continue;
        auto *row = new QWidget(dialog);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // replaceWidget hands back the layout item that held `first`. Deleting that item does not
        // delete `first`, which is then placed in the new row.
        delete form->replaceWidget(first, row);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addStretch();
        // Tab then moves from the date to the time beside it.
        QWidget::setTabOrder(first, second);
        return;
    }
}

// What decides whether a booking overlaps another one.
const std::array<const char *, 3> kTimeFields = {"PU_PUS_ID", "PU_DATA", "PU_CZAS_TRWANIA"};

// These are the dialog's declared fields. The time part of PU_DATA is added separately in the
// TPUsluga constructor as a second control bound to the same field.
QList<EditField> bookingFields(TdmfMechanicy *mechanics, TdmfSlowniki *dictionaries)
{
    return {
        {.kind = EditField::Date,
         .label = "Data wykonania:",
         .field = "PU_DATA",
         .objectName = "dtpkrPlanDataUsData"},
        {.label = "Czas trwania:",
         .field = "PU_CZAS_TRWANIA",
         .objectName = "edtCzasTrwania",
         .suffix = "h"},
        {.label = "Data rejestracji:", .field = "PU_DATA_REJESTR", .objectName = "edtDataRejUs"},
        {.kind = EditField::Lookup,
         .label = "Punkt obsługowy:",
         .field = "PU_PUS_ID",
         .objectName = "cmbxPktUs",
         .list = dictionaries->qryPktUs(),
         .listField = "PUS_NAZWA",
         .keyField = "PUS_ID"},
        {.kind = EditField::Lookup,
         .label = "Mechanik:",
         .field = "PU_MCH_ID",
         .objectName = "cmbxMechanik",
         .list = mechanics->qryMechanicy(),
         .listField = "clc_mechanik",
         .keyField = "MCH_ID"},
        {.kind = EditField::Memo,
         .label = "Klient - notatka:",
         .field = "PU_DANE_KLIENTA",
         .objectName = "mmoKlientNotatka"},
        {.kind = EditField::Memo,
         .label = "Opis usługi:",
         .field = "PU_NOTATKA",
         .objectName = "mmoOpisUslugi"},
        {.kind = EditField::Break},
    };
}

} // namespace

// Creates the booking data module and delegates to the private constructor, which needs it already
// made to pass its qryPlanUs to RegisterView.
TPlanowaneUslugi::TPlanowaneUslugi(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TPlanowaneUslugi(new TdmfPlanUs(db), db, config, parent)
{
}

TPlanowaneUslugi::TPlanowaneUslugi(TdmfPlanUs *dmf, const QSqlDatabase &db, const Config &config,
                                   QWidget *parent)
    : RegisterView(bookingsDecl(), dmf->qryPlanUs(), dmf, parent)
    , m_dmf(dmf)
    , m_dictionaries(new TdmfSlowniki(db, this))
    , m_mechanics(new TdmfMechanicy(db, this))
    , m_customers(new TdmfKontrahenci(db, config, this))
{
    action("actDodaj")->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    action("actPopraw")->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The dialog offers the mechanics by name.
    m_mechanics->qryMechanicy()->setSort("MCH_NAZWISKO");
    // The constructor opens the list itself, before the filter is created.
    dmf->qryPlanUs()->open();
    // The current month, filtered.
    m_filter = new ListFilter<TPlanUs_DF>(this);
}

void TPlanowaneUslugi::addBooking()
{
    Dataset &list = *m_dmf->qryPlanUs();
    // A pending edit of another row is posted first; if that fails, no booking is added.
    if (!postIfEditing(list))
        return;
    // An abandoned booking leaves the list standing where it stood.
    const QVariant standing = list.value("PU_ID");
    // Defaults that fail leave no half-made row behind.
    try {
        // If append throws, for example while setting defaults, the half-made row is cancelled and
        // the exception is passed on.
        list.append();
    } catch (...) {
        cancelIfEditing(list);
        throw;
    }
    // The key is read after append, so it is the one the defaults gave the new row.
    const int key = list.value("PU_ID").toInt();
    // Stored before the user sees it. When that fails the error has been shown and the new
    // row waits in the list for "&Anuluj".
    if (!list.post())
        return;
    // The dialog expects the row in Edit or Insert state, and the post has left it in neither.
    list.edit();
    // The same key is used twice: to return to the booking afterwards, and as the newId that the
    // dialog removes if it closes without "Zapisz".
    openBooking(key, key);
    // openBooking has tried to locate `key`. If the row is still elsewhere, because the booking
    // was removed or the filter hides it, the list goes back to where it stood. A null `standing`
    // means the list was empty before.
    if (list.value("PU_ID").toInt() != key && !standing.isNull())
        list.locate("PU_ID", standing);
}

void TPlanowaneUslugi::editBooking()
{
    Dataset &list = *m_dmf->qryPlanUs();
    // The key is read before any append. On an empty list it is 0, which makes openBooking skip
    // the locate.
    const int key = list.value("PU_ID").toInt();
    // On an empty list the edit starts a new row, stored only by "Zapisz".
    if (list.isEmpty())
        list.append();
    else
        list.edit();
    // A newId of 0 means the dialog never removes this booking.
    openBooking(key, 0);
}

void TPlanowaneUslugi::openBooking(int key, int newId)
{
    Dataset &list = *m_dmf->qryPlanUs();
    // If the dialog throws, the open edit is cancelled and the exception is passed on.
    try {
        OpenPlannedService(this, m_dmf, m_customers, m_mechanics, m_dictionaries, newId, true);
    } catch (...) {
        cancelIfEditing(list);
        throw;
    }
    // Whatever edit the dialog left open, for instance after a close without saving, is cancelled
    // before the list moves.
    cancelIfEditing(list);
    if (key != 0)
        list.locate("PU_ID", key);
}

TPUsluga::TPUsluga(TdmfPlanUs *dmf, TdmfKontrahenci *customers, TdmfMechanicy *mechanics,
                   TdmfSlowniki *dictionaries, QWidget *parent)
    : EditDialog(dmf->qryPlanUs(),
                 {.objectName = "PUsluga",
                  .caption = "Planowana usługa",
                  .fields = bookingFields(mechanics, dictionaries),
                  .saveCaption = "Zapisz",
                  .cancelCaption = "Anuluj"},
                 parent)
    , m_dmf(dmf)
    , m_customers(customers)
{
    // The lookup and display datasets are opened only if they are closed, so their current state
    // is kept.
    openIfClosed(*dmf->qryPojazd());
    openIfClosed(*dmf->qryKontrah());
    openIfClosed(*dictionaries->qryPktUs());
    openIfClosed(*mechanics->qryMechanicy());

    // Both pickers edit the planned moment: one its day, the other its time.
    auto *time = new QTimeEdit(this);
    // The time box and the date picker both write to PU_DATA, and the time box shows it only as
    // hours and minutes.
    time->setObjectName("dtpkrPlanDataUsCzas");
    time->setDisplayFormat("HH:mm");
    binder()->bind(time, "PU_DATA");
    putBeside(this, control("dtpkrPlanDataUsData"), time);

    auto *registered = control("edtDataRejUs");
    // The registration date is shown but cannot be edited.
    binder()->setReadOnly(registered, true);
    setInfoColour(registered);

    // The vehicle and its owner are shown only; the vehicle changes through the lookup.
    auto *vehicle = new Binder(dmf->qryPojazd(), this);
    PickerRow *plate = addPickerRow(formLayout(),
                                    {.label = "Nr rejestracyjny:",
                                     .boxName = "edtNrRej",
                                     .buttonName = "btnPojazd",
                                     .hint = "Dodaj opis pojazdu"});
    vehicle->bind(plate->box(), "P_NR_REJ");
    vehicle->setReadOnly(plate->box(), true);
    connect(plate, &PickerRow::pickRequested, this, &TPUsluga::chooseVehicle);
    addShownRow(formLayout(), vehicle, "Marka:", "edtMarka", "M_NAZWA");
    addShownRow(formLayout(), vehicle, "Model:", "edtModel", "P_MODEL");
    auto *owner = new Binder(dmf->qryKontrah(), this);
    addShownRow(formLayout(), owner, "Klient:", "edtKlientNazwa", "clc_klient");
    addShownRow(formLayout(), owner, "Miejscowość:", "edtKlMiejscowosc", "K_MIEJSCOWOSC");
    addShownRow(formLayout(), owner, "Adres:", "edtKlAdres", "clc_kl_adres");
    // Every "edt" box except the duration box gets a common minimum width, including the rows
    // added above.
    for (QLineEdit *box : findChildren<QLineEdit *>()) {
        if (box->objectName().startsWith("edt") && box->objectName() != "edtCzasTrwania")
            box->setMinimumWidth(220);
    }

    // Before the save, after the controls have written their values.
    dataset()->addBeforePost(this, [this] { return confirmTime(); });
    setAfterSave([this] {
        // Saved: from here on nothing may remove the booking, also when re-reading the list
        // fails.
        m_deleteUnsaved = false;
        // refreshAndRelocate re-reads the list and moves back to the booking's PU_ID.
        refreshAndRelocate(*dataset(), "PU_ID");
    });
    // This dialog may be made larger.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

bool TPUsluga::confirmTime()
{
    const Dataset &booking = *dataset();
    // A booking whose point and time stay as they were stored was asked about then.
    const bool moved = booking.state() == Dataset::State::Insert
        || booking.value("PU_ID").toInt() == m_newId
        || std::any_of(kTimeFields.cbegin(), kTimeFields.cend(), [&](const char *field) {
                           return booking.value(field) != booking.oldValue(field);
                       });
    if (!moved)
        return true;
    const std::optional<BookingClash> clash = m_dmf->clashOfCurrent();
    // Without a clash the save goes ahead; with one, the user's answer decides.
    return !clash || messages().ask(doubleBookingQuestion(*clash));
}

void TPUsluga::chooseVehicle()
{
    Dataset &booking = *dataset();
    try {
        // The lookup opens on the booking's current vehicle. A booking without a vehicle gives key
        // 0.
        const auto chosen = PickVehicle(this, m_customers, booking.value("PU_P_ID").toInt());
        if (!chosen)
            return;
        booking.edit();
        booking.setValue("PU_P_ID", chosen->key);
        // Read again also when the same vehicle came back: it may have been edited there.
        m_dmf->qryPojazd()->refresh();
        m_dmf->qryKontrah()->refresh();
    } catch (...) {
        // Errors are reported here instead of leaving the button's slot as an exception.
        reportException(std::current_exception());
    }
}

void TPUsluga::done(int result)
{
    Dataset &booking = *dataset();
    // The booking that "&Dodaj " stored ahead goes again, without a question, unless it was
    // saved here. A refusal by the database is reported and the booking stays.
    try {
        // The booking is removed only while the flag is still set, a newId was given, a current
        // row exists and that row is the stored-ahead booking. If the list stands on any other
        // row, nothing is removed.
        if (m_deleteUnsaved && m_newId != 0 && booking.currentRow() >= 0
            && booking.value("PU_ID").toInt() == m_newId)
            booking.remove();
    } catch (...) {
        reportException(std::current_exception());
    }
    // The base done always runs, also after a removal that failed.
    EditDialog::done(result);
}

int OpenPlannedService(QWidget *owner, TdmfPlanUs *dmf, TdmfKontrahenci *customers,
                       TdmfMechanicy *mechanics, TdmfSlowniki *dictionaries, int newId,
                       bool deleteUnsaved)
{
    // Both flags are set before exec, because done reads them when the dialog closes.
    TPUsluga dialog(dmf, customers, mechanics, dictionaries, owner);
    dialog.setDeleteUnsaved(deleteUnsaved);
    dialog.setNewId(newId);
    return dialog.exec();
}

QList<MenuEntry> planningMenuEntries()
{
    // The menu has a single entry, in "Warsztat", with a separator before it.
    return {
        {.menu = "Warsztat",
         .name = "actPlanUs",
         .caption = "&Planowane usługi",
         .create = [](const WindowContext &c) { return new TPlanowaneUslugi(c.db, c.config); },
         .separatorBefore = true},
    };
}

} // namespace garo
