/*
 * Drives the customer register, its edit dialog, the customer lookup and a customer's vehicle list
 * through a window fixture that init starts and cleanup stops around every test. Each test first
 * queues a handler with onNextModal that acts inside the next modal window once it shows, then
 * triggers the action that opens that window. Flags the handler sets are read only after the
 * trigger returns. The test then compares the register's dataset, the messages the fixture
 * captured and rows read back with SQL. Customer 1, the own record, is expected to be absent from
 * the register and the lookup.
 */
#include "modules/customers/dmfkontrahenci.h"
#include "ui/binder.h"
#include "windows/customers/customerwindows.h"
#include "windows/customers/pickers.h"
#include "windows/customers/vehiclewindows.h"
#include "windowtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace garo;
using test::click;
using test::onNextModal;
using test::type;

// The customer register, its dialog and lookup, and a customer's vehicles.
class TestCustomerWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void registerOpensSortedWithoutOwnRecord();
    void everyFieldSaved();
    void dialogClosedWithoutSaving_data();
    void dialogClosedWithoutSaving();
    void discountOutsideRangeRefused();
    void duplicateKeepsDialogOpen();
    void sharedNipAsked_data();
    void sharedNipAsked();
    void lookupOpensWhereCallerPlacedIt_data();
    void lookupOpensWhereCallerPlacedIt();
    void customerAddedInLookupIsChosen();
    void vehicleAddedForCustomer();

private:
    // Builds the register on the fixture's database and configuration and returns it once the
    // fixture has shown it.
    TKontrahenci *showRegister() { return m_f.show(new TKontrahenci(m_f.db->db(), m_f.config())); }
    // Takes the single value a query yields as text, so database contents can be compared with
    // what a window shows.
    QString scalarText(const QString &sql) const { return m_f.db->scalar(sql).toString(); }

    test::WindowFixture m_f;
};

void TestCustomerWindows::init()
{
    m_f.start();
}

void TestCustomerWindows::cleanup()
{
    m_f.stop();
}

void TestCustomerWindows::layout_data()
{
    QTest::addColumn<test::WindowLayout>("layout");
    // Menu and toolbar share these navigation entries. The menu then adds search, add, edit, save,
    // cancel and refresh, and the toolbar adds add, edit, delete, refresh and search.
    const QStringList navigation = {"!Pierwszy", "!Poprzedni", "Napstępny", "Ostatni", "-"};
    const QStringList columns = {"Skrót",    "Imię",      "Nazwisko", "Przedsiębiorca", "Klient",
                                 "Dostawca", "Producent", "Firma",    "Nr sys."};
    const QStringList menu = navigation
        + QStringList {"&Szukaj", "-", "&Dodaj", "&Popraw", "!&Zapisz", "!&Anuluj", "&Odśwież"};
    const QStringList toolbar
        = navigation + QStringList {"&Dodaj", "&Popraw", "&Usuń", "&Odśwież", "-", "&Szukaj"};
    // Only the register adds the customer's vehicles entry, to both its menu and its toolbar; the
    // lookup row below has the same lists without it.
    QTest::newRow("TKontrahenci") << test::WindowLayout {
        .caption = "Kontrahenci",
        .menuTitle = "&Kontrahenci",
        .menu = menu + QStringList {"-", "Po&jazdy klienta"},
        .toolbar = toolbar + QStringList {"-", "Po&jazdy klienta"},
        .columns = columns,
    };
    QTest::newRow("TKontrahenciLW") << test::WindowLayout {
        .caption = "Kontrahenci",
        .menuTitle = "&Kontrahenci",
        .menu = menu,
        .toolbar = toolbar,
        .columns = columns,
    };
}

void TestCustomerWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    // The register builds its own module, so only the lookup row needs one set up here.
    if (QByteArray(QTest::currentDataTag()) == "TKontrahenci") {
        test::checkLayout(showRegister(), layout);
        return;
    }
    // The lookup works on its caller's module, which outlives it.
    TdmfKontrahenci dmf(m_f.db->db(), m_f.config());
    // Its caller stands on the first customer by short name: the lookup opens there.
    dmf.qryKontrah()->open();
    QVERIFY(dmf.qryKontrah()->locate(
        "K_NAZWA", scalarText("SELECT MIN(k_nazwa) FROM kontrahenci WHERE k_id <> 1")));
    // The lookup is a local object on the prepared module, shown without a modal loop so its
    // layout can be read directly.
    TKontrahenciLW lookup(&dmf);
    lookup.show();
    test::checkLayout(&lookup, layout);
}

// The register must open on the first short name in alphabetical order among customers other than
// 1, and customer 1 must not be found by locate at all.
void TestCustomerWindows::registerOpensSortedWithoutOwnRecord()
{
    TKontrahenci *w = showRegister();
    QCOMPARE(w->action("actPojazdyKlienta")->shortcut(), QKeySequence("Ctrl+J"));
    // Sorted by the short name, the search on it, the first row current; no own record.
    QCOMPARE(w->dataset()->sortField(), "K_NAZWA");
    QCOMPARE(w->searchData().columnCaption, "Skrót");
    QCOMPARE(w->dataset()->currentRow(), 0);
    QCOMPARE(w->dataset()->text("K_NAZWA"),
             scalarText("SELECT MIN(k_nazwa) FROM kontrahenci "
                        "WHERE k_id <> 1"));
    QVERIFY(!w->dataset()->locate("K_ID", 1));
    QVERIFY(w->dataset()->locate("K_ID", 17));
    const int row = w->dataset()->currentRow();
    // Columns 3 to 6 are the business, client, supplier and producer flags in layout order; for
    // customer 17 they read +, -, -, +.
    QStringList flags;
    for (int c = 3; c <= 6; ++c)
        flags << w->model()->data(w->model()->index(row, c)).toString();
    QCOMPARE(flags, QStringList({"+", "-", "-", "+"}));
}

// Every box and check box of the dialog, with what is typed and what the database then holds.
struct Typed
{
    // control is the widget's object name, label the caption its buddy label or check box shows,
    // column the field read back, text what is typed (null for check boxes), and stored what the
    // database must hold where that differs from text.
    const char *control, *label, *column, *text, *stored;
};
// The discount is the only text entry with its own stored value: typed with a decimal comma, it
// reads back from the database as 7.5.
static const Typed kTyped[] = {
    {"edtFirma", "Firma:", "K_FIRMA", "Warsztat Łąka Sp. z o.o.", nullptr},
    {"edtNazwa", "Skrót:", "K_NAZWA", "Łąka", nullptr},
    {"edtImie", "Imię:", "K_IMIE", "Żaneta", nullptr},
    {"edtNazwisko", "Nazwisko:", "K_NAZWISKO", "Ćwik", nullptr},
    {"edtPesel", "PESEL:", "K_PESEL", "90010112345", nullptr},
    {"edtNip", "NIP:", "K_NIP", "5260250274", nullptr},
    {"edtNipUe", "NIP UE:", "K_NIP_UE", "PL5260250274", nullptr},
    {"edtMiejscowosc", "Miejscowość:", "K_MIEJSCOWOSC", "Łódź", nullptr},
    {"edtUlica", "Ulica:", "K_ULICA", "Piotrkowska", nullptr},
    {"edtNrDomu", "Nr budynku:", "K_NR_DOMU", "12a", nullptr},
    {"edtNrLokalu", "Nr lokalu:", "K_NR_LOKALU", "3", nullptr},
    {"edtKodPocztowy", "Kod pocztowy:", "K_KOD_POCZTOWY", "90-001", nullptr},
    {"edtPoczta", "Poczta:", "K_POCZTA", "Łódź 1", nullptr},
    {"edtTelefon", "Telefon:", "K_TEL", "42 111 22 33", nullptr},
    {"edtTelKom", "Telefon kom.:", "K_TEL_KOM", "600 100 200", nullptr},
    {"edtFax", "Faks:", "K_FAX", "42 111 22 34", nullptr},
    {"edtEmail", "E-mail:", "K_EMAIL", "biuro@laka.pl", nullptr},
    {"edtWWW", "Strona WWW:", "K_WWW", "www.laka.pl", nullptr},
    {"edtBankNazwa", "Bank:", "K_BANK", "Bank Łódzki", nullptr},
    {"edtBankRachunek", "Rachunek bankowy:", "K_BANK_RACHUNEK", "12 3456", nullptr},
    {"edtRabatProcent", "Rabat:", "K_RABAT_PROCENT", "7,5", "7.5"},
    // Check boxes are clicked; the new row had client ticked and the others clear.
    {"chkFirma", "Przedsiębiorca", "K_F_PRZEDSIEBIORCA", nullptr, "1"},
    {"chkKlient", "Klient", "K_F_KLIENT", nullptr, "0"},
    {"chkDostawca", "Dostawca", "K_F_DOSTAWCA", nullptr, "1"},
    {"chkProducent", "Producent", "K_F_PRODUCENT", nullptr, "1"},
};

