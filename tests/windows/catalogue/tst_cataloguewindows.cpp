/*
 * Checks the material and service registers TMatCze and TCO, the lookups TMatCzeLW and TCoLW, the
 * entry dialogs and the main menu. Everything runs against the fixture's database with a garo.ini
 * whose defaults section sets the VAT rate and unit of new entries. Registers are built from the
 * database and Config; lookups and entry dialogs take a TdmfAsortyment, and the materials ones
 * also a TdmfKontrahenci, both of which must outlive them. Modal windows are driven by onNextModal
 * hooks set before the action that opens them. A_F_USLUGA 0 marks materials and parts, 1 marks
 * services.
 */
#include "app/mainwindow.h"
#include "data/errors.h"
#include "modules/customers/dmfkontrahenci.h"
#include "windows/catalogue/asortdialogs.h"
#include "windows/catalogue/cataloguewindows.h"
#include "windowtest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

using namespace garo;
using test::onNextModal;

class TestCatalogueWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void oneModuleServesBothLookups();
    void newEntryThroughDialog_data();
    void newEntryThroughDialog();
    void badDefaultsOpenNoDialog_data();
    void badDefaultsOpenNoDialog();
    void customerPick_data();
    void customerPick();
    void mainMenuOpensRegisters_data();
    void mainMenuOpensRegisters();

private:
    // garo.ini with the workshop's own record and the given defaults of new entries.
    void writeIni(const QByteArray &defaults) const
    {
        // Every ini written starts with test::kUserRecordIni, so tests differ only in the defaults
        // section.
        m_f.writeIni(test::kUserRecordIni + "[defaults]\n" + defaults);
    }
    Config config() const { return m_f.config(); }
    std::unique_ptr<RegisterView> makeRegister(bool materials) const;

    test::WindowFixture m_f;
};

void TestCatalogueWindows::init()
{
    m_f.start();
    // Defaults of id 1 for VAT and unit, which the new entry dialog shows as 23% and szt.
    writeIni("stawka_vat=1\njednostka_miary=1\n");
}

void TestCatalogueWindows::cleanup()
{
    m_f.stop();
}

std::unique_ptr<RegisterView> TestCatalogueWindows::makeRegister(bool materials) const
{
    // true gives TMatCze, false TCO.
    if (materials)
        return std::make_unique<TMatCze>(m_f.db->db(), config());
    return std::make_unique<TCO>(m_f.db->db(), config());
}

