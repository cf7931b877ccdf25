/*
 * Tests the vehicle register, the vehicle dialog with its owner lookup, the vehicle lookup lists
 * and the read-only vehicle information window with its service history, each against a freshly
 * started fixture. Handlers queued with onNextModal act inside the window that the following
 * trigger or click opens, and they are nested when one dialog opens another. Lookups and the
 * history work on a TdmfKontrahenci module held either by the test or by the register. Afterwards
 * the tests read that module's queries to see where they were left.
 */
#include "modules/customers/dmfkontrahenci.h"
#include "ui/binder.h"
#include "windows/customers/pickers.h"
#include "windows/customers/vehiclewindows.h"
#include "windows/customers/viewcarinfo.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>

using namespace garo;
using test::click;
using test::onNextModal;
using test::type;

// The vehicle register, the vehicle dialog with its owner, the vehicle lookup and the
// vehicle's service history.
class TestVehicleWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void registerOpensSorted();
    void ownerRequiredThenChosen();
    void ownerStoredOnlyBySave_data();
    void ownerStoredOnlyBySave();
    void pickVehicle_data();
    void pickVehicle();
    void serviceHistory();

private:
    // Builds the vehicle register on the fixture's database and configuration and returns it once
    // shown.
    TPojazdy *showRegister() { return m_f.show(new TPojazdy(m_f.db->db(), m_f.config())); }
    // Reads a vehicle's owner key straight from the database, apart from the register's dataset.
    int ownerOf(int vehicle) const
    {
        return m_f.db->scalar(QString("SELECT p_k_id FROM pojazdy WHERE p_id = %1").arg(vehicle))
            .toInt();
    }

    test::WindowFixture m_f;
};

void TestVehicleWindows::init()
{
    m_f.start();
}

void TestVehicleWindows::cleanup()
{
    m_f.stop();
}

