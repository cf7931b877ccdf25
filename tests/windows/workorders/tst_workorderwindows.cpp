/*
 * Drives the work-order list, the order detail window and the service and part pickers through Qt
 * Test, then checks what each window shows and what reaches the database. Each test writes its own
 * orders straight into the database with addOrder and opens the list with showList. It then queues
 * a handler with onNextModal before triggering the action, key or click that opens a modal window;
 * the checks after the trigger read values that the handler recorded. The helpers pickItem and
 * pickVehicle nest such handlers for the lookup that a picker or the detail window opens in turn.
 * Results are read back with scalar queries and from the list's dataset, and the fixture m_f is
 * started before and stopped after every test function.
 */
#include "modules/invoicing/invoicecreation.h"
#include "modules/workorders/dmfzw.h"
#include "orderfixture.h"
#include "ui/binder.h"
#include "ui/registerview.h"
#include "windows/workorders/positionpickers.h"
#include "windows/workorders/workorderdetail.h"
#include "windows/workorders/workorderwindow.h"
#include "windowtest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

using namespace garo;
using test::click;
using test::onNextModal;
using test::type;

// The work-order list, the detail window and the two position pickers, driven as a user
// drives them, on the demo data with orders of its own dated around today.
class TestWorkOrderWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so every test begins with a started fixture.
    void init();
    // Called after each test function; stops the fixture that init started.
    void cleanup();

    // Each row names the grid under test by its tag: the list's own grid or one of the detail
    // window's two position grids.
    void layout_data();
    void layout();
    void listOpensFilteredAndSortedByNumber();
    void newOrderKeptOnlyBySave_data();
    void newOrderKeptOnlyBySave();
    void newOrderOutsideTheFilterDropsOut();
    void rowOpensTheOrder_data();
    void rowOpensTheOrder();
    void deleteAsksAndKeepsInvoicedOrders();
    void positionsChangeTheTotals();
    void pickerPricesTheExample();
    void vehicleBringsItsOwnersDiscount();
    void droppedDiscountPricesThePositionsBack();
    void inspectionFollowsItsText();
    void invoiceNumberAsksBeforeReplacing();
    void invoicePreconditions_data();
    void invoicePreconditions();
    void invoiceMadeFromANewOrder();
    void detailWindowFitsTheScreen();

private:
    // Builds a new list window on the fixture's database and configuration and has the fixture
    // show it. Tests that need orders of their own write them before calling this.
    TZW *showList() { return m_f.show(new TZW(m_f.db->db(), m_f.config())); }
    // Returns the single value of a query on the fixture's database, used to read back what the
    // windows wrote.
    QVariant scalar(const QString &sql) const { return m_f.db->scalar(sql); }
    // An order dated today (or `days` away) written straight into the database.
    int addOrder(test::OrderSpec spec, int days = 0) const
    {
        // The invoice date follows the order date and payment falls due 7 days later, so an order
        // made with days = -3 is due 4 days from today.
        spec.date = QDate::currentDate().addDays(days);
        spec.invoiceDate = spec.date;
        spec.due = spec.date.addDays(7);
        // spec is taken by value, so the caller's spec keeps its own dates; the tests use the
        // returned value as the order's ZW_ID.
        return test::addOrder(m_f.db->db(), spec);
    }
    // A service activity priced 120.00 at 22 % VAT; returns its A_ID.
    int addService120() const;

    // Started in init and stopped in cleanup; it gives the tests the database, the configuration,
    // the ini writer and the recorded message boxes with their scripted answers.
    test::WindowFixture m_f;
};

namespace {

// Reads a line edit by object name; a missing box yields the text "<no name>" instead of a null
// dereference, so a QCOMPARE on it fails with a readable value.
QString boxText(QWidget *window, const QString &name)
{
    auto *box = window->findChild<QLineEdit *>(name);
    return box ? box->text() : QStringLiteral("<no %1>").arg(name);
}

// Returns the first RegisterView child with that object name, or nullptr; findChildren searches
// recursively, so grids nested inside other widgets are found too.
RegisterView *gridNamed(QWidget *window, const QString &name)
{
    for (auto *view : window->findChildren<RegisterView *>()) {
        if (view->objectName() == name)
            return view;
    }
    return nullptr;
}

// In the picker that opens next: the catalogue item `item`, then `quantity` (when given),
// then `button`.
void pickItem(int item, const QString &quantity = {}, const QString &button = "btnSaveAndClose")
{
    // Captures by value because the handler runs later, when the picker opens after this function
    // has returned; references to item, quantity or button would then dangle.
    onNextModal([=](QWidget *picker) {
        // Queued inside the picker's handler just before btnLista is clicked, so it waits for the
        // lookup that this click opens and not for the picker itself.
        onNextModal([=](QWidget *lookup) {
            // Positions the lookup's grid on the catalogue item so that btnSelectAndClose carries
            // it into the picker.
            QVERIFY(lookup->findChild<RegisterView *>()->dataset()->locate("A_ID", item));
            click(lookup, "btnSelectAndClose");
        });
        click(picker, "btnLista");
        // An empty quantity leaves the value the picker filled in from the pick, which is "1" for
        // a newly chosen item.
        if (!quantity.isEmpty())
            type(picker, "edtIlosc", quantity);
        click(picker, button);
    });
}

// In the vehicle lookup that opens next: the vehicle `vehicle`.
void pickVehicle(QWidget *detail, int vehicle)
{
    // Same by-value capture as in pickItem, because the handler outlives this call.
    onNextModal([=](QWidget *lookup) {
        QVERIFY(lookup->findChild<RegisterView *>()->dataset()->locate("P_ID", vehicle));
        click(lookup, "btnSelectAndClose");
    });
    // Unlike pickItem, this opens the lookup itself, so it must be called while the detail window
    // is already up, from inside that window's handler.
    click(detail, "btnPojazd");
}

} // namespace

void TestWorkOrderWindows::init()
{
    m_f.start();
}

void TestWorkOrderWindows::cleanup()
{
    m_f.stop();
}