void TestCatalogueWindows::layout_data()
{
    QTest::addColumn<test::WindowLayout>("layout");
    const QStringList materialColumns
        = {"Kod",      "Nazwa",     "Cena",   "Jedn. miary", "St. VAT",
           "Dostawca", "Producent", "EAN 13", "Nr sys."};
    const QStringList serviceColumns
        = {"Kod", "Nazwa", "Cena", "Jedn. miary", "St. VAT", "Nr sys."};
    const QStringList navigation = {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-"};
    const QStringList materialMenu
        = navigation + QStringList {"&Szukaj", "-",        "&Dodaj",   "&Popraw",
                                    "&Usuń",   "!&Zapisz", "!&Anuluj", "&Odśwież"};
    const QStringList materialToolbar
        = navigation + QStringList {"&Dodaj", "&Popraw", "&Usuń", "&Odśwież", "-", "&Szukaj"};

    // The data tag equals the class name, and layout uses it to decide what to build.
    QTest::newRow("TMatCze") << test::WindowLayout {
        .caption = "Materiały i części",
        .menuTitle = "M&ateriały i części",
        .menu = materialMenu,
        .toolbar = materialToolbar,
        .columns = materialColumns,
    };
    // The caption is compared exactly as written, trailing space included.
    QTest::newRow("TMatCzeLW") << test::WindowLayout {
        .caption = "Materiały i części ",
        .menuTitle = "M&ateriały i części",
        .menu = materialMenu,
        .toolbar = materialToolbar,
        .columns = materialColumns,
    };
    QTest::newRow("TCO") << test::WindowLayout {
        .caption = "Czynności obsługowe",
        .menuTitle = "&Czynności obsługowe",
        .menu = navigation
            + QStringList {"Szukaj", "-", "Dod&aj", "&Popraw", "&Usuń", "!&Zapisz", "!&Anuluj",
                           "Odś&wież"},
        .toolbar
        = navigation + QStringList {"Dod&aj", "&Popraw", "&Usuń", "Odś&wież", "-", "Szukaj"},
        .columns = serviceColumns,
    };
    // The services lookup has its own menu, without a search entry, but shares the materials
    // toolbar.
    QTest::newRow("TCoLW") << test::WindowLayout {
        .caption = "Czynności obsługowe",
        .menuTitle = "&Czynności obsługowe",
        .menu = navigation
            + QStringList {"&Dodaj", "&Popraw", "!&Usuń", "!&Zapisz", "!&Anuluj", "!&Odśwież"},
        .toolbar = materialToolbar,
        .columns = serviceColumns,
    };
}

void TestCatalogueWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    const QString window = QTest::currentDataTag();

    // Declared before widget, so both modules are destroyed after the lookup window that holds
    // their addresses.
    TdmfAsortyment dmf(m_f.db->db(), config());
    TdmfKontrahenci kontrahenci(m_f.db->db(), config());
    std::unique_ptr<QWidget> widget;
    RegisterView *view = nullptr;
    if (window == "TMatCze" || window == "TCO") {
        std::unique_ptr<RegisterView> w = makeRegister(window == "TMatCze");
        view = w.get();
        widget = std::move(w);
    } else {
        // The lookups run on a module that lists the other kind before.
        const bool materials = window == "TMatCzeLW";
        // The module first shows the other kind, so the later checks prove that the lookup
        // switched it to its own.
        dmf.showKind(materials ? AsortKind::Service : AsortKind::MaterialOrPart);
        LookupWindow *w = nullptr;
        if (materials)
            w = new TMatCzeLW(&dmf, &kontrahenci);
        else
            w = new TCoLW(&dmf);
        widget.reset(w);
        view = w->view();
        QCOMPARE(w->chooseButton()->objectName(), "btnSelectAndClose");
        QCOMPARE(w->chooseButton()->text(), "&Wybierz");
        QCOMPARE(w->cancelButton()->objectName(), "btnCancelAndClose");
        QCOMPARE(w->cancelButton()->text(), "&Anuluj");
    }
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    test::checkLayout(widget.get(), layout);

    // One kind only, sorted by code, standing on the first row.
    Dataset &q = *view->dataset();
    // 0 for the TMat windows and 1 for the services ones, as stored in A_F_USLUGA.
    const int kind = window.startsWith("TMat") ? 0 : 1;
    // The row count must equal the database count of that kind; with the loop below, no row is
    // missing and no row of the other kind is shown.
    QCOMPARE(
        q.rowCount(),
        m_f.db->scalar(QString("SELECT COUNT(*) FROM asortyment WHERE a_f_usluga = %1").arg(kind))
            .toInt());
    for (int row = 0; row < q.rowCount(); ++row)
        QCOMPARE(q.value(row, q.fieldIndex("A_F_USLUGA")).toInt(), kind);
    QCOMPARE(q.sortField(), "A_KOD");
    QCOMPARE(q.currentRow(), 0);
}

