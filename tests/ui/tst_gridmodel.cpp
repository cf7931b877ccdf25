/*
 * Drives a GridModel and its GridView over a Dataset of three VAT rates through real clicks and
 * key presses. It checks display, sorting, current-row sync, posting and cell editing, plus
 * RegisterView failures. The database and its rows are made once in initTestCase. init builds a
 * fresh message recorder, dataset, model and shown view for every test, and cleanup tears them
 * down and restores the rows. The helpers column, clickTitle and openEditor read a column's texts,
 * click a header section and open a cell editor with F2.
 */
#include "data/dataset.h"
#include "data/errorrules.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "ui/gridmodel.h"
#include "ui/registerview.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace garo;

// Grids over VAT rates: codes sort differently from keys and values, so every order is visible.
class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void displayTexts();
    void titleClicksSort_data();
    void titleClicksSort();
    void markingShowsOnTitles();
    void titleClickWhileEditingDoesNothing();
    void initialSortOfRowsJustRead();
    void currentRowFollowsBothWays();
    void refusedPostKeepsTheRow();
    void escapeCancelsThePendingRow();
    void editCell_data();
    void editCell();
    void invalidNumberKeepsTheEditor();
    void untouchedEditorChangesNothing();
    void failedEditorLeavesNoHalfRow();
    void closingAListSurvivesAFailingDetail();
    void unknownActionNameRefused_data();
    void unknownActionNameRefused();

private:
    QStringList column(int column) const;
    void clickTitle(int section);
    QLineEdit *openEditor(int row, int column);

    // Created once for the whole run, so rows written by one test are seen by the next unless
    // cleanup removes them.
    std::unique_ptr<test::TestDatabase> m_db;
    // Records the boxes shown during a test; cleanup insists its texts are empty, so tests that
    // expect boxes clear it.
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<Dataset> m_rates;
    std::unique_ptr<GridModel> m_model;
    std::unique_ptr<GridView> m_view;
};

// Ids 1, 2, 3 carry codes B, C, A and values 0.22, 0.08, 0.5. Ascending by code gives ids 3, 1, 2,
// and ascending by value gives ids 2, 1, 3.
void TestGridModel::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>(false);
    m_db->exec("INSERT INTO stawki_vat VALUES (1, 'B', 0.22)");
    m_db->exec("INSERT INTO stawki_vat VALUES (2, 'C', 0.08)");
    m_db->exec("INSERT INTO stawki_vat VALUES (3, 'A', 0.5)");
}