int TestWorkOrderWindows::addService120() const
{
    // Looks up the id of the 22 % rate through test::vatRate, passing both the label and the
    // fraction.
    const int rate = test::vatRate(m_f.db->db(), "22%", 0.22);
    // GEN_ID draws the next key from the g_asortyment generator and RETURNING hands it back, so
    // the new A_ID comes without a second query. The fixed price of 120 is what the tests that
    // call this compute their totals from.
    return test::runReturning(m_f.db->db(),
                              "INSERT INTO asortyment (a_id, a_nazwa, a_kod, a_f_usluga, a_jm_id,"
                              " a_cena, a_svat_id) VALUES (GEN_ID(g_asortyment, 1),"
                              " 'Wymiana sprzęgła', 'US-SPRZEGLO', 1, 1, 120, ?) RETURNING a_id",
                              {rate})
        .toInt();
}

void TestWorkOrderWindows::layout_data()
{
    // Each row carries the expected layout; the row tag itself tells layout() which grid to
    // inspect.
    QTest::addColumn<test::WindowLayout>("layout");
    // Shared by all three rows: the navigation commands lead both the menu and the toolbar.
    const QStringList navigation = {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni"};
    QTest::newRow("TZW") << test::WindowLayout {
        .caption = "Zlecenia warsztatowe",
        .menuTitle = "&Zlecenia warsztatowe",
        .menu = navigation
            + QStringList {"-", "&Szukaj", "&Filtruj dane", "&Edytuj filtr", "-", "&Dodaj ",
                           "&Popraw", "&Usuń", "!&Anuluj", "&Odśwież", "-", "!Fa&ktura "},
        .toolbar = navigation
            + QStringList {"-", "&Dodaj ", "&Popraw", "&Usuń", "&Odśwież", "-", "&Edytuj filtr",
                           "&Filtruj dane", "&Szukaj", "-", "!Fa&ktura "},
        .columns = {"Nr zlecenia", "Data zlecenia", "Termin realiz.", "Nr rejestracyjny", "Klient",
                    "Mechanik", "Zakończone", "Czeka na cz.", "Nr faktury", "Nr sys."},
    };
    // Both position grids end with these columns and differ only in their two leading ones.
    const QStringList positionColumns
        = {"Ilość", "J. m.", "Cena", "% VAT", "Wartość netto", "Opis", "Nr sys."};
    // The position grids have an empty menuTitle, and their command menu holds only the three
    // editing commands.
    QTest::newRow("ZwPozUs") << test::WindowLayout {
        .caption = "Czynności obsługowe",
        .menuTitle = "",
        .menu = {"&Dodaj", "&Popraw", "&Usuń"},
        .toolbar = navigation + QStringList {"-", "&Dodaj", "&Popraw", "&Usuń"},
        .columns = QStringList {"Kod", "Czynność obsługowa"} + positionColumns,
    };
    QTest::newRow("ZwPozCiM") << test::WindowLayout {
        .caption = "Materiały i części ",
        .menuTitle = "",
        .menu = {"&Dodaj", "&Popraw", "&Usuń"},
        .toolbar = navigation + QStringList {"-", "&Dodaj", "&Popraw", "&Usuń"},
        .columns = QStringList {"Kod", "Część/matriał"} + positionColumns,
    };
}

void TestWorkOrderWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    // The data tag, not the layout, chooses the branch below. For the detail rows it must equal
    // the grid's object name, because gridNamed looks the grid up by it.
    const QString grid = QString::fromLatin1(QTest::currentDataTag());
    // Sorted by number, "T/..." comes first: an order of today without invoice, with two
    // services and two parts.
    using test::PositionSpec;
    addOrder({.positions = {PositionSpec {.price = 10}, PositionSpec {.price = 20},
                            PositionSpec {.price = 30, .service = false},
                            PositionSpec {.price = 40, .service = false}}});
    // Built only now, after the order exists, so that order is in the list.
    TZW *list = showList();
    if (grid == "TZW") {
        test::checkLayout(list, layout);
        // list->grid() is the grid that the TZW row describes.
        QCOMPARE(list->grid()->objectName(), "grdZW");
        const QList<QPair<QString, QKeySequence>> keys = {
            {"actDodaj", QKeySequence("Ctrl+D")},       {"actPopraw", QKeySequence("Ctrl+P")},
            {"DataSetDelete1", QKeySequence("Ctrl+U")}, {"DataSetRefresh1", QKeySequence("Ctrl+O")},
            {"DataSetPost1", QKeySequence("Ctrl+Z")},   {"DataSetCancel1", QKeySequence("Ctrl+A")},
            {"actFilterEdit", QKeySequence("Ctrl+E")},  {"actFiltr", QKeySequence("Ctrl+F")},
            {"actSzukaj", QKeySequence("Ctrl+S")},      {"actFV", QKeySequence("Ctrl+V")},
        };
        // Each named action must exist, because list->action is dereferenced without a check.
        for (const auto &[name, key] : keys)
            QCOMPARE(list->action(name)->shortcut(), key);
        QCOMPARE(list->action("actFV")->toolTip(),
                 "Przeglądaj fakturę VAT wystawioną do wskazanego zlecenia");
        // The list's row ends here; the position rows need the detail window opened below.
        return;
    }
    // For a position grid, the detail window is opened on the current order through actPopraw, and
    // the grid is checked while that window is up.
    onNextModal([&](QWidget *detail) {
        RegisterView *view = gridNamed(detail, grid);
        QVERIFY(view);
        test::checkLayout(view, layout);
        const bool services = grid == "ZwPozUs";
        // The two grids give the same three commands different shortcuts: Ctrl+D, Ctrl+P and
        // Ctrl+U for services, Ctrl+E, Ctrl+Q and Ctrl+V for parts.
        const QStringList keys = services ? QStringList {"Ctrl+D", "Ctrl+P", "Ctrl+U"}
                                          : QStringList {"Ctrl+E", "Ctrl+Q", "Ctrl+V"};
        const QStringList hints = services
            ? QStringList {"Dodaj", "Edit", "Usuń"}
            : QStringList {"Dodaj część lub materiał", "Popraw", "Usuń"};
        // Only the first three entries of the grid's window menu are compared, in the order add,
        // change, delete.
        const QList<QAction *> commands = view->windowMenu()->actions();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(commands[i]->shortcut(), QKeySequence(keys[i]));
            QCOMPARE(commands[i]->toolTip(), hints[i]);
        }
        // Closing with btnAnuluj lets the trigger below return.
        click(detail, "btnAnuluj");
    });
    // Triggered after the handler is queued, so the detail window opened here is the one that the
    // handler inspects.
    list->action("actPopraw")->trigger();
}