void TestCatalogueWindows::oneModuleServesBothLookups()
{
    // One module for all three lookups, so each lookup must switch it to its own kind.
    TdmfAsortyment dmf(m_f.db->db(), config());
    TdmfKontrahenci kontrahenci(m_f.db->db(), config());
    Dataset &q = *dmf.qryAsortyment();
    struct Step
    {
        bool materials;
        QString code; // chosen by the button; empty: cancelled
        bool doubleClick;
    };
    // Materials chosen by the button, a service by double click, then materials cancelled.
    const Step steps[] = {{true, "PC-G12", false}, {false, "US-OLEJ", true}, {true, {}, false}};
    for (const Step &step : steps) {
        std::unique_ptr<LookupWindow> lookup;
        if (step.materials)
            lookup = std::make_unique<TMatCzeLW>(&dmf, &kontrahenci);
        else
            lookup = std::make_unique<TCoLW>(&dmf);
        const int kind = step.materials ? 0 : 1;
        // Set before exec, because exec does not return until the dialog is closed.
        onNextModal([&](QWidget *) {
            if (step.code.isEmpty()) {
                lookup->cancelButton()->click();
            } else if (!q.locate("A_KOD", step.code)) {
                lookup->reject();
            } else if (step.doubleClick) {
                GridView *grid = lookup->view()->grid();
                const QModelIndex index = grid->model()->index(q.currentRow(), 0);
                // Scrolling first makes the cell visible, so visualRect gives a point inside the
                // viewport.
                grid->scrollTo(index);
                const QRect cell = grid->visualRect(index);
                // As a person does it: the first click selects, the second chooses.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            } else {
                lookup->chooseButton()->click();
            }
        });
        const int result = lookup->exec();
        QCOMPARE(result, step.code.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        if (!step.code.isEmpty())
            QCOMPARE(q.text("A_KOD"), step.code);
        QVERIFY(q.rowCount() > 0);
        for (int row = 0; row < q.rowCount(); ++row)
            QCOMPARE(q.value(row, q.fieldIndex("A_F_USLUGA")).toInt(), kind);
    }
}

void TestCatalogueWindows::newEntryThroughDialog_data()
{
    QTest::addColumn<bool>("materials");
    QTest::addColumn<bool>("existing"); // a row of the other kind, given to the dialog
    QTest::newRow("materials register") << true << false;
    QTest::newRow("services register") << false << false;
    QTest::newRow("materials dialog on a service") << true << true;
    QTest::newRow("services dialog on a material") << false << true;
}

void TestCatalogueWindows::newEntryThroughDialog()
{
    QFETCH(bool, materials);
    QFETCH(bool, existing);
    const int kind = materials ? 0 : 1;
    // T-0 for materials, T-1 for services.
    const QString code = "T-" + QString::number(kind);

    if (existing) {
        // A caller may hand a dialog a row of either kind: it is saved as the dialog's.
        TdmfAsortyment dmf(m_f.db->db(), config());
        TdmfKontrahenci kontrahenci(m_f.db->db(), config());
        // The module lists the other kind, so the current row is of the kind this dialog does not
        // handle.
        dmf.showKind(materials ? AsortKind::Service : AsortKind::MaterialOrPart);
        Dataset &q = *dmf.qryAsortyment();
        const int key = q.value("A_ID").toInt();
        q.edit();
        std::unique_ptr<TPozAsort> dialog;
        if (materials)
            dialog = std::make_unique<TPozAsortMiC>(&dmf, &kontrahenci);
        else
            dialog = std::make_unique<TPozAsortCO>(&dmf);
        QVERIFY(dialog->save());
        const QString flag = "SELECT a_f_usluga FROM asortyment WHERE a_id = %1";
        // Saving rewrites the kind flag to the dialog's own kind.
        QCOMPARE(m_f.db->scalar(flag.arg(key)).toInt(), kind);
        return;
    }

    std::unique_ptr<RegisterView> view = makeRegister(materials);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    Dataset &q = *view->dataset();
    const int rows = q.rowCount();

    QStringList shown; // what the new entry showed before any typing
    QString caption;
    // The defaults are read before anything is typed; then a name and code are typed, unit l is
    // picked and the dialog saves.
    onNextModal([&](QWidget *dialog) {
        QVERIFY(qobject_cast<TPozAsort *>(dialog));
        caption = dialog->windowTitle();
        auto *unit = dialog->findChild<QComboBox *>("cbxJM");
        shown << unit->currentText() << dialog->findChild<QComboBox *>("cbxStVAT")->currentText()
              << dialog->findChild<QLineEdit *>("edtCena")->text();
        // Only the materials dialog has these edits; for services findChild returns null and
        // nothing is added.
        for (const char *box : {"edtDostawca", "edtProducent", "edtEAN13"}) {
            if (auto *edit = dialog->findChild<QLineEdit *>(box))
                shown << edit->text();
        }
        QTest::keyClicks(dialog->findChild<QLineEdit *>("edtNazwa"), "Nowa pozycja");
        QTest::keyClicks(dialog->findChild<QLineEdit *>("edtKod"), code);
        const int litre = unit->findText("l");
        unit->setCurrentIndex(litre);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted by hand for the dialog to take the unit.
        emit unit->activated(litre);
        dialog->findChild<QPushButton *>("btnSaveAndClose")->click();
    });
    view->action("actDodaj")->trigger();

    QCOMPARE(caption, materials ? "Materiał lub część" : "Czynność obsługowa");
    // The defaults of id 1 appear as szt. and 23%, and the price shows four decimals with a comma.
    QStringList expected = {"szt.", "23%", "0,0000"};
    if (materials)
        expected << ""
                 << ""
                 << "";
    QCOMPARE(shown, expected);
    // The list has the new entry, stands on it and shows its joined names.
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.rowCount(), rows + 1);
    QCOMPARE(q.text("A_KOD"), code);
    QCOMPARE(q.text("JM_SKROT"), "l");
    QCOMPARE(q.text("SVAT_KOD"), "23%");
    const QString flag = "SELECT a_f_usluga FROM asortyment WHERE a_kod = '%1'";
    QCOMPARE(m_f.db->scalar(flag.arg(code)).toInt(), kind);
}

