#include "app/mainwindow.h"
#include "help/helpwindow.h"
#include "help/usermanual.h"
#include "windowtest.h"

#include <QHelpContentItem>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabWidget>

using namespace garo;

// The manual as built beside the program: whole (every page in the contents, every link and
// picture there), and opened from the menu and by F1 on the page of the window in use.
class TestManual : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyPageInContentsEveryLinkAndPictureThere();
    void everyWindowPictureTaken();
    void opensOnContents();
    void searchFindsPages();
    void f1OpensPageOfActiveWindow_data();
    void f1OpensPageOfActiveWindow();
    void f1InModalDialog();
    void everyRegisterHasPage();

private:
    THelp *openManual();
    QString page() const;

    test::WindowFixture m_f;
    TMain *m_main = nullptr;
};

static QString builtManual()
{
    return qEnvironmentVariable("GARO_BIN_DIR") + "/garo.qch";
}

void TestManual::init()
{
    QVERIFY2(QFile::exists(builtManual()), qPrintable(builtManual() + " was not built"));
    m_f.start();
    QVERIFY(QFile::copy(builtManual(), m_f.db->folder() + "/garo.qch"));
    m_main = m_f.show(new TMain(m_f.config(), m_f.db->db()));
}

void TestManual::cleanup()
{
    m_f.stop();
}

THelp *TestManual::openManual()
{
    m_main->action("actUserManual")->trigger();
    return m_main->userManual()->window();
}

// The page the help window shows, with its anchor: "kontrahenci.html#kontrahent".
QString TestManual::page() const
{
    THelp *help = m_main->userManual()->window();
    if (!help)
        return {};
    const QUrl url = help->currentPage();
    return url.fileName() + (url.hasFragment() ? "#" + url.fragment() : QString());
}

static void collectContents(QHelpContentItem *item, QSet<QString> &pages)
{
    pages << item->url().adjusted(QUrl::RemoveFragment).toString();
    for (int i = 0; i < item->childCount(); ++i)
        collectContents(item->child(i), pages);
}