void TestWorkOrderWindows::listOpensFilteredAndSortedByNumber()
{
    // Text order and numeric order differ for these numbers, and the sort check relies on that.
    const QStringList numbers = {"ZW/2099/2", "ZW/2099/10", "ZW/2099/1", "ZW/2099/3", "ZW/2099/4"};
    // Offsets paired with the numbers above: 0, -14 and 14 lie inside the default filter, while
    // -15 and 15 lie just outside it.
    const int days[] = {0, -14, 14, -15, 15};
    for (int i = 0; i < numbers.size(); ++i) {
        const int id = addOrder({}, days[i]);
        // Overwrites the generated number so that the five orders can be told apart from the demo
        // data.
        m_f.db->exec(QString("UPDATE zlecenia_warsztatowe SET zw_nr = '%1' WHERE zw_id = %2")
                         .arg(numbers[i])
                         .arg(id));
    }
    TZW *list = showList();
    Dataset &orders = *list->dataset();
    // The list opens with its filter action already on.
    QVERIFY(list->action("actFiltr")->isChecked());
    QStringList shown;
    // Demo orders may be listed as well; only the orders made here, recognised by their prefix,
    // are collected.
    for (int row = 0; row < orders.rowCount(); ++row) {
        const QString number = orders.displayText(row, orders.fieldIndex("ZW_NR"));
        if (number.startsWith("ZW/2099/"))
            shown << number;
    }
    // Within 14 days of today, both ends included, by number as text.
    QCOMPARE(shown, QStringList({"ZW/2099/1", "ZW/2099/10", "ZW/2099/2"}));
    // After opening, the first row is current.
    QCOMPARE(orders.currentRow(), 0);
    // The search starts on the number column, the column the list is sorted by.
    QCOMPARE(list->searchData().columnCaption, "Nr zlecenia");
    QCOMPARE(list->searchData().columnField, "ZW_NR");

    QHeaderView *titles = list->grid()->horizontalHeader();
    // Remembered before sorting so that the reversal can be checked: after one click the former
    // last row comes first.
    const int last = orders.rowCount() - 1;
    const QString lastNumber = orders.displayText(last, orders.fieldIndex("ZW_NR"));
    // Emitting sectionClicked stands in for a click on the header; a click on column 0, already
    // sorted ascending, flips the order to descending.
    emit titles->sectionClicked(0);
    QCOMPARE(orders.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(orders.displayText(0, orders.fieldIndex("ZW_NR")), lastNumber);
    // Column 4 is the customer column: sorting by it sorts ascending on clc_klient and moves the
    // search to that column as well.
    emit titles->sectionClicked(4);
    QCOMPARE(orders.sortField(), "clc_klient");
    QCOMPARE(orders.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(list->searchData().columnCaption, "Klient");
    QCOMPARE(list->searchData().columnField, "clc_klient");

    // The work-order filter dialog, cancelled after its defaults, changes nothing.
    const int filtered = orders.rowCount();
    // The filter text and row count are kept so the cancelled dialog can be shown to have changed
    // neither.
    const QString condition = orders.filter();
    QString caption;
    onNextModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        // Ticks a box and restores the defaults inside the dialog; cancelling must discard both.
        click(dialog, "chkDwData");
        click(dialog, "btnSetDefaults");
        click(dialog, "btnCancelAndClose");
    });
    // Ctrl+E on the grid opens the filter editor, the shortcut checked in layout().
    QTest::keyClick(list->grid(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(caption, "Warunek filtra danych zeleceń warsztatowych");
    QCOMPARE(orders.filter(), condition);
    QCOMPARE(orders.rowCount(), filtered);
    QVERIFY(list->action("actFiltr")->isChecked());

    // Switching the filter off shows every order; on again, the same ones as before.
    list->action("actFiltr")->trigger();
    QVERIFY(!list->action("actFiltr")->isChecked());
    // With the filter off, the list holds every order in the table, the demo orders included.
    QCOMPARE(orders.rowCount(), scalar("SELECT COUNT(*) FROM zlecenia_warsztatowe").toInt());
    list->action("actFiltr")->trigger();
    // Switching the filter back on restores the earlier row count, so the condition survived being
    // switched off.
    QCOMPARE(orders.rowCount(), filtered);
}

void TestWorkOrderWindows::newOrderKeptOnlyBySave_data()
{
    QTest::addColumn<QString>("ending"); // a button of the window, or "" for the close box
    // Whether the order is printed before its window closes; printing alone must not keep the
    // order.
    QTest::addColumn<bool>("printed");
    // Whether the order must still exist afterwards: only a close with btnZapisz keeps it.
    QTest::addColumn<bool>("kept");
    QTest::newRow("Anuluj") << "btnAnuluj" << false << false;
    QTest::newRow("close box") << "" << false << false;
    QTest::newRow("Zapisz") << "btnZapisz" << false << true;
    QTest::newRow("printed, Zapisz") << "btnZapisz" << true << true;
    QTest::newRow("printed, Anuluj") << "btnAnuluj" << true << false;
    // Adds a part before cancelling, so the abandoned order must take its position along with it.
    QTest::newRow("with a part, Anuluj") << "btnAnuluj" << false << false;
}

void TestWorkOrderWindows::newOrderKeptOnlyBySave()
{
    QFETCH(QString, ending);
    QFETCH(bool, printed);
    QFETCH(bool, kept);
    TZW *list = showList();
    // Counted before opening, so the expected count afterwards is this number plus one when the
    // order is kept.
    const int orders = scalar("SELECT COUNT(*) FROM zlecenia_warsztatowe").toInt();
    QString number;
    int id = 0;
    onNextModal([&](QWidget *detail) {
        QCOMPARE(detail->windowTitle(), "Szczegóły zlecenia");
        number = boxText(detail, "edtNrZW");
        // Read from the module's query, which stands on the new order while its window is open.
        id = list->dmfZW()->qryZW()->value("ZW_ID").toInt();
        // Saved before the window opened.
        QCOMPARE(scalar(QString("SELECT zw_nr FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                     .toString(),
                 number);
        // A visible change that can be checked on the saved row when the order is kept.
        type(detail, "edtStanLicznika", "123456");
        // The data tag picks the row that adds a part; pickItem is queued before actCiMDodaj opens
        // the picker.
        if (QByteArray(QTest::currentDataTag()).startsWith("with a part")) {
            pickItem(1);
            qobject_cast<TZWszczeg *>(detail)->partsView()->action("actCiMDodaj")->trigger();
            QCOMPARE(qobject_cast<TZWszczeg *>(detail)->partsView()->dataset()->rowCount(), 1);
        }
        // Printing opens a preview, and its title must carry the order number.
        if (printed) {
            QString preview;
            onNextModal([&](QWidget *d) { preview = d->windowTitle(); });
            click(detail, "btnDrukuj");
            QVERIFY2(preview.contains(number), qPrintable(preview));
        }
        // An empty ending closes the window through its close box.
        if (ending.isEmpty())
            detail->close();
        else
            click(detail, ending);
    });
    list->action("actDodaj")->trigger();
    // The new number has the form ZW/<current year>/<counter>.
    QVERIFY(number.startsWith(QString("ZW/%1/").arg(QDate::currentDate().year())));
    // The bool kept becomes 0 or 1: with 40 orders before, a kept order gives 41 and a dropped one
    // gives 40.
    QCOMPARE(scalar("SELECT COUNT(*) FROM zlecenia_warsztatowe").toInt(), orders + int(kept));
    // The list must find the order exactly when the order was kept.
    QCOMPARE(list->dataset()->locate("ZW_ID", id), kept);
    // Whatever the ending, the list's dataset is back in Browse afterwards.
    QCOMPARE(list->dataset()->state(), Dataset::State::Browse);
    // An abandoned order takes its positions with it.
    QCOMPARE(
        scalar(QString("SELECT COUNT(*) FROM zw_pozycje WHERE zwp_zw_id = %1").arg(id)).toInt(), 0);
    // Only a kept order is current in the list, holding the counter reading typed above.
    if (kept) {
        QCOMPARE(list->dataset()->value("ZW_ID").toInt(), id);
        QCOMPARE(list->dataset()->value("ZW_STAN_LICZNIKA").toInt(), 123456);
    }

    // The number is used either way: the next order gets the following one.
    QString next;
    // Opens and cancels a second new order only to read its number.
    onNextModal([&](QWidget *detail) {
        next = boxText(detail, "edtNrZW");
        click(detail, "btnAnuluj");
    });
    list->action("actDodaj")->trigger();
    // section('/', 2) takes the counter after the second slash: a counter of 7 in the first number
    // must be followed by 8, whether or not the first order was kept.
    QCOMPARE(next.section('/', 2).toInt(), number.section('/', 2).toInt() + 1);
}

void TestWorkOrderWindows::newOrderOutsideTheFilterDropsOut()
{
    TZW *list = showList();
    // Only numbers of a year long gone.
    onNextModal([](QWidget *dialog) {
        type(dialog, "edtNrZW", "ZW/1999/");
        // Applying the condition leaves the filter switched on and the list with no rows.
        click(dialog, "btnSelectAndClose");
    });
    QTest::keyClick(list->grid(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(list->action("actFiltr")->isChecked());
    QCOMPARE(list->dataset()->rowCount(), 0);
    int id = 0;
    onNextModal([&](QWidget *detail) {
        // The window edits the new order although the list's filter does not take it.
        id = list->dataset()->value("ZW_ID").toInt();
        QVERIFY(boxText(detail, "edtNrZW").startsWith("ZW/"));
        click(detail, "btnZapisz");
    });
    list->action("actDodaj")->trigger();
    // A positive id shows that the handler ran and that the dataset had a row while the order was
    // edited.
    QVERIFY(id > 0);
    // The order is saved in the database although the still-filtered list shows none.
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                 .toInt(),
             1);
    QCOMPARE(list->dataset()->rowCount(), 0);
    QCOMPARE(list->dataset()->state(), Dataset::State::Browse);
}

void TestWorkOrderWindows::rowOpensTheOrder_data()
{
    QTest::addColumn<bool>("doubleClick"); // else Enter
    QTest::newRow("double click") << true;
    QTest::newRow("Enter") << false;
}

void TestWorkOrderWindows::rowOpensTheOrder()
{
    QFETCH(bool, doubleClick);
    // A first order, so the opened order is not the only row.
    addOrder({});
    // Dated tomorrow, so it stays inside the list's filter.
    const int second = addOrder({}, 1);
    TZW *list = showList();
    Dataset &orders = *list->dataset();
    // The second order is made current, and the row action must open that order.
    QVERIFY(orders.locate("ZW_ID", second));
    const QString number = orders.text("ZW_NR");
    QString shown;
    int opened = 0;
    onNextModal([&](QWidget *detail) {
        ++opened;
        shown = boxText(detail, "edtNrZW");
        click(detail, "btnAnuluj");
    });
    GridView *grid = list->grid();
    // A cell in column 1 of the current row.
    const QModelIndex index = grid->model()->index(orders.currentRow(), 1);
    if (doubleClick) {
        const QPoint cell = grid->visualRect(index).center();
        // The single click selects the cell first, and mouseDClick then sends the double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    } else {
        // Return on the grid opens the current row, as the double click does.
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // The order as "Popraw" opens it: closed without a save, it stays.
    QCOMPARE(opened, 1);
    QCOMPARE(shown, number);
    // The list still stands on the same order, with no edit left open.
    QCOMPARE(orders.value("ZW_ID").toInt(), second);
    QCOMPARE(orders.state(), Dataset::State::Browse);
    QCOMPARE(
        scalar(QString("SELECT COUNT(*) FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(second))
            .toInt(),
        1);
}

void TestWorkOrderWindows::deleteAsksAndKeepsInvoicedOrders()
{
    const int plain = addOrder({});
    // Vehicle 4, an invoice number and one position priced 10.
    const int invoiced = addOrder({.vehicle = 4,
                                   .invoiceNumber = "9/12/2099",
                                   .positions = {test::PositionSpec {.price = 10}}});
    TZW *list = showList();
    Dataset &orders = *list->dataset();
    QVERIFY(orders.locate("ZW_ID", invoiced));
    // Creates an invoice linked to the order through fv_zw_id, so the database holds a row that
    // depends on the order.
    CreateInvoice(*list->dmfZW(), invoiced);
    QCOMPARE(
        scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_zw_id = %1").arg(invoiced)).toInt(),
        1);
    // True while the order's row is still in the table.
    const auto exists = [this](int id) {
        return scalar(QString("SELECT COUNT(*) FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                   .toInt()
            == 1;
    };

    // Answered no, nothing goes; yes, the order goes.
    QVERIFY(orders.locate("ZW_ID", plain));
    // The next question is answered no; the recorded text is the question itself.
    m_f.messages->answer(false);
    QTest::keyClick(list->grid(), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(m_f.messages->texts(), QStringList {"Usunąć bieżący zapis?"});
    QVERIFY(exists(plain));
    // The recorded messages are cleared before the second Ctrl+U, which must then remove the
    // order.
    m_f.messages->clear();
    QTest::keyClick(list->grid(), Qt::Key_U, Qt::ControlModifier);
    QVERIFY(!exists(plain));
    // The dataset can no longer find the order either.
    QVERIFY(!orders.locate("ZW_ID", plain));

    // An order with an invoice is refused by the database and stays listed.
    list->action("DataSetRefresh1")->trigger();
    QVERIFY(orders.locate("ZW_ID", invoiced));
    // actFV is enabled on an order that has an invoice.
    QVERIFY(list->action("actFV")->isEnabled());
    m_f.messages->clear();
    QTest::keyClick(list->grid(), Qt::Key_U, Qt::ControlModifier);
    // The question comes first, then the refusal shown once the database rejects the delete.
    QCOMPARE(m_f.messages->texts(),
             QStringList({"Usunąć bieżący zapis?",
                          "Nie można usunąć zlecenia warsztatowego ponieważ jest w użyciu"}));
    m_f.messages->clear();
    QVERIFY(exists(invoiced));
    // The dataset stays on the refused order.
    QCOMPARE(orders.value("ZW_ID").toInt(), invoiced);
}

void TestWorkOrderWindows::positionsChangeTheTotals()
{
    // Services priced 100 and 50, no discount, 22 %; the part added here is item 1.
    using test::PositionSpec;
    // Net 150, VAT 33 (22 % of 150) and gross 183 before any change.
    const int id
        = addOrder({.positions = {PositionSpec {.price = 100}, PositionSpec {.price = 50}}});
    // The part's catalogue price and VAT fraction are read from the demo data, so the expected
    // sums do not depend on their values.
    const double partPrice = scalar("SELECT a_cena FROM asortyment WHERE a_id = 1").toDouble();
    const double partVat = scalar("SELECT svat_wartosc FROM asortyment JOIN stawki_vat"
                                  " ON a_svat_id = svat_id WHERE a_id = 1")
                               .toDouble();
    TZW *list = showList();
    QVERIFY(list->dataset()->locate("ZW_ID", id));
    // Formats with two decimals and a comma: 183.5 becomes "183,50", as the sum boxes show it.
    const auto money = [](double value) {
        return QString::number(value, 'f', 2).replace('.', ',');
    };
    onNextModal([&](QWidget *detail) {
        QCOMPARE(boxText(detail, "edtSumNetto"), "150,00");
        QCOMPARE(boxText(detail, "edtSumVat"), "33,00");
        QCOMPARE(boxText(detail, "edtSumBrutto"), "183,00");
        RegisterView *services = gridNamed(detail, "ZwPozUs");
        RegisterView *parts = gridNamed(detail, "ZwPozCiM");

        // A part of 3 pieces.
        pickItem(1, "3");
        // The part adds 3 × its price to net, and that amount times (1 + VAT fraction) to gross.
        parts->action("actCiMDodaj")->trigger();
        const double partNet = 3 * partPrice;
        QCOMPARE(boxText(detail, "edtSumNetto"), money(150 + partNet));
        QCOMPARE(boxText(detail, "edtSumBrutto"), money(183 + partNet * (1 + partVat)));

        // The service of 100 changed to 2 pieces.
        QVERIFY(services->dataset()->locate("ZWP_CENA", 100));
        // Quantity 2 makes the service of 100 worth 200.
        onNextModal([](QWidget *picker) {
            type(picker, "edtIlosc", "2");
            click(picker, "btnSaveAndClose");
        });
        services->action("actUsPopraw")->trigger();
        // 150 − 100 + 200 = 250, plus the part.
        QCOMPARE(boxText(detail, "edtSumNetto"), money(250 + partNet));

        // The service of 50 deleted, after the question.
        QVERIFY(services->dataset()->locate("ZWP_CENA", 50));
        // Deleting the service of 50 drops net from 250 to 200, and VAT to 44, which is 22 % of
        // 200.
        services->action("actUsUsun")->trigger();
        QCOMPARE(m_f.messages->texts(), QStringList {"Usunąć bieżący zapis?"});
        m_f.messages->clear();
        QCOMPARE(boxText(detail, "edtSumNetto"), money(200 + partNet));
        QCOMPARE(boxText(detail, "edtSumVat"), money(44 + partNet * partVat));

        // A new service dropped at once changes nothing.
        onNextModal([](QWidget *picker) { click(picker, "btnCancelAndClose"); });
        services->action("actUsDodaj")->trigger();
        // The cancelled new position leaves only the service now worth 200.
        QCOMPARE(services->dataset()->rowCount(), 1);
        QCOMPARE(boxText(detail, "edtSumNetto"), money(200 + partNet));
        // Cancels the order's own edits; the changes to its positions are already written.
        click(detail, "btnAnuluj");
    });
    list->action("actPopraw")->trigger();
    // Positions are saved as they are made, whatever becomes of the order's own edits.
    QCOMPARE(scalar(QString("SELECT SUM(zwp_wartosc_netto_r) FROM zw_pozycje"
                            " WHERE zwp_zw_id = %1")
                        .arg(id))
                 .toDouble(),
             200 + 3 * partPrice);
}

void TestWorkOrderWindows::pickerPricesTheExample()
{
    // The default rate of new positions: 2, 8 %.
    m_f.writeIni("[defaults]\nstawka_vat=2\n[parameters]\nk_ua_id=1\n");
    // A service priced 120 at 22 %.
    const int item = addService120();
    // The order's 10 % discount applies to positions added to it.
    const int id = addOrder({.discount = 10});
    TZW *list = showList();
    QVERIFY(list->dataset()->locate("ZW_ID", id));
    onNextModal([&](QWidget *detail) {
        RegisterView *services = gridNamed(detail, "ZwPozUs");
        onNextModal([&](QWidget *picker) {
            QCOMPARE(picker->windowTitle(), "Czynność obsługowa");
            QVERIFY(qobject_cast<TZwCzynObs *>(picker));
            // The picker opens with focus on btnLista, ready for a pick.
            QCOMPARE(picker->focusWidget(), picker->findChild<QToolButton *>("btnLista"));
            // Cancelling the lookup leaves the new position as it was.
            onNextModal([](QWidget *lookup) { click(lookup, "btnCancelAndClose"); });
            click(picker, "btnLista");
            QCOMPARE(boxText(picker, "edtKod"), "");
            // Before a pick, the price is zero and the VAT comes from the ini default.
            QCOMPARE(boxText(picker, "edtCena"), "0,0000");
            QCOMPARE(boxText(picker, "edtVat"), "8");

            onNextModal([&](QWidget *lookup) {
                QCOMPARE(lookup->windowTitle(), "Czynności obsługowe");
                QVERIFY(lookup->findChild<RegisterView *>()->dataset()->locate("A_ID", item));
                click(lookup, "btnSelectAndClose");
            });
            click(picker, "btnLista");
            QCOMPARE(boxText(picker, "edtNazwa"), "Wymiana sprzęgła");
            QCOMPARE(boxText(picker, "edtKod"), "US-SPRZEGLO");
            QCOMPARE(boxText(picker, "edtIlosc"), "1");
            QCOMPARE(boxText(picker, "edtCena"), "120,0000");
            // The picked item brings its own rate, 22, in place of the default 8.
            QCOMPARE(boxText(picker, "edtVat"), "22");
            QCOMPARE(boxText(picker, "edtRabat"), "10,00");
            // 1 × 120 less 10 % gives 108,00.
            QCOMPARE(boxText(picker, "edtWartoscNetto"), "108,00");
            click(picker, "btnSaveAndClose");
        });
        services->action("actUsDodaj")->trigger();
        // The single saved position makes the order's net 108,00.
        QCOMPARE(boxText(detail, "edtSumNetto"), "108,00");

        onNextModal([&](QWidget *picker) {
            type(picker, "edtIlosc", "2,5");
            click(picker, "btnPrzelicz");
            // 2,5 × 120 = 300, and 300 less 10 % gives 270,00.
            QCOMPARE(boxText(picker, "edtWartoscNetto"), "270,00");
            // Dropped: the position keeps what was saved.
            click(picker, "btnCancelAndClose");
        });
        services->action("actUsPopraw")->trigger();
        // The saved quantity stays 1, so the sum stays 108,00.
        QCOMPARE(services->dataset()->value("ZWP_ILOSC").toDouble(), 1.0);
        QCOMPARE(boxText(detail, "edtSumNetto"), "108,00");
        click(detail, "btnZapisz");
    });
    list->action("actPopraw")->trigger();
}

void TestWorkOrderWindows::vehicleBringsItsOwnersDiscount()
{
    // Vehicle 4 belongs to customer 4, whose discount is 10 %.
    using test::PositionSpec;
    // Positions of 2 × 50 and 80, 180 net together.
    const int id = addOrder({.positions = {PositionSpec {.quantity = 2, .price = 50},
                                           PositionSpec {.price = 80, .service = false}}});
    TZW *list = showList();
    QVERIFY(list->dataset()->locate("ZW_ID", id));
    onNextModal([&](QWidget *detail) {
        // A discount typed before gives way to the owner's.
        type(detail, "edtRabat", "5");
        // Return in the discount box applies it: 180 less 5 % gives 171,00.
        QTest::keyClick(detail->findChild<QLineEdit *>("edtRabat"), Qt::Key_Return);
        QCOMPARE(boxText(detail, "edtSumNetto"), "171,00");
        // The vehicle replaces the typed 5 % with its owner's 10 %, bringing 180 down to 162,00.
        pickVehicle(detail, 4);
        QCOMPARE(boxText(detail, "edtRabat"), "10,00");
        QCOMPARE(boxText(detail, "edtNrRej"), "WPI 2975F");
        QCOMPARE(boxText(detail, "edtKlient"), "Transport Kaczmarek");
        QCOMPARE(boxText(detail, "edtKlientRabat"), "10,00");
        QCOMPARE(boxText(detail, "edtSumNetto"), "162,00");
        // Shown, not yet written: the positions are saved with the order's discount.
        QCOMPARE(scalar(QString("SELECT SUM(zwp_wartosc_netto_r) FROM zw_pozycje"
                                " WHERE zwp_zw_id = %1")
                            .arg(id))
                     .toDouble(),
                 180.0);
        click(detail, "btnZapisz");
    });
    list->action("actPopraw")->trigger();
    // After btnZapisz, vehicle id 4 is stored on the order.
    QCOMPARE(scalar(QString("SELECT zw_p_id FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                 .toInt(),
             4);
    // The positions are written with the 10 % discount: 100 × 0,9 + 80 × 0,9 = 162.
    QCOMPARE(scalar(QString("SELECT SUM(zwp_wartosc_netto_r) FROM zw_pozycje"
                            " WHERE zwp_zw_id = %1")
                        .arg(id))
                 .toDouble(),
             162.0);
    // The list row shows the vehicle's registration.
    QCOMPARE(list->dataset()->text("P_NR_REJ"), "WPI 2975F");
}

void TestWorkOrderWindows::droppedDiscountPricesThePositionsBack()
{
    using test::PositionSpec;
    const int id = addOrder({.positions = {PositionSpec {.price = 200}}});
    TZW *list = showList();
    QVERIFY(list->dataset()->locate("ZW_ID", id));
    onNextModal([&](QWidget *detail) {
        // Vehicle 4's 10 % takes 200 to 180,00, on screen only.
        pickVehicle(detail, 4);
        QCOMPARE(boxText(detail, "edtSumNetto"), "180,00");
        // Cancelled, so the discounted value must not remain in the database.
        click(detail, "btnAnuluj");
    });
    list->action("actPopraw")->trigger();
    // The order keeps no vehicle and no discount, and its position its undiscounted value.
    QVERIFY(scalar(QString("SELECT zw_p_id FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                .isNull());
    QCOMPARE(
        scalar(QString("SELECT zwp_wartosc_netto_r FROM zw_pozycje WHERE zwp_zw_id = %1").arg(id))
            .toDouble(),
        200.0);
}

void TestWorkOrderWindows::inspectionFollowsItsText()
{
    TZW *list = showList();
    onNextModal([&](QWidget *detail) {
        // The tick follows the text box: it is set once text is typed and cleared again when only
        // spaces remain.
        auto *inspection = detail->findChild<QCheckBox *>("chkPrzeglad");
        QVERIFY(!inspection->isChecked());
        type(detail, "edtPrzeglad", "Przegląd po 30 000 km");
        QVERIFY(inspection->isChecked());
        type(detail, "edtPrzeglad", "   ");
        QVERIFY(!inspection->isChecked());
        type(detail, "edtPrzeglad", "Olej");
        // Saved with non-empty text, so the flag is stored as "1".
        click(detail, "btnZapisz");
    });
    list->action("actDodaj")->trigger();
    QCOMPARE(list->dataset()->text("ZW_F_PRZEGLAD"), "1");
    QCOMPARE(list->dataset()->text("ZW_PRZEGLAD"), "Olej");
}

void TestWorkOrderWindows::invoiceNumberAsksBeforeReplacing()
{
    const int id = addOrder({});
    TZW *list = showList();
    QVERIFY(list->dataset()->locate("ZW_ID", id));
    QString last;
    onNextModal([&](QWidget *detail) {
        // Drawn invoice numbers end in the current month and year, in the "/M/yyyy" pattern.
        const QString month = QDate::currentDate().toString("/M/yyyy");
        // A first draw into the empty field asks nothing.
        click(detail, "btnGenNrFakt");
        const QString first = boxText(detail, "edtNrFaktury");
        QVERIFY2(first.endsWith(month), qPrintable(first));
        QVERIFY(m_f.messages->texts().isEmpty());

        // The second draw finds the field filled and asks; the no answer keeps the first number.
        m_f.messages->answer(false);
        click(detail, "btnGenNrFakt");
        // The number drawn first would stay unused: the question says so.
        QCOMPARE(m_f.messages->texts(),
                 QStringList {"Pole Nr faktury nie jest puste. \n"
                              "Czy zastąpić obecny numer faktury nowym? Numer "
                              + first + " pozostanie niewykorzystany."});
        QCOMPARE(m_f.messages->shown()[0].caption, "Decyzja");
        QCOMPARE(boxText(detail, "edtNrFaktury"), first);

        // Printing saves the order; a number drawn afterwards still reaches it.
        onNextModal([](QWidget *preview) { preview->close(); });
        // The preview is closed at once; printing leaves the list's dataset in Browse, with the
        // order saved.
        click(detail, "btnDrukuj");
        QCOMPARE(list->dataset()->state(), Dataset::State::Browse);
        m_f.messages->clear();
        // The draw asks exactly one question again, and afterwards the field holds a new number.
        click(detail, "btnGenNrFakt");
        QCOMPARE(m_f.messages->texts().size(), 1);
        m_f.messages->clear();
        last = boxText(detail, "edtNrFaktury");
        // section('/', 0, 0) is the leading counter: 12 in the first number means 13 in the last.
        QCOMPARE(last.section('/', 0, 0).toInt(), first.section('/', 0, 0).toInt() + 1);
        click(detail, "btnZapisz");
    });
    list->action("actPopraw")->trigger();
    // The saved order holds the number drawn after printing.
    QCOMPARE(scalar(QString("SELECT zw_fakt_nr FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                 .toString(),
             last);
}

void TestWorkOrderWindows::invoicePreconditions_data()
{
    QTest::addColumn<int>("vehicle"); // -1: no order at all
    QTest::addColumn<bool>("positions");
    QTest::addColumn<QString>("reason");
    // Vehicle 1 belongs to Anna Nowak, without NIP, here made a business (a private person is
    // invoiced without one); vehicle 4 to a company with one.
    QTest::newRow("no order") << -1 << true << "identyfikator zlecenia jest pusty.";
    QTest::newRow("no vehicle") << 0 << true << "nazwa klienta jest pusta.";
    QTest::newRow("business without NIP") << 1 << true << "NIP klienta jest pusty.";
    QTest::newRow("no position") << 4 << false << "zlecenie nie posiada pozycji.";
}

void TestWorkOrderWindows::invoicePreconditions()
{
    QFETCH(int, vehicle);
    QFETCH(bool, positions);
    QFETCH(QString, reason);
    // Makes customer 2 a business; the "business without NIP" row depends on this.
    m_f.db->exec("UPDATE kontrahenci SET k_f_przedsiebiorca = 1 WHERE k_id = 2");
    // qMax turns -1 into 0, so the "no order" row builds an order without a vehicle, like the "no
    // vehicle" row.
    test::OrderSpec spec {.vehicle = qMax(vehicle, 0)};
    if (positions)
        spec.positions = {test::PositionSpec {.price = 10}};
    const int id = addOrder(spec);
    TZW *list = showList();
    Dataset &orders = *list->dataset();
    QVERIFY(orders.locate("ZW_ID", id));
    if (vehicle < 0)
        orders.setFilter("ZW_ID = -1"); // the window then stands on no order
    onNextModal([&](QWidget *detail) {
        // btnFaktura must refuse with the row's reason, shown once under the error caption.
        click(detail, "btnFaktura");
        QCOMPARE(
            m_f.messages->texts(),
            QStringList {"Nie można wygenerować faktury do tego zlecenia, ponieważ " + reason});
        QCOMPARE(m_f.messages->shown()[0].caption, "Błąd tworzenie faktury");
        m_f.messages->clear();
        click(detail, "btnAnuluj");
    });
    // Puts the current order into edit mode before the window opens; the "no order" row has no row
    // to edit.
    if (vehicle >= 0)
        orders.edit();
    // Opens the detail window on the list's current position, and the queued handler runs while it
    // is up.
    OpenWorkOrderDetails(list, list->dmfZW(), list->dmfKontrahenci(), 0, false,
                         list->dmfAsortyment());
    // Every refusal leaves the order with no invoice and no invoice number.
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_zw_id = %1").arg(id)).toInt(),
             0);
    QVERIFY(scalar(QString("SELECT zw_fakt_nr FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                .isNull());
}

void TestWorkOrderWindows::invoiceMadeFromANewOrder()
{
    const int item = addService120();
    TZW *list = showList();
    int id = 0;
    bool invoiceShown = false;
    onNextModal([&](QWidget *detail) {
        auto *window = qobject_cast<TZWszczeg *>(detail);
        QVERIFY(window);
        // The id is taken while the new order's window is open.
        id = list->dmfZW()->qryZW()->value("ZW_ID").toInt();
        auto *button = detail->findChild<QPushButton *>("btnFaktura");
        QCOMPARE(button->text(), "Tworzenie faktury");
        QCOMPARE(button->toolTip(), "Utwórz fakturę do tego zlecenia");
        pickVehicle(detail, 4);
        pickItem(item);
        // One service of 120 with vehicle 4's 10 % discount gives 108 net, and 108 plus 22 % VAT
        // gives 131,76 gross.
        window->servicesView()->action("actUsDodaj")->trigger();
        QCOMPARE(boxText(detail, "edtSumBrutto"), "131,76");
        // The date of sale starts as the issue date; the work was done the day before.
        auto *saleDate = detail->findChild<QDateEdit *>("dtpkrDataSprzedazy");
        QCOMPARE(saleDate->date(), detail->findChild<QDateEdit *>("dtpkrFaktData")->date());
        // Moves the sale date one day back; the invoice must keep that one-day gap.
        saleDate->setDate(saleDate->date().addDays(-1));

        onNextModal([&](QWidget *invoice) {
            invoiceShown = true;
            QCOMPARE(m_f.messages->texts(),
                     QStringList {"Faktura do tego zlecenia została utworzona."});
            m_f.messages->clear();
            invoice->close();
        });
        // Creates the invoice, reports it in a message and shows the invoice.
        click(detail, "btnFaktura");
        QVERIFY(invoiceShown);
        // Once the invoice exists, the new order is no longer deleted unsaved, so btnAnuluj below
        // keeps it.
        QVERIFY(!window->deletesUnsaved());
        // The invoice fields are locked now, and the button shows the invoice.
        auto *number = detail->findChild<QLineEdit *>("edtNrFaktury");
        QVERIFY(number->isReadOnly());
        QVERIFY(!number->text().isEmpty());
        QVERIFY(!detail->findChild<QDateEdit *>("dtpkrFaktData")->isEnabled());
        QVERIFY(!detail->findChild<QDateEdit *>("dtpkrPlaTermin")->isEnabled());
        QVERIFY(!saleDate->isEnabled());
        QVERIFY(detail->findChild<QLineEdit *>("edtRabat")->isReadOnly());
        QVERIFY(!detail->findChild<QAbstractButton *>("btnPojazd")->isEnabled());
        for (const char *action : {"actUsDodaj", "actUsPopraw", "actUsUsun"})
            QVERIFY2(!window->servicesView()->action(action)->isEnabled(), action);
        // The payment form is locked as well: the Down key leaves it at its value.
        auto *form = detail->findChild<QComboBox *>("lcmbxFormaPlatn");
        QCOMPARE(form->currentText(), "gotówka");
        QTest::keyClick(form, Qt::Key_Down);
        QCOMPARE(form->currentText(), "gotówka");
        // Paid in cash as it was issued; the payments decide the tick from now on.
        auto *paid = detail->findChild<QCheckBox *>("chkZaplacono");
        QVERIFY(paid->isChecked());
        QTest::mouseClick(paid, Qt::LeftButton);
        QTest::keyClick(paid, Qt::Key_Space);
        QVERIFY(paid->isChecked());
        // This tick shows that an invoice exists.
        QVERIFY(detail->findChild<QCheckBox *>("chkJestFaktura")->isChecked());
        QCOMPARE(button->text(), "Przegląd faktury");
        QCOMPARE(button->toolTip(), "Przeglądaj fakturę utworzoną do tego zlecenia");

        // Shown again, not made again.
        invoiceShown = false;
        onNextModal([&](QWidget *invoice) {
            invoiceShown = true;
            invoice->close();
        });
        // A second press shows the existing invoice; the count after the trigger confirms that no
        // second invoice was made.
        click(detail, "btnFaktura");
        QVERIFY(invoiceShown);
        click(detail, "btnAnuluj");
    });
    list->action("actDodaj")->trigger();
    // Exactly one invoice exists for the order.
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_zw_id = %1").arg(id)).toInt(),
             1);
    QCOMPARE(
        scalar(QString("SELECT fv_brutto FROM faktury WHERE fv_zw_id = %1").arg(id)).toDouble(),
        131.76);
    // The issue date minus the sale date in days, which is 1 after the move above.
    QCOMPARE(
        scalar(
            QString("SELECT fv_data - fv_data_sprzedazy FROM faktury WHERE fv_zw_id = %1").arg(id))
            .toInt(),
        1);
    // The order stays, with its invoice, and the list's invoice action shows it.
    QVERIFY(list->dataset()->locate("ZW_ID", id));
    // The list row carries the invoice number that the order holds.
    QCOMPARE(list->dataset()->text("FV_NR"),
             scalar(QString("SELECT zw_fakt_nr FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(id))
                 .toString());
    QAction *invoice = list->action("actFV");
    QVERIFY(invoice->isEnabled());
    invoiceShown = false;
    onNextModal([&](QWidget *window) {
        invoiceShown = true;
        window->close();
    });
    // From the list, actFV opens the same invoice.
    invoice->trigger();
    QVERIFY(invoiceShown);
}

void TestWorkOrderWindows::detailWindowFitsTheScreen()
{
    TZW *list = showList();
    onNextModal([&](QWidget *detail) {
        // The detail window is built around a splitter.
        QVERIFY(detail->findChild<QSplitter *>("splitter"));
        // The window is made for a screen of 1024 × 768: it may be made that small.
        QVERIFY2(detail->minimumSizeHint().width() <= 1024
                     && detail->minimumSizeHint().height() <= 700,
                 qPrintable(QString("%1 x %2")
                                .arg(detail->minimumSizeHint().width())
                                .arg(detail->minimumSizeHint().height())));
        // Resized to 1000 × 700, the window must not grow past the screen limits checked here.
        detail->resize(1000, 700);
        QVERIFY(detail->width() <= 1024 && detail->height() <= 700);
        click(detail, "btnAnuluj");
    });
    list->action("actDodaj")->trigger();
}

QTEST_MAIN(TestWorkOrderWindows)
#include "tst_workorderwindows.moc"