// Adds one customer by filling every entry of kTyped, then reads each column of the new row by its
// K_ID and compares it with stored, or with text where stored is null.
void TestCustomerWindows::everyFieldSaved()
{
    TKontrahenci *w = showRegister();
    onNextModal([](QWidget *d) {
        QCOMPARE(d->windowTitle(), "Kontrahent");
        for (const Typed &t : kTyped) {
            QWidget *control = d->findChild<QWidget *>(t.control);
            QVERIFY2(control, t.control);
            // Each check box is checked for its caption and start state, then clicked once, which
            // flips it.
            if (auto *box = qobject_cast<QCheckBox *>(control)) {
                QCOMPARE(box->text(), QString::fromUtf8(t.label));
                QCOMPARE(box->isChecked(), QByteArray(t.control) == "chkKlient");
                box->click();
            } else {
                // A text box passes only if some label has it as buddy and shows exactly the
                // expected caption; labelled stays true once any label matches.
                bool labelled = false;
                for (QLabel *l : d->findChildren<QLabel *>())
                    labelled |= l->buddy() == control && l->text() == QString::fromUtf8(t.label);
                QVERIFY2(labelled, t.label);
                type(d, t.control, QString::fromUtf8(t.text));
            }
        }
        // The box keeps the comma as typed; only the stored value has the point.
        QCOMPARE(d->findChild<QLineEdit *>("edtRabatProcent")->text(), "7,5");
        click(d, "btnSaveAndClose");
        QVERIFY(!d->isVisible());
    });
    // When the trigger returns, the register stands on the new row, and its K_ID keys the reads
    // below.
    w->action("actKontrahDodaj")->trigger();
    const QString key = w->dataset()->text("K_ID");
    QCOMPARE(w->dataset()->text("K_NAZWA"), "Łąka");
    for (const Typed &t : kTyped) {
        const QString stored = QString::fromUtf8(t.stored ? t.stored : t.text);
        QCOMPARE(
            scalarText(QString("SELECT %1 FROM kontrahenci WHERE k_id = %2").arg(t.column, key)),
            stored);
    }
}

void TestCustomerWindows::dialogClosedWithoutSaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("discount"); // typed last, the focus still in its box
    // Three ways of leaving crossed with three discount contents (untouched, letters, above 100)
    // give nine rows, named after the way and the content.
    for (const char *how : {"Anuluj", "close box", "Escape"}) {
        QTest::addRow("%s", how) << how << "";
        QTest::addRow("%s, letters in Rabat", how) << how << "abc";
        QTest::addRow("%s, Rabat out of range", how) << how << "150";
    }
}