void TestGridModel::init()
{
    m_messages = std::make_unique<ScriptedMessages>();
    // DZIEN adds the id in days to a fixed date, so the three rows fall on consecutive days across
    // a month end. ORDER BY svat_id makes the unsorted rows read B, C, A.
    m_rates
        = std::make_unique<Dataset>(m_db->db(),
                                    "SELECT svat_id, svat_kod, svat_wartosc, "
                                    "CAST('2024-02-28' AS DATE) + svat_id AS dzien FROM stawki_vat "
                                    "ORDER BY svat_id");
    // With the decimal comma seen in displayTexts, format 0.00 renders 0.5 as 0,50. The label set
    // on the next line becomes the header of the untitled first column.
    m_rates->addField("SVAT_WARTOSC").setDisplayFormat("0.00");
    m_rates->addField("SVAT_KOD").setLabel("Kod");
    // The update table and key let posts write back to stawki_vat. The post error rule turns a
    // refused post into the message checked in refusedPostKeepsTheRow.
    m_rates->setUpdateTable("stawki_vat", "SVAT_ID");
    m_rates->setPostErrorHandler(postErrorRule("Stawka VAT"));
    m_rates->open();
    m_model = std::make_unique<GridModel>(
        m_rates.get(),
        QList<GridColumn> {
            {.field = "SVAT_KOD", .titleAlignment = Qt::AlignCenter},
            {.title = "Wartość", .field = "SVAT_WARTOSC", .alignment = Qt::AlignRight},
            {.title = "Dzień", .field = "DZIEN", .readOnly = true},
            {.title = "Nr sys.",
             .field = "SVAT_ID",
             .readOnly = true,
             .background = QColor(Qt::yellow),
             .width = 77},
        });
    m_view = std::make_unique<GridView>();
    m_view->setGridModel(m_model.get());
    m_view->resize(500, 300);
    m_view->show();
    // The view must be the active window for key clicks sent to it to move rows and open editors.
    QApplication::setActiveWindow(m_view.get());
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TestGridModel::cleanup()
{
    // Tests clear the boxes they expect; any other one is a fault.
    QCOMPARE(m_messages->texts(), QStringList());
    // The view holds the model and the model holds the dataset by raw pointer, so they are
    // released in that order.
    m_view.reset();
    m_model.reset();
    m_rates.reset();
    m_messages.reset();
    // These statements undo the rows added above id 3 and the posts that change id 1's value.
    m_db->exec("DELETE FROM stawki_vat WHERE svat_id > 3");
    m_db->exec("UPDATE stawki_vat SET svat_wartosc = 0.22 WHERE svat_id = 1");
}

QStringList TestGridModel::column(int column) const
{
    QStringList out;
    for (int row = 0; row < m_model->rowCount(); ++row)
        out << m_model->index(row, column).data().toString();
    return out;
}

void TestGridModel::clickTitle(int section)
{
    QHeaderView *header = m_view->horizontalHeader();
    // sectionViewportPosition gives the section's left edge in viewport coordinates, so adding
    // half its size hits the title's middle.
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

QLineEdit *TestGridModel::openEditor(int row, int column)
{
    const QModelIndex index = m_model->index(row, column);
    // Clicking first makes the cell current, so that F2 edits that cell. The result is null when
    // no QLineEdit opened, and callers check it.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(index).center());
    QTest::keyClick(m_view.get(), Qt::Key_F2);
    return qobject_cast<QLineEdit *>(m_view->indexWidget(index));
}

void TestGridModel::displayTexts()
{
    QCOMPARE(m_model->columnCount(), 4);
    QCOMPARE(column(0), QStringList({"B", "C", "A"}));
    QCOMPARE(column(1), QStringList({"0,22", "0,08", "0,50"}));
    // Each row's day is the base date plus its id, shown in ISO form.
    QCOMPARE(column(2), QStringList({"2024-02-29", "2024-03-01", "2024-03-02"}));
    QCOMPARE(column(3), QStringList({"1", "2", "3"}));
    // A column without a title takes its field's label.
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), "Kod");
    QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), "Wartość");
    QCOMPARE(m_model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignCenter);
    QCOMPARE(m_model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight);
    QCOMPARE(m_model->index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::yellow));
    QVERIFY(!m_model->index(0, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(m_view->columnWidth(3), 77);

    // The rows follow the dataset: an assignment, an appended row, a removed one.
    m_rates->edit();
    m_rates->setValue("SVAT_WARTOSC", 0.126);
    QCOMPARE(m_model->index(0, 1).data().toString(), "0,13");
    m_rates->cancel();
    m_rates->append();
    QCOMPARE(m_model->rowCount(), 4);
    m_rates->cancel();
    QCOMPARE(m_model->rowCount(), 3);
    // Closing the dataset empties the model rather than leaving the last rows shown.
    m_rates->close();
    QCOMPARE(m_model->rowCount(), 0);
}

// Each row clicks titles in turn after the window's initial sort by the first column.
void TestGridModel::titleClicksSort_data()
{
    // Values ascending are C 0.08, B 0.22, A 0.5, so a click moving to column 1 shows codes C, B,
    // A, and a second click reverses them. A click on an unmarked column starts ascending, which
    // is why the row returning to column 0 gives A, B, C.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("marked");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("first column once: descending")
        << QList<int> {0} << 0 << QStringList {"C", "B", "A"};
    QTest::newRow("twice: ascending again")
        << QList<int> {0, 0} << 0 << QStringList {"A", "B", "C"};
    QTest::newRow("another column: ascending")
        << QList<int> {0, 1} << 1 << QStringList {"C", "B", "A"};
    QTest::newRow("another column twice") << QList<int> {1, 1} << 1 << QStringList {"A", "B", "C"};
    QTest::newRow("back to the first") << QList<int> {1, 0} << 0 << QStringList {"A", "B", "C"};
}

void TestGridModel::titleClicksSort()
{
    QFETCH(QList<int>, clicks);
    // Every row starts from the same ascending sort by code, so the click sequences are
    // comparable.
    QVERIFY(m_model->sortByColumn(0));
    QCOMPARE(column(0), QStringList({"A", "B", "C"}));
    QCOMPARE(m_model->markedColumn(), 0);
    QSignalSpy sorted(m_model.get(), &GridModel::sorted);
    for (int section : std::as_const(clicks))
        clickTitle(section);
    // Each click emits sorted once; its arguments are the column, its shown title and its field
    // name.
    QCOMPARE(sorted.size(), clicks.size());
    QTEST(m_model->markedColumn(), "marked");
    QTEST(column(0), "codes");
    const int last = clicks.last();
    QCOMPARE(sorted.last().at(0).toInt(), last);
    QCOMPARE(sorted.last().at(1).toString(), last == 0 ? "Kod" : "Wartość");
    QCOMPARE(sorted.last().at(2).toString(), last == 0 ? "SVAT_KOD" : "SVAT_WARTOSC");
}

// Every title plain on the tooltip colour, the sorted one underlined on the highlighted-text
// colour, and that is what the header really paints.
void TestGridModel::markingShowsOnTitles()
{
    // Before any sort no column is marked and titles carry no font of their own.
    QVERIFY(!m_model->headerData(0, Qt::Horizontal, Qt::FontRole).isValid());
    QCOMPARE(m_model->markedColumn(), -1);
    QVERIFY(m_model->sortByColumn(1));
    const QPalette palette = QApplication::palette();
    for (int section = 0; section < m_model->columnCount(); ++section) {
        const auto font = m_model->headerData(section, Qt::Horizontal, Qt::FontRole).value<QFont>();
        QCOMPARE(font.underline(), section == 1);
        QVERIFY(!font.bold() && !font.italic());
        const QColor colour = m_model->headerData(section, Qt::Horizontal, Qt::BackgroundRole)
                                  .value<QBrush>()
                                  .color();
        QCOMPARE(colour,
                 palette.color(section == 1 ? QPalette::HighlightedText : QPalette::ToolTipBase));
    }

    QHeaderView *header = m_view->horizontalHeader();
    const QImage image = header->grab().toImage();
    auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
            + std::abs(a.blue() - b.blue());
    };
    for (int section : {0, 1}) {
        // A spot of the section right of its short centred or left-aligned title.
        const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
        // Six pixels inside the right edge at mid height lies clear of the short title text, so
        // the pixel shows the section background.
        const QColor painted = image.pixelColor(right - 6, header->height() / 2);
        const QColor wanted
            = palette.color(section == 1 ? QPalette::HighlightedText : QPalette::ToolTipBase);
        const QColor other
            = palette.color(section == 1 ? QPalette::ToolTipBase : QPalette::HighlightedText);
        // The test decides only which of the two palette colours the pixel is nearer to, by summed
        // channel difference, rather than demanding an exact match.
        QVERIFY2(distance(painted, wanted) < distance(painted, other),
                 qPrintable(QString("section %1 painted %2").arg(section).arg(painted.name())));
    }
}