// Fails the test when the brand is not in the box. Otherwise it selects the brand and emits
// activated, which setCurrentIndex does not emit, so the dialog reacts as to a user's choice.
static void chooseBrand(QWidget *dialog, const QString &brand)
{
    auto *box = dialog->findChild<QComboBox *>("lcmbxMarka");
    const int index = box->findText(brand);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void TestVehicleWindows::layout_data()
{
    QTest::addColumn<test::WindowLayout>("layout");
    const QStringList edits = {"&Dodaj", "&Popraw", "&Usuń", "&Odśwież"};
    // The register has its own window menu and a vehicle-information entry. Both lists have no
    // menu, longer column captions and no such entry, and the customer's list also drops the
    // customer column and search.
    QTest::newRow("TPojazdy") << test::WindowLayout {
        .caption = "Pojazdy",
        .menuTitle = "&Pojazdy",
        .menu = {"!Pierwszy", "!Poprzedni", "Napstępny", "Ostatni", "-", "&Szukaj", "-", "&Dodaj",
                 "&Popraw", "!&Zapisz", "!&Anuluj", "&Odśwież"},
        .toolbar = QStringList {"!Pierwszy", "!Poprzedni", "Napstępny", "Ostatni", "-"} + edits
            + QStringList {"-", "&Szukaj", "-", "Da&ne pojazdu"},
        .columns = {"Nr rej.", "Klient", "Marka", "Model", "Rok prod.", "Poj. silnika",
                    "Nr nadwozia", "Nr silnika", "Ciężarowy", "Nr sys."},
    };
    QTest::newRow("TPojazdyKlientaLW") << test::WindowLayout {
        .caption = "Pojazdy",
        .menuTitle = "",
        .menu = {},
        .toolbar = QStringList {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-"} + edits
            + QStringList {"-", "&Szukaj"},
        .columns = {"Nr rejestracyjny", "Klient", "Marka", "Model", "Rok prod.", "Poj. silnika",
                    "Nr nadwozia", "Nr silnika", "Sam. ciężarowy", "Nr sys."},
    };
    // The vehicles of customer 4, two of them.
    QTest::newRow("TPojazdyKlienta") << test::WindowLayout {
        .caption = "Pojazdy klienta",
        .menuTitle = "",
        .menu = {},
        .toolbar = QStringList {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-"} + edits,
        .columns = {"Nr rejestracyjny", "Marka", "Model", "Rok prod.", "Poj. silnika",
                    "Nr nadwozia", "Nr silnika", "Sam. ciężarowy", "Nr sys."},
    };
}

void TestVehicleWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    const QByteArray window = QTest::currentDataTag();
    if (window == "TPojazdy") {
        test::checkLayout(showRegister(), layout);
        return;
    }
    // The lists work on their caller's module, which outlives them.
    TdmfKontrahenci dmf(m_f.db->db(), m_f.config());
    std::unique_ptr<QDialog> list;
    // The general list needs only the module. The customer's list needs the module's customer
    // query standing on customer 4, whose vehicles it shows.
    if (window == "TPojazdyKlientaLW") {
        list = std::make_unique<TPojazdyKlientaLW>(&dmf);
    } else {
        dmf.qryKontrah()->open();
        QVERIFY(dmf.qryKontrah()->locate("K_ID", 4));
        list = std::make_unique<TPojazdyKlienta>(&dmf);
    }
    list->show();
    test::checkLayout(list.get(), layout);
}

void TestVehicleWindows::registerOpensSorted()
{
    TPojazdy *w = showRegister();
    QCOMPARE(w->grid()->objectName(), "grdKontrahenci");
    QCOMPARE(w->action("actViewCar")->shortcut(), QKeySequence("Ctrl+V"));
    QCOMPARE(w->searchData().columnCaption, "Nr rej.");
    QCOMPARE(w->dataset()->text("P_NR_REJ"),
             m_f.db->scalar("SELECT MIN(p_nr_rej) FROM pojazdy").toString());
    QVERIFY(w->dataset()->locate("P_ID", 8));
    // clc_klient is the owner's name joined in for display.
    QCOMPARE(w->dataset()->text("clc_klient"), "Kancelaria J. Mazur");
}

// Adds a vehicle. Saving without an owner is refused and keeps the dialog open, and the read-only
// owner box is filled only through the lookup behind btnKlienci. That lookup does not list
// customer 1, and after customer 9 is picked the save succeeds.
void TestVehicleWindows::ownerRequiredThenChosen()
{
    TPojazdy *w = showRegister();
    const int vehicles = w->dataset()->rowCount();
    bool refused = false;
    int ownRecordOffered = -1;
    onNextModal([&](QWidget *d) {
        QCOMPARE(d->windowTitle(), "Pojazd");
        auto *owner = d->findChild<QLineEdit *>("edtKlient");
        QCOMPARE(owner->text(), "");
        QVERIFY(owner->isReadOnly());
        chooseBrand(d, "Škoda");
        type(d, "edtNrRejestracyjny", "WPI ŁĄ123");
        click(d, "btnSaveAndClose");
        refused = d->isVisible();
        onNextModal([&](QWidget *lookup) {
            Dataset &customers = *lookup->findChild<RegisterView *>()->dataset();
            // locate gives false for the own record, stored as 0. The -1 start value would remain
            // only if the lookup never opened.
            ownRecordOffered = customers.locate("K_ID", 1);
            QVERIFY(customers.locate("K_ID", 9));
            click(lookup, "btnChoose");
        });
        click(d, "btnKlienci");
        QCOMPARE(owner->text(), "Szymański Paweł");
        click(d, "btnSaveAndClose");
        QVERIFY(!d->isVisible());
    });
    w->action("actPojazdDodaj")->trigger();
    QVERIFY(refused);
    QCOMPARE(m_f.messages->texts(), QStringList {"Pole 'Klient' musi mieć wartość."});
    QCOMPARE(m_f.messages->shown()[0].caption, kAppTitle);
    m_f.messages->clear();
    QCOMPARE(ownRecordOffered, 0);
    // Saved, and the list shows the joined owner and brand of the new row.
    QCOMPARE(w->dataset()->rowCount(), vehicles + 1);
    QCOMPARE(w->dataset()->text("P_NR_REJ"), "WPI ŁĄ123");
    QCOMPARE(w->dataset()->text("clc_klient"), "Szymański Paweł");
    QCOMPARE(w->dataset()->text("M_NAZWA"), "Škoda");
    QCOMPARE(ownerOf(w->dataset()->value("P_ID").toInt()), 9);
}

void TestVehicleWindows::ownerStoredOnlyBySave_data()
{
    QTest::addColumn<QString>("lookupButton");
    QTest::addColumn<QString>("dialogEnd"); // a button, or "" for the close box
    QTest::addColumn<QString>("ownerShown"); // in the dialog after the lookup
    QTest::addColumn<int>("ownerStored");
    // The owner changes from 5 to 9 only when the lookup choice is followed by a save. A choice
    // followed by cancel or the close box shows the new name but keeps 5, and a cancelled lookup
    // keeps the old name even on save.
    QTest::newRow("chosen, dialog cancelled") << "btnChoose"
                                              << "btnCancelAndClose"
                                              << "Szymański Paweł" << 5;
    QTest::newRow("chosen, dialog closed") << "btnChoose"
                                           << ""
                                           << "Szymański Paweł" << 5;
    QTest::newRow("lookup cancelled, saved") << "btnCancel"
                                             << "btnSaveAndClose"
                                             << "Wójcik Katarzyna" << 5;
    QTest::newRow("chosen, saved") << "btnChoose"
                                   << "btnSaveAndClose"
                                   << "Szymański Paweł" << 9;
}

void TestVehicleWindows::ownerStoredOnlyBySave()
{
    QFETCH(QString, lookupButton);
    QFETCH(QString, dialogEnd);
    QFETCH(QString, ownerShown);
    QFETCH(int, ownerStored);
    TPojazdy *w = showRegister();
    QVERIFY(w->dataset()->locate("P_ID", 5));
    int lookupOpenedOn = 0;
    onNextModal([&](QWidget *d) {
        onNextModal([&](QWidget *lookup) {
            Dataset &customers = *lookup->findChild<RegisterView *>()->dataset();
            lookupOpenedOn = customers.value("K_ID").toInt();
            QVERIFY(customers.locate("K_ID", 9));
            click(lookup, lookupButton);
        });
        click(d, "btnKlienci");
        QCOMPARE(d->findChild<QLineEdit *>("edtKlient")->text(), ownerShown);
        if (dialogEnd.isEmpty())
            d->close();
        else
            click(d, dialogEnd);
    });
    w->action("actPojazdPopraw")->trigger();
    // The lookup opens on the vehicle's current owner, customer 5.
    QCOMPARE(lookupOpenedOn, 5);
    QCOMPARE(ownerOf(5), ownerStored);
    // The register is back in Browse on vehicle 5, and its displayed owner matches what was
    // stored.
    QCOMPARE(w->dataset()->state(), Dataset::State::Browse);
    QCOMPARE(w->dataset()->value("P_ID").toInt(), 5);
    QCOMPARE(w->dataset()->text("clc_klient"),
             ownerStored == 5 ? "Wójcik Katarzyna" : "Szymański Paweł");
}

void TestVehicleWindows::pickVehicle_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("standing"); // where the list stood before
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("result");
    // The first row by plate is KR 7G215, vehicle 14.
    QTest::newRow("no key") << 0 << 10 << "btnSelectAndClose" << 14 << true;
    QTest::newRow("listed key") << 7 << 10 << "btnSelectAndClose" << 7 << true;
    QTest::newRow("missing key") << 999 << 10 << "btnSelectAndClose" << 10 << true;
    QTest::newRow("cancelled") << 7 << 10 << "btnCancelAndClose" << 7 << false;
}

void TestVehicleWindows::pickVehicle()
{
    QFETCH(int, key);
    QFETCH(int, standing);
    QFETCH(QString, button);
    QFETCH(int, shown);
    QFETCH(bool, result);
    TdmfKontrahenci dmf(m_f.db->db(), m_f.config());
    dmf.qryPojazdy()->open();
    QVERIFY(dmf.qryPojazdy()->locate("P_ID", standing));
    int shownKey = 0;
    onNextModal([&](QWidget *lookup) {
        QCOMPARE(lookup->windowTitle(), "Pojazdy");
        shownKey = dmf.qryPojazdy()->value("P_ID").toInt();
        click(lookup, button);
    });
    // The result's key, plate and owner key are compared with the module's vehicle query, which
    // stays on the chosen row.
    const std::optional<PickedVehicle> picked = PickVehicle(nullptr, &dmf, key);
    QCOMPARE(picked.has_value(), result);
    QCOMPARE(shownKey, shown);
    if (picked) {
        QCOMPARE(picked->key, shown);
        QCOMPARE(picked->plateNumber, dmf.qryPojazdy()->text("P_NR_REJ"));
        QCOMPARE(picked->ownerKey, dmf.qryPojazdy()->value("P_K_ID").toInt());
    }
    // The caller reads the vehicle and its owner's discount from the module.
    QCOMPARE(dmf.qryKontrahPojazdow()->value("K_ID"), dmf.qryPojazdy()->value("P_K_ID"));
}

void TestVehicleWindows::serviceHistory()
{
    // Vehicle 1 gets a second, later order: the history opens oldest first.
    m_f.db->exec("INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_term_realiz, "
                 "zw_f_zakonczone, zw_f_czeka_na_cze, zw_f_gwarancyjne, zw_f_jazda_pr, "
                 "zw_f_faktura, zw_f_przeglad, zw_f_niezgl, zw_p_id, "
                 "zw_f_zaplacono) VALUES (50, 'ZW/2027/1', DATE '2027-03-01', "
                 "DATE '2027-03-02', 1, 0, 0, 0, 0, '0', 0, 1, 1)");
    // One service line for the new order; the last history row checked below is this line, with
    // code US-A and no mechanic shown.
    m_f.db->exec("INSERT INTO zw_pozycje VALUES (500, 1, 50, 1, 24, 'US-A', 'Usługa', 1, 'szt.', "
                 "10, 23, 10, NULL, 10, 1)");
    TPojazdy *w = showRegister();
    QVERIFY(w->dataset()->locate("P_ID", 1));
    onNextModal([&](QWidget *d) {
        auto *window = qobject_cast<TViewCarInfo *>(d);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), "Przegląd informacji o pojeździe");
        QCOMPARE(window->findChild<QLineEdit *>("edtNrRejestracyjny")->text(), "WPI 4K721");
        QCOMPARE(window->findChild<QLineEdit *>("edtKlient")->text(), "Nowak Anna");
        auto *truck = window->findChild<QCheckBox *>("chkCiezarowy");
        QVERIFY(!truck->isChecked());
        QVERIFY(window->vehicleBinder()->isReadOnly(truck));
        QVERIFY(window->findChild<QSplitter *>());

        RegisterView *history = window->historyView();
        Dataset &rows = *history->dataset();
        QCOMPARE(history->grid()->objectName(), "grdCzynObs");
        QCOMPARE(history->action("actSearch")->shortcut(), QKeySequence("Ctrl+F"));
        QCOMPARE(history->searchData().columnCaption, "Data realizacji");
        QCOMPARE(rows.sortField(), "ZW_TERM_REALIZ");
        QCOMPARE(rows.rowCount(), 3); // two services of ZW/2025/7, none of its three parts
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(rows.text("ZW_NR"), "ZW/2025/7");
        QCOMPARE(rows.text("clc_mechanik"), "Grabowski A.");
        // Refresh keeps the same three rows; moving to the last row reaches the inserted order's
        // line.
        history->action("DataSetRefresh1")->trigger();
        QCOMPARE(rows.rowCount(), 3);
        QVERIFY(rows.last());
        QCOMPARE(rows.text("ZWP_A_KOD"), "US-A");
        QCOMPARE(rows.text("clc_mechanik"), "");

        // "Drukuj" shows the printed history of this vehicle in the preview.
        QString preview;
        // The print preview is the next modal, and only its title is recorded.
        onNextModal([&](QWidget *d) { preview = d->windowTitle(); });
        click(window, "btnPrint");
        QVERIFY2(preview.endsWith("Informacje o pojeździe WPI 4K721"), qPrintable(preview));
        QVERIFY(m_f.messages->shown().isEmpty());
        click(window, "btnCancelAndClose");
    });
    w->action("actViewCar")->trigger();
    // The history stays with the register's module.
    QVERIFY(w->dmfKontrahenci()->qryCzynObs()->isOpen());
    // The print query is closed again once the window is gone, unlike the history query.
    QVERIFY(!w->dmfKontrahenci()->qryPrtPojazd()->isOpen());
}

QTEST_MAIN(TestVehicleWindows)
#include "tst_vehiclewindows.moc"