void TestCatalogueWindows::badDefaultsOpenNoDialog_data()
{
    QTest::addColumn<bool>("materials");
    QTest::newRow("materials") << true;
    QTest::newRow("services") << false;
}

void TestCatalogueWindows::badDefaultsOpenNoDialog()
{
    QFETCH(bool, materials);
    std::unique_ptr<RegisterView> view = makeRegister(materials);
    Dataset &q = *view->dataset();
    const int rows = q.rowCount();
    // Written after the register is built, as the defaults are read only when an entry is added;
    // szt. cannot be read as an integer id.
    writeIni("stawka_vat=1\njednostka_miary=szt.\n");
    QPointer<QWidget> opened;
    // A QPointer to the hook's timer lets the test end the hook itself when no dialog appears.
    QPointer<QTimer> watch = onNextModal([&](QWidget *w) { opened = w; });
    // The conversion error reaches the general error box; the window goes on.
    view->action("actDodaj")->trigger();
    QCOMPARE(m_f.messages->texts(), QStringList {"'szt.' nie jest poprawną liczbą całkowitą"});
    QCOMPARE(m_f.messages->shown()[0].caption, kAppTitle);
    m_f.messages->clear();
    // One turn of the event loop, then deleting the watch keeps this hook from taking the dialog
    // of the next try.
    QTest::qWait(0);
    delete watch;
    QVERIFY(!opened);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.rowCount(), rows);

    // The next try reads the file again.
    writeIni("stawka_vat=2\njednostka_miary=2\n");
    // The row being added carries unit 2 from the rewritten file, showing that each add reads the
    // defaults anew.
    int unit = 0;
    onNextModal([&](QWidget *dialog) {
        QVERIFY(qobject_cast<TPozAsort *>(dialog));
        unit = view->dataset()->value("A_JM_ID").toInt();
    });
    view->action("actDodaj")->trigger();
    QCOMPARE(unit, 2);
    // The hook saves nothing, so the row count is unchanged.
    QCOMPARE(q.rowCount(), rows);
}

void TestCatalogueWindows::customerPick_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("current"); // what entry 1 has
    QTest::addColumn<int>("pick"); // 0: the lookup is cancelled
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("shown"); // the box after the pick

    QTest::newRow("supplier chosen, saved") << "btnListaDostawcow"
                                            << "edtDostawca"
                                            << "A_K_DOSTAWCA_ID" << 15 << 16 << true << "Lubrex";
    // Supplier 16 reaches the box and the field, but the dialog is cancelled, so the database
    // keeps 15.
    QTest::newRow("supplier chosen, dialog cancelled")
        << "btnListaDostawcow"
        << "edtDostawca"
        << "A_K_DOSTAWCA_ID" << 15 << 16 << false << "Lubrex";
    // pick 0 cancels the lookup, so box and field keep supplier 15.
    QTest::newRow("supplier lookup cancelled")
        << "btnListaDostawcow"
        << "edtDostawca"
        << "A_K_DOSTAWCA_ID" << 15 << 0 << true << "AutoPart";
    QTest::newRow("producer chosen, saved") << "btnListaProducentow"
                                            << "edtProducent"
                                            << "A_K_PRODUCENT_ID" << 17 << 20 << true << "Osram";
}