void TestGridModel::titleClickWhileEditingDoesNothing()
{
    QVERIFY(m_model->sortByColumn(0));
    // An edit in progress blocks sorting. Clicks emit nothing, both sort calls return false, and
    // the dataset keeps its sort and its Edit state.
    m_rates->edit();
    QSignalSpy sorted(m_model.get(), &GridModel::sorted);
    clickTitle(1);
    clickTitle(0);
    QCOMPARE(sorted.size(), 0);
    QCOMPARE(m_model->markedColumn(), 0);
    QCOMPARE(m_rates->sortField(), "SVAT_KOD");
    QCOMPARE(m_rates->sortOrder(), Qt::AscendingOrder);
    QVERIFY(!m_model->sortByColumn(1));
    QVERIFY(!m_model->toggleSortByColumn(1));
    QCOMPARE(m_rates->state(), Dataset::State::Edit);
}

// A window that has just read its rows sorts them as they are; a title click reads them again.
void TestGridModel::initialSortOfRowsJustRead()
{
    // Row 4 with code AA is in the table but not among the rows the dataset has already read.
    m_db->exec("INSERT INTO stawki_vat VALUES (4, 'AA', 0.05)");
    // With false, the rows already held are ordered without reading again, so AA stays absent.
    QVERIFY(m_model->sortByColumn(0, false));
    QCOMPARE(column(0), QStringList({"A", "B", "C"}));
    QCOMPARE(m_model->markedColumn(), 0);
    QCOMPARE(m_rates->sortField(), "SVAT_KOD");
    // Clicking the marked column sorts descending and reads the table again, so AA now sits
    // between B and A.
    clickTitle(0);
    QCOMPARE(column(0), QStringList({"C", "B", "AA", "A"}));
    m_db->exec("DELETE FROM stawki_vat WHERE svat_id = 4");
}