// However the dialog is left without saving, and whatever its boxes hold, it goes at once
// and drops the edit: nothing is checked, nothing is said.
void TestCustomerWindows::dialogClosedWithoutSaving()
{
    QFETCH(QString, how);
    QFETCH(QString, discount);
    TKontrahenci *w = showRegister();
    QVERIFY(w->dataset()->locate("K_ID", 2));
    const QString before = scalarText("SELECT k_firma FROM kontrahenci WHERE k_id = 2");
    bool closed = false;
    onNextModal([&](QWidget *d) {
        type(d, "edtFirma", "Zmieniona");
        d->findChild<QCheckBox *>("chkDostawca")->click();
        // An empty discount in the data row leaves the discount box as it was.
        if (!discount.isEmpty())
            type(d, "edtRabatProcent", discount);
        if (how == "close box")
            d->close();
        else if (how == "Escape")
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        else // a real click, which takes the focus from the box first
            QTest::mouseClick(d->findChild<QWidget *>("btnCancelAndClose"), Qt::LeftButton);
        // Recorded inside the handler so the test can check it after the trigger returns.
        closed = !d->isVisible();
    });
    w->action("actKontrahentaPopraw")->trigger();
    QVERIFY(closed);
    // No message, the dataset back in Browse, the company name unchanged, the supplier flag still
    // "-" as in the flag columns, and the stored row untouched.
    QCOMPARE(m_f.messages->texts(), QStringList());
    QCOMPARE(w->dataset()->state(), Dataset::State::Browse);
    QCOMPARE(w->dataset()->text("K_FIRMA"), before);
    QCOMPARE(w->dataset()->text("clc_f_dostawca"), "-");
    QCOMPARE(scalarText("SELECT k_firma FROM kontrahenci WHERE k_id = 2"), before);
}

// Customer 3 starts at 5 %. A save with -5 is refused with one message, and the dialog stays open
// with the value and focus left in the discount box. The second save with 100, the top of the
// range, goes through.
void TestCustomerWindows::discountOutsideRangeRefused()
{
    TKontrahenci *w = showRegister();
    QVERIFY(w->dataset()->locate("K_ID", 3)); // 5 %
    bool stayedOpen = false;
    onNextModal([&](QWidget *d) {
        type(d, "edtRabatProcent", "-5");
        click(d, "btnSaveAndClose");
        stayedOpen = d->isVisible();
        QCOMPARE(d->findChild<QLineEdit *>("edtRabatProcent")->text(), "-5");
        QCOMPARE(d->focusWidget(), d->findChild<QLineEdit *>("edtRabatProcent"));
        type(d, "edtRabatProcent", "100");
        click(d, "btnSaveAndClose");
    });
    w->action("actKontrahentaPopraw")->trigger();
    QVERIFY(stayedOpen);
    // Exactly one message, naming the 0 to 100 range; the accepted value 100 raised none.
    const QStringList said = m_f.messages->texts();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].contains("od 0 do 100"), qPrintable(said[0]));
    m_f.messages->clear();
    QCOMPARE(m_f.db->scalar("SELECT k_rabat_procent FROM kontrahenci WHERE k_id = 3").toDouble(),
             100.0);
}

// Customer 6 is given customer 5's PESEL. The save fails with one error that names the field and
// value, the dialog stays open with the typed value, and customer 6 keeps its own PESEL.
void TestCustomerWindows::duplicateKeepsDialogOpen()
{
    TKontrahenci *w = showRegister();
    QVERIFY(w->dataset()->locate("K_ID", 6));
    const QString taken = scalarText("SELECT k_pesel FROM kontrahenci WHERE k_id = 5");
    bool stayedOpen = false;
    onNextModal([&](QWidget *d) {
        type(d, "edtPesel", taken);
        click(d, "btnSaveAndClose");
        stayedOpen = d->isVisible();
        QCOMPARE(d->findChild<QLineEdit *>("edtPesel")->text(), taken);
    });
    w->action("actKontrahentaPopraw")->trigger();
    QVERIFY(stayedOpen);
    // The record's name as always, then which field holds the same value elsewhere.
    QCOMPARE(m_f.messages->texts(),
             QStringList {"Kontrahent o takim kluczu już istnieje.\nInny zapis ma już taką samą "
                          "wartość w polu „PESEL”: "
                          + taken + "."});
    QCOMPARE(m_f.messages->shown()[0].caption, "Błąd zapisu do bazy danych");
    m_f.messages->clear();
    QVERIFY(scalarText("SELECT k_pesel FROM kontrahenci WHERE k_id = 6") != taken);
}