void TestManual::everyPageInContentsEveryLinkAndPictureThere()
{
    THelp *help = openManual();
    QVERIFY(help);
    QHelpEngine *engine = help->engine();
    QHelpContentModel *model = engine->contentModel();
    QTRY_VERIFY(!model->isCreatingContents() && model->rowCount() > 0);
    QSet<QString> contents;
    for (int i = 0; i < model->rowCount(); ++i)
        collectContents(model->contentItemAt(model->index(i, 0)), contents);

    const QString ns = QHelpEngineCore::namespaceName(builtManual());
    const QList<QUrl> pages = engine->files(ns, QString(), "html");
    QVERIFY(pages.size() >= 15);
    static const QRegularExpression reference(R"re((?:href|src)="([^"]+)")re");
    for (const QUrl &page : pages) {
        QVERIFY2(contents.contains(page.toString()),
                 qPrintable(page.fileName() + " not in the contents"));
        const QString html = QString::fromUtf8(engine->fileData(page));
        QVERIFY2(html.contains("<title>"), qPrintable(page.fileName()));
        for (const QRegularExpressionMatch &m : reference.globalMatch(html)) {
            const QUrl target = page.resolved(QUrl(m.captured(1)));
            const QString where = page.fileName() + " → " + m.captured(1);
            QVERIFY2(target.scheme() == "qthelp", qPrintable(where + ": leads out of the manual"));
            const QByteArray data = engine->fileData(target.adjusted(QUrl::RemoveFragment));
            QVERIFY2(!data.isEmpty(), qPrintable(where + ": missing"));
            if (target.hasFragment()) {
                QVERIFY2(QString::fromUtf8(data).contains("id=\"" + target.fragment() + "\""),
                         qPrintable(where + ": no such place on the page"));
            }
            if (target.fileName().endsWith(".png"))
                QVERIFY2(!QImage::fromData(data).isNull(), qPrintable(where + ": not a picture"));
        }
    }
}

void TestManual::everyWindowPictureTaken()
{
    // The screenshot program lists the windows it could not open; their pictures are only
    // stand-ins saying so. That is right only for a register whose menu item still waits for
    // its window.
    QFile missing(qEnvironmentVariable("GARO_BIN_DIR") + "/../doc/manual/images/missing.txt");
    if (!missing.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList waiting;
    for (const QString &line :
         QString::fromUtf8(missing.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList shot = line.split('\t');
        QCOMPARE(shot.size(), 4);
        QAction *open = shot[1].isEmpty() ? nullptr : m_main->action(shot[1]);
        QVERIFY2(open && !open->isEnabled(),
                 qPrintable(shot[0] + ": the window \"" + shot[3] + "\" was not pictured"));
        waiting << shot[0];
    }
    qWarning("pictures waiting for their windows: %s", qPrintable(waiting.join(", ")));
}

void TestManual::opensOnContents()
{
    THelp *help = openManual();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), "Podręcznik użytkownika");
    QCOMPARE(page(), "index.html");
    QVERIFY(help->browser()->toPlainText().contains("Podręcznik użytkownika programu garo"));
    QCOMPARE(help->tabs()->currentIndex(), 0);
    // The page shown is the first of the contents, and is marked there.
    QHelpContentModel *model = help->engine()->contentModel();
    QTRY_VERIFY(!model->isCreatingContents() && model->rowCount() > 0);
    QCOMPARE(model->contentItemAt(model->index(0, 0))->url(), help->currentPage());
    QTRY_COMPARE(help->engine()->contentWidget()->currentIndex(), model->index(0, 0));
    // Chosen again, the same window comes back on the contents.
    help->showTopic("TKontrahenci");
    QCOMPARE(openManual(), help);
    QCOMPARE(page(), "index.html");
}

void TestManual::searchFindsPages()
{
    THelp *help = openManual();
    QHelpSearchEngine *search = help->engine()->searchEngine();
    // The index is made in the background, and made again when the engine's set-up ends: a
    // search may run on an index still being written, and is tried again then.
    const auto found = [search] {
        QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
        search->search("gbak");
        QStringList pages;
        if (!done.wait(5000))
            return pages;
        for (const QHelpSearchResult &r : search->searchResults(0, search->searchResultCount()))
            pages << r.url().fileName();
        return pages;
    };
    QStringList pages;
    QTRY_VERIFY_WITH_TIMEOUT((pages = found()).contains("kopie.html"), 60000);
    // Only pages that hold the word.
    QVERIFY2(!pages.contains("kontrahenci.html"), qPrintable(pages.join(", ")));
    // A result opens its page.
    help->showPage(search->searchResults(0, 1).first().url());
    QVERIFY(pages.contains(page()));
}

void TestManual::f1OpensPageOfActiveWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("page");
    QTest::newRow("no register") << QString() << "uruchomienie.html";
    QTest::newRow("customers") << "actKontrahenci"
                               << "kontrahenci.html";
    QTest::newRow("vehicles") << "actPojazdy"
                              << "pojazdy.html";
    QTest::newRow("VAT rates") << "actStawkiVAT"
                               << "slowniki.html#stawki";
    QTest::newRow("service points") << "actPktUs"
                                    << "slowniki.html#punkty";
    QTest::newRow("last invoice number") << "actOstNrFakt"
                                         << "numeracja.html";
}

void TestManual::f1OpensPageOfActiveWindow()
{
    QFETCH(QString, action);
    QFETCH(QString, page);
    if (!action.isEmpty())
        m_main->action(action)->trigger();
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_main;
    QTest::keyClick(target, Qt::Key_F1);
    QVERIFY(m_main->userManual()->window());
    QCOMPARE(this->page(), page);
    // F1 in the manual itself leaves it where it is.
    THelp *help = m_main->userManual()->window();
    QTest::keyClick(help->browser(), Qt::Key_F1);
    QCOMPARE(this->page(), page);
}

void TestManual::f1InModalDialog()
{
    m_main->action("actKontrahenci")->trigger();
    QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow();
    QVERIFY(sub);
    QAction *edit = nullptr;
    for (QAction *a : sub->widget()->findChildren<QAction *>())
        edit = a->text() == "&Popraw" ? a : edit;
    QVERIFY(edit);
    QString shown;
    bool usable = false;
    test::onNextModal([&](QWidget *dialog) {
        QTest::keyClick(dialog, Qt::Key_F1);
        shown = page();
        // Not blocked by the modal dialog: the manual belongs to it.
        THelp *help = m_main->userManual()->window();
        usable = help && help->isVisible() && help->parentWidget() == dialog;
    });
    edit->trigger();
    QCOMPARE(shown, "kontrahenci.html#kontrahent");
    QVERIFY(usable);
    // The dialog's manual went with the dialog; the menu opens a new one.
    QTRY_VERIFY(!m_main->userManual()->window());
    QVERIFY(openManual());
}

void TestManual::everyRegisterHasPage()
{
    THelp *help = openManual();
    QVERIFY(help);
    for (const MenuEntry &entry : mainMenuEntries()) {
        if (!entry.create)
            continue;
        m_main->action(entry.name)->trigger();
        const QStringList topics = UserManual::topicsOf(m_main);
        QVERIFY(!topics.isEmpty());
        QVERIFY2(help->hasTopic(topics.first()),
                 qPrintable(entry.name + ": no page for " + topics.first()));
        m_main->mdiArea()->closeAllSubWindows();
    }
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