void TestGridModel::currentRowFollowsBothWays()
{
    // A fresh view starts on row 0; moving the dataset moves and selects the matching view row.
    QCOMPARE(m_view->currentIndex().row(), 0);
    m_rates->setCurrentRow(2);
    QCOMPARE(m_view->currentIndex().row(), 2);
    QVERIFY(m_view->selectionModel()->isRowSelected(2, {}));

    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      m_view->visualRect(m_model->index(1, 0)).center());
    QCOMPARE(m_rates->currentRow(), 1);
    QTest::keyClick(m_view.get(), Qt::Key_Up);
    QCOMPARE(m_rates->currentRow(), 0);

    // Leaving a row posts its pending edit, as the dataset does.
    m_rates->edit();
    m_rates->setValue("SVAT_WARTOSC", 0.23);
    // Key Down leaves row 0 with a pending value; the value is posted before row 1 becomes
    // current.
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(m_rates->currentRow(), 1);
    QCOMPARE(m_rates->state(), Dataset::State::Browse);
    QCOMPARE(m_db->scalar("SELECT svat_wartosc FROM stawki_vat WHERE svat_id = 1").toDouble(),
             0.23);

    // A sort keeps the record current, and the view on it.
    m_model->sortByColumn(0);
    QCOMPARE(m_rates->text("SVAT_KOD"), "C");
    QCOMPARE(m_view->currentIndex().row(), m_rates->currentRow());
    QCOMPARE(m_view->currentIndex().row(), 2);
}

// A row the database refuses stays current in the dataset and the view, with its values.
void TestGridModel::refusedPostKeepsTheRow()
{
    ScriptedMessages &messages = *m_messages;
    m_rates->setCurrentRow(1);
    m_rates->edit();
    m_rates->setValue("SVAT_KOD", "A"); // a code another rate has
    // The click on row 2 tries to post the duplicate code. The refusal keeps the dataset, the view
    // and the selection on row 1, still in Edit with the typed code.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      m_view->visualRect(m_model->index(2, 0)).center());
    QCOMPARE(messages.texts(),
             QStringList {"Stawka VAT o takim kluczu już istnieje.\n"
                          "Inny zapis ma już taką samą wartość w polu „Kod”: A."});
    QCOMPARE(m_rates->currentRow(), 1);
    QCOMPARE(m_view->currentIndex().row(), 1);
    QVERIFY(m_view->selectionModel()->isRowSelected(1, {}));
    QCOMPARE(m_rates->state(), Dataset::State::Edit);
    QCOMPARE(m_rates->text("SVAT_KOD"), "A");

    // An error without a handler that aborts goes to the general error box.
    messages.clear();
    // The empty code is refused with an error the post error rule does not take, so the box
    // carries kAppTitle as its caption.
    m_rates->setValue("SVAT_KOD", "");
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().caption, kAppTitle);
    QCOMPARE(m_view->currentIndex().row(), 1);
    QCOMPARE(m_rates->state(), Dataset::State::Edit);
    messages.clear();
}