void TestCustomerWindows::sharedNipAsked_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("saved anyway") << true;
    QTest::newRow("not saved") << false;
}

// Branches of one company share its NIP: saving a NIP another customer has is asked about,
// naming that customer, and done on Yes.
void TestCustomerWindows::sharedNipAsked()
{
    QFETCH(bool, yes);
    TKontrahenci *w = showRegister();
    QVERIFY(w->dataset()->locate("K_ID", 6));
    const QString taken = scalarText("SELECT k_nip FROM kontrahenci WHERE k_id = 4");
    const QString name = scalarText("SELECT k_nazwa FROM kontrahenci WHERE k_id = 4");
    bool stayedOpen = false;
    // The answer is set before the dialog opens, so the question raised during the save receives
    // it.
    m_f.messages->answer(yes);
    onNextModal([&](QWidget *d) {
        type(d, "edtNip", taken);
        click(d, "btnSaveAndClose");
        stayedOpen = d->isVisible();
    });
    w->action("actKontrahentaPopraw")->trigger();
    // On Yes the save goes through and the dialog closes; on No it stays open.
    QCOMPARE(stayedOpen, !yes);
    QCOMPARE(m_f.messages->texts(),
             QStringList {"Ten sam NIP (" + taken + ") ma już kontrahent „" + name
                          + "” (Nr sys. 4).\nZapisać mimo to?"});
    QCOMPARE(m_f.messages->shown()[0].caption, "Decyzja");
    m_f.messages->clear();
    // Customer 6 holds customer 4's NIP only after Yes.
    QCOMPARE(scalarText("SELECT k_nip FROM kontrahenci WHERE k_id = 6") == taken, yes);

    // Saving the customer again with the NIP it has asks nothing.
    if (yes) {
        onNextModal([&](QWidget *d) {
            type(d, "edtTelefon", "22 100 20 30");
            click(d, "btnSaveAndClose");
        });
        w->action("actKontrahentaPopraw")->trigger();
        QCOMPARE(m_f.messages->texts(), QStringList());
    }
}

void TestCustomerWindows::lookupOpensWhereCallerPlacedIt_data()
{
    QTest::addColumn<QVariant>("openOn");
    QTest::addColumn<int>("standing"); // where the list stood before
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("shown"); // the current customer when the lookup shows
    QTest::addColumn<int>("chosen"); // 0: nothing returned
    // openOn is the key passed to pickCustomer; standing is where the module's query was placed
    // beforehand. Key 7 moves the lookup there. No key, or key 1, which is not listed, leaves it
    // where it stood (3 or 9). Cancel returns nothing even though the lookup moved to 7.
    QTest::newRow("assigned customer") << QVariant(7) << 3 << "btnChoose" << 7 << 7;
    QTest::newRow("none assigned") << QVariant() << 3 << "btnChoose" << 3 << 3;
    QTest::newRow("own record, not listed") << QVariant(1) << 9 << "btnChoose" << 9 << 9;
    QTest::newRow("cancelled") << QVariant(7) << 3 << "btnCancel" << 7 << 0;
}

void TestCustomerWindows::lookupOpensWhereCallerPlacedIt()
{
    QFETCH(QVariant, openOn);
    QFETCH(int, standing);
    QFETCH(QString, button);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    TdmfKontrahenci dmf(m_f.db->db(), m_f.config());
    dmf.qryKontrah()->open();
    QVERIFY(dmf.qryKontrah()->locate("K_ID", standing));
    int shownKey = 0;
    onNextModal([&](QWidget *lookup) {
        QCOMPARE(lookup->windowTitle(), "Kontrahenci");
        // The lookup shows the caller's module, so the query's current K_ID is the customer it
        // opened on.
        shownKey = dmf.qryKontrah()->value("K_ID").toInt();
        click(lookup, button);
    });
    // Runs the modal lookup and yields the chosen key and short name, or nothing on cancel.
    const auto picked = pickCustomer(nullptr, dmf, openOn);
    QCOMPARE(shownKey, shown);
    QCOMPARE(picked.has_value(), chosen != 0);
    if (picked) {
        QCOMPARE(picked->key, chosen);
        QCOMPARE(
            picked->shortName,
            scalarText(QString("SELECT k_nazwa FROM kontrahenci WHERE k_id = %1").arg(chosen)));
    }
}