void TestCatalogueWindows::customerPick()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, field);
    QFETCH(int, current);
    QFETCH(int, pick);
    QFETCH(bool, save);
    QFETCH(QString, shown);

    TMatCze view(m_f.db->db(), config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Dataset &q = *view.dataset();
    // Every row edits entry 1, whose supplier is 15 and producer 17.
    QVERIFY(q.locate("A_ID", 1));

    int openedOn = 0;
    QString boxText;
    QVariant fieldValue;
    onNextModal([&](QWidget *dialog) {
        QVERIFY(qobject_cast<TPozAsortMiC *>(dialog));
        // A nested hook, set inside the dialog's hook, for the customer lookup that the button
        // click below opens.
        onNextModal([&](QWidget *window) {
            auto *lookup = qobject_cast<LookupWindow *>(window);
            QVERIFY(lookup);
            Dataset &customers = *lookup->view()->dataset();
            // The lookup opens standing on the customer the entry already has.
            openedOn = customers.value("K_ID").toInt();
            // A pick of 0, or one that cannot be located, cancels the lookup.
            if (pick && customers.locate("K_ID", pick))
                lookup->chooseButton()->click();
            else
                lookup->cancelButton()->click();
        });
        dialog->findChild<QToolButton *>(button)->click();
        // Read after the pick and before the dialog closes.
        boxText = dialog->findChild<QLineEdit *>(box)->text();
        fieldValue = q.value(field);
        dialog->findChild<QPushButton *>(save ? "btnSaveAndClose" : "btnCancelAndClose")->click();
    });
    view.action("actPopraw")->trigger();

    QCOMPARE(openedOn, current);
    QCOMPARE(boxText, shown);
    QCOMPARE(fieldValue.toInt(), pick ? pick : current);
    // Only a saved dialog with a real pick changes the stored id; otherwise the original id stays.
    const int stored = save && pick ? pick : current;
    QCOMPARE(m_f.db->scalar("SELECT " + field + " FROM asortyment WHERE a_id = 1").toInt(), stored);
    // The list stays on the entry and shows the stored customer's name.
    QCOMPARE(q.value("A_ID").toInt(), 1);
    // Supplier and producer names come from separate joined columns.
    const QString nameField = field == "A_K_DOSTAWCA_ID" ? "K_NAZWA_DOST" : "K_NAZWA_PROD";
    QCOMPARE(q.text(nameField),
             m_f.db->scalar(QString("SELECT k_nazwa FROM kontrahenci WHERE k_id = %1").arg(stored))
                 .toString());
}

void TestCatalogueWindows::mainMenuOpensRegisters_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("className");
    QTest::newRow("materials") << "actMaterialyICzesci"
                               << "Materiały i części"
                               << "garo::TMatCze";
    QTest::newRow("services") << "actCzynnosciObslugowe"
                              << "Czynności obsługowe"
                              << "garo::TCO";
}

void TestCatalogueWindows::mainMenuOpensRegisters()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, className);
    TMain main(config(), m_f.db->db());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The action must already be enabled in a freshly shown main window.
    QVERIFY(main.action(action)->isEnabled());
    main.action(action)->trigger();
    // The opened register becomes the current MDI sub-window, shown maximized.
    QMdiSubWindow *sub = main.mdiArea()->currentSubWindow();
    QVERIFY(sub);
    QCOMPARE(sub->windowTitle(), caption);
    QVERIFY(sub->isMaximized());
    // className includes the namespace, hence garo:: in the data.
    QCOMPARE(sub->widget()->metaObject()->className(), className);
}

QTEST_MAIN(TestCatalogueWindows)
#include "tst_cataloguewindows.moc"