void TestGridModel::escapeCancelsThePendingRow()
{
    m_rates->setCurrentRow(1);
    // The appended row goes to the end, index 3. Escape cancels it and returns the view to row 1,
    // the row that was current before append.
    m_rates->append();
    QCOMPARE(m_view->currentIndex().row(), 3);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QCOMPARE(m_rates->state(), Dataset::State::Browse);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_view->currentIndex().row(), 1);
}

void TestGridModel::editCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // Either decimal separator and surrounding blanks are accepted. The display uses a comma and
    // two decimals, so 1,5 shows as 1,50.
    QTest::newRow("decimal comma") << 1 << "0,15" << QVariant(0.15) << "0,15";
    QTest::newRow("decimal dot") << 1 << "0.07" << QVariant(0.07) << "0,07";
    QTest::newRow("blanks around") << 1 << " 1,5 " << QVariant(1.5) << "1,50";
    QTest::newRow("text") << 0 << "ZW" << QVariant("ZW") << "ZW";
}

void TestGridModel::editCell()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    // setEditable opens the columns to editing, but the read-only column 3 stays closed.
    m_model->setEditable(true);
    QVERIFY(!(m_model->flags(m_model->index(0, 3)) & Qt::ItemIsEditable));
    QVERIFY(m_model->flags(m_model->index(0, 1)) & Qt::ItemIsEditable);

    // Row 1 is id 2, which is why the database check below selects svat_id = 2.
    QLineEdit *editor = openEditor(1, column);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits Enter after the editor saw it
    QVERIFY(!m_view->indexWidget(m_model->index(1, column)));
    // Committing the editor only puts the dataset in Edit; nothing is written until Down leaves
    // the row.
    QCOMPARE(m_rates->state(), Dataset::State::Edit);
    QTEST(m_rates->value(m_model->column(column).field), "stored");
    QTEST(m_model->index(1, column).data().toString(), "shown");

    // Another row posts it.
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(m_rates->state(), Dataset::State::Browse);
    QTEST(m_db->scalar(QString("SELECT %1 FROM stawki_vat WHERE svat_id = 2")
                           .arg(m_model->column(column).field)),
          "stored");
}

void TestGridModel::invalidNumberKeepsTheEditor()
{
    ScriptedMessages &messages = *m_messages;
    m_model->setEditable(true);
    const QModelIndex cell = m_model->index(0, 1);
    QLineEdit *editor = openEditor(0, 1);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "abc");

    // Enter, Tab, a move by key or by a click: each is refused once, with the editor left open.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      m_view->visualRect(m_model->index(2, 0)).center());
    QCoreApplication::processEvents();
    // Four attempts give four identical messages, so each refusal is reported once. The editor,
    // current cell and stored 0.22 stay as they were.
    QCOMPARE(messages.texts(), QStringList(4, "'abc' nie jest poprawną liczbą."));
    QCOMPARE(messages.shown().first().caption, "Błąd");
    QCOMPARE(m_view->indexWidget(cell), editor);
    QCOMPARE(editor->text(), "abc");
    QCOMPARE(m_rates->currentRow(), 0);
    QCOMPARE(m_view->currentIndex(), cell);
    QCOMPARE(m_rates->value("SVAT_WARTOSC").toDouble(), 0.22);

    // Corrected, it goes through.
    editor->setText("0,3");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(m_rates->value("SVAT_WARTOSC").toDouble(), 0.3);

    // setData refuses the same way.
    messages.clear();
    // setData rejects the bad text with the same message and returns false, leaving the earlier
    // 0.3.
    QVERIFY(!m_model->setData(cell, "1,2,3"));
    QCOMPARE(messages.texts(), QStringList {"'1,2,3' nie jest poprawną liczbą."});
    QCOMPARE(m_rates->value("SVAT_WARTOSC").toDouble(), 0.3);
    messages.clear();
}

void TestGridModel::untouchedEditorChangesNothing()
{
    // The editor opens on the rounded display text; leaving it untouched must not store that.
    m_db->exec("UPDATE stawki_vat SET svat_wartosc = 0.085 WHERE svat_id = 1");
    m_rates->refresh();
    m_model->setEditable(true);
    QLineEdit *editor = openEditor(0, 1);
    QVERIFY(editor);
    QCOMPARE(editor->text(), "0,09");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!m_view->indexWidget(m_model->index(0, 1)));
    QCOMPARE(m_rates->state(), Dataset::State::Browse);
    QCOMPARE(m_rates->value("SVAT_WARTOSC").toDouble(), 0.085);
}