// The lookup opens on a module whose query the test never placed. A customer added through the
// lookup's own view is chosen right after and comes back, because the view stands on it.
void TestCustomerWindows::customerAddedInLookupIsChosen()
{
    TdmfKontrahenci dmf(m_f.db->db(), m_f.config());
    onNextModal([](QWidget *lookup) {
        auto *view = lookup->findChild<RegisterView *>();
        // The own record is never offered.
        QVERIFY(!view->dataset()->locate("K_ID", 1));
        // The add dialog opens inside the lookup's modal loop, so its handler is queued nested,
        // before the add action fires.
        onNextModal([](QWidget *dialog) {
            type(dialog, "edtFirma", "Nowa Firma");
            type(dialog, "edtNazwa", "Nowa");
            type(dialog, "edtNazwisko", "Nowak");
            click(dialog, "btnSaveAndClose");
        });
        view->action("actKontrahDodaj")->trigger();
        click(lookup, "btnChoose");
    });
    const auto picked = pickCustomer(nullptr, dmf);
    QVERIFY(picked);
    QCOMPARE(picked->shortName, "Nowa");
    QCOMPARE(
        scalarText(QString("SELECT k_nazwa FROM kontrahenci WHERE k_id = %1").arg(picked->key)),
        "Nowa");
}

// From the register on customer 4, the customer's vehicle list opens with no window menu and no
// search. A vehicle added there needs no owner box and gets customer 4, so all three listed rows
// carry P_K_ID 4.
void TestCustomerWindows::vehicleAddedForCustomer()
{
    TKontrahenci *w = showRegister();
    TdmfKontrahenci *dmf = w->dmfKontrahenci();
    QVERIFY(w->dataset()->locate("K_ID", 4));
    QList<int> listed;
    onNextModal([&](QWidget *list) {
        QCOMPARE(list->windowTitle(), "Pojazdy klienta");
        auto *view = list->findChild<RegisterView *>();
        QVERIFY(view->windowMenu()->actions().isEmpty());
        QVERIFY(!view->action("actSearch"));
        onNextModal([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), "Pojazd klienta");
            QVERIFY(!dialog->findChild<QWidget *>("edtKlient"));
            auto *brand = dialog->findChild<QComboBox *>("lcmbxMarka");
            const int opel = brand->findText("Opel");
            brand->setCurrentIndex(opel);
            // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so
            // it is emitted here to run what the dialog does when a brand is picked.
            emit brand->activated(opel);
            type(dialog, "edtNrRejestracyjny", "WPI 00001");
            click(dialog, "btnSaveAndClose");
            QVERIFY(!dialog->isVisible());
        });
        view->action("actDodaj")->trigger();
        // Read after the add, so the new row is among those whose owner key is collected.
        for (int row = 0; row < view->dataset()->rowCount(); ++row)
            listed << view->dataset()->value(row, view->dataset()->fieldIndex("P_K_ID")).toInt();
        // After the add the list stands on the new vehicle and shows its brand's name.
        QCOMPARE(view->dataset()->text("M_NAZWA"), "Opel");
        click(list, "btnZamknij");
    });
    w->action("actPojazdyKlienta")->trigger();
    QCOMPARE(listed, QList<int>({4, 4, 4}));
    QCOMPARE(m_f.db->scalar("SELECT p_k_id FROM pojazdy WHERE p_nr_rej = 'WPI 00001'").toInt(), 4);
    // The list closes with its window; the register stays on the customer.
    QVERIFY(!dmf->qryPojazdyKontrah()->isOpen());
    QCOMPARE(w->dataset()->value("K_ID").toInt(), 4);
}

QTEST_MAIN(TestCustomerWindows)
#include "tst_customerwindows.moc"