void TestGridModel::failedEditorLeavesNoHalfRow()
{
    // The list's edit dialog cannot be made: neither the new row nor the edit may stay behind.
    RegisterDecl decl;
    decl.columns = {{.field = "SVAT_KOD"}};
    decl.editor = [](RegisterView &) {
        throw Error("Brak okna.");
    };
    RegisterView view(decl, m_rates.get());
    // Keeping m_rates open when this view is destroyed leaves it for the checks and for cleanup.
    view.setClosesDataset(false);
    m_rates->setCurrentRow(1);
    // The appended row must be cancelled even though the exception passes out, leaving three rows
    // with row 1 current.
    QVERIFY_THROWS_EXCEPTION(Error, view.add());
    QCOMPARE(m_rates->state(), Dataset::State::Browse);
    QCOMPARE(m_rates->rowCount(), 3);
    QCOMPARE(m_rates->currentRow(), 1);
    QVERIFY_THROWS_EXCEPTION(Error, view.edit());
    QCOMPARE(m_rates->state(), Dataset::State::Browse);
}

void TestGridModel::closingAListSurvivesAFailingDetail()
{
    // A detail row that cannot be saved when its master's window closes is reported, not fatal.
    Dataset detail(m_db->db(), "SELECT * FROM stawki_vat");
    detail.setUpdateTable("stawki_vat", "SVAT_ID");
    detail.open();
    // The detail follows m_rates by SVAT_ID. It is left in Edit with an empty code, which cannot
    // be saved.
    detail.setMaster(m_rates.get(), "SVAT_ID", "SVAT_ID");
    detail.edit();
    detail.clearValue("SVAT_KOD");
    RegisterDecl decl;
    decl.columns = {{.field = "SVAT_KOD"}};
    // Destroying the view closes m_rates, which tries to save the detail. The failure becomes one
    // box captioned kAppTitle instead of an exception.
    auto view = std::make_unique<RegisterView>(decl, m_rates.get());
    view.reset();
    QCOMPARE(m_rates->state(), Dataset::State::Inactive);
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown()[0].caption, kAppTitle);
    m_messages->clear();
}

void TestGridModel::unknownActionNameRefused_data()
{
    QTest::addColumn<QStringList>("toolbar");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QStringList>("menuDisabled");
    // Each row lists, in the toolbar, the menu or the menu's disabled list, a name that the single
    // declared action does not carry, beside names that are accepted.
    QTest::newRow("toolbar") << QStringList {"DataSetFirst1", "-", "actDodaj"} << QStringList()
                             << QStringList();
    QTest::newRow("menu") << QStringList {"DataSetFirst1"} << QStringList {"-", "actSzukaj"}
                          << QStringList();
    QTest::newRow("shown disabled in the menu")
        << QStringList() << QStringList {"DataSetFirst1", "DataSetInsert1"}
        << QStringList {"DataSetInsert1"};
}

void TestGridModel::unknownActionNameRefused()
{
    QFETCH(QStringList, toolbar);
    QFETCH(QStringList, menu);
    QFETCH(QStringList, menuDisabled);
    const RegisterDecl decl {
        .objectName = "Stawki",
        .columns = {{.field = "SVAT_KOD"}},
        .actions = {{.kind = ActionKind::First}},
        .toolbar = toolbar,
        .menu = menu,
        .menuDisabled = menuDisabled,
    };
    // A name that no action has is a mistake in the declaration, found when the window is made.
    try {
        RegisterView view(decl, m_rates.get());
        QFAIL("the window was made");
    } catch (const Error &e) {
        QVERIFY2(e.text().startsWith("Okno Stawki nie ma akcji "), qPrintable(e.text()));
    }
    // The refused declaration leaves the dataset open and in Browse.
    QCOMPARE(m_rates->state(), Dataset::State::Browse);
}

QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
