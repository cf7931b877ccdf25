/*
 * Shows the program's compressed Qt Help manual in a separate window. THelp creates a QHelpEngine
 * whose collection file lives in its own QTemporaryDir, registers the .qch file, and lays out
 * contents, index and search tabs beside a HelpBrowser. Every way of picking a page ends in
 * showPage, which sets the browser's source; each source change then selects the matching contents
 * entry. HelpBrowser reads qthelp resources from the engine and sends other absolute links to the
 * desktop. The destructor's order matters: indexing is cancelled and the widgets deleted before
 * the engine, all before the folder member is destroyed.
 */
#include "helpwindow.h"

#include "data/errors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTranslator>
#include <QVBoxLayout>

namespace garo {

namespace {

// Qt's help widgets speak Polish too ("Szukaj", "Wyszukiwanie zaawansowane").
void loadHelpTranslation()
{
    // The flag is set before loading, so the translation is tried only once per process, even when
    // the load fails.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // Parented to the application so an installed translator lives as long as it does; one that
    // failed to load is deleted at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qt_help_pl"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

HelpBrowser::HelpBrowser(QHelpEngine *engine, QWidget *parent)
    : QTextBrowser(parent)
    , m_engine(engine)
{
    // With links opened internally and external opening off, every clicked link goes through
    // setSource and so through doSetSource below.
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Pages and their pictures under qthelp URLs come from the engine's file data; anything else
    // takes QTextBrowser's normal route.
    if (name.scheme() == QLatin1String("qthelp"))
        return m_engine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

void HelpBrowser::doSetSource(const QUrl &url, QTextDocument::ResourceType type)
{
    // Relative links and qthelp pages stay in the browser, and the base class resolves relative
    // ones against the current page.
    if (url.scheme() == QLatin1String("qthelp") || url.isRelative()) {
        QTextBrowser::doSetSource(url, type);
        return;
    }
    // Any other link, such as http, goes to the system's handler and leaves the shown page as it
    // was.
    QDesktopServices::openUrl(url);
}

THelp::THelp(const QString &qchPath, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    loadHelpTranslation();
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Podręcznik użytkownika"));
    setAttribute(Qt::WA_DeleteOnClose);

    // A folder that could not be created stops construction before any engine exists.
    if (!m_dir.isValid())
        throw Error(QStringLiteral("Nie można utworzyć folderu tymczasowego podręcznika."));
    m_engine = new QHelpEngine(m_dir.filePath(QStringLiteral("garo.qhc")), this);
    // The collection is this window's own: it is written (the manual registered, the search
    // index made), unlike the read-only one an engine expects by default.
    m_engine->setReadOnly(false);
    m_engine->setUsesFilterEngine(true);
    // An empty namespace means the file's namespace could not be read. The namespace is also kept
    // to build the contents URL in showContents.
    m_namespace = QHelpEngineCore::namespaceName(qchPath);
    // The || chain stops at the first failure, so registration is tried only after setupData
    // succeeds. The message includes the engine's own error text.
    if (m_namespace.isEmpty() || !m_engine->setupData()
        || !m_engine->registerDocumentation(QFileInfo(qchPath).absoluteFilePath()))
        throw Error(QStringLiteral("Nie można otworzyć pliku pomocy: %1.\n%2")
                        .arg(qchPath, m_engine->error()));

    m_browser = new HelpBrowser(m_engine, this);
    m_browser->setObjectName(QStringLiteral("page"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // addTab reparents the engine's content widget into the tabs. That is why the destructor
    // deletes m_tabs before the engine.
    QHelpContentWidget *contents = m_engine->contentWidget();
    m_tabs->addTab(contents, QStringLiteral("Spis treści"));

    auto *indexPage = new QWidget(m_tabs);
    auto *indexLayout = new QVBoxLayout(indexPage);
    auto *indexLabel = new QLabel(QStringLiteral("&Szukaj hasła:"), indexPage);
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setObjectName(QStringLiteral("indexFilter"));
    indexLabel->setBuddy(m_indexFilter);
    QHelpIndexWidget *index = m_engine->indexWidget();
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(index);
    m_tabs->addTab(indexPage, QStringLiteral("Indeks"));

    QHelpSearchEngine *search = m_engine->searchEngine();
    auto *searchPage = new QWidget(m_tabs);
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget(), 1);
    m_tabs->addTab(searchPage, QStringLiteral("Wyszukiwanie"));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    // The page side holds the manual's pictures (720 pixels wide) without scrolling sideways.
    splitter->setSizes({230, 770});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(contents, &QHelpContentWidget::linkActivated, this, &THelp::showPage);
    // The index is filtered again on each change of the text.
    connect(m_indexFilter, &QLineEdit::textChanged, index,
            [index](const QString &text) { index->filterIndices(text); });
    // Enter activates the selected keyword, which reaches the documentActivated or
    // documentsActivated handlers below.
    connect(m_indexFilter, &QLineEdit::returnPressed, index,
            &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link) { showPage(link.url); });
    // A keyword of several pages: the first of them.
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink> &links) {
                if (!links.isEmpty())
                    showPage(links.first().url);
            });
    // The query widget only signals; this runs the search with its current input.
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
            [search] { search->search(search->queryWidget()->searchInput()); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
            &THelp::showPage);
    // The contents model may be filled after the first page has been shown, so the current page is
    // selected again once it is.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this,
            [this] { selectInContents(currentPage()); });
    connect(m_browser, &QTextBrowser::sourceChanged, this, &THelp::selectInContents);
    // The full-text index of this run's manual, made in the background.
    search->reindexDocumentation();

    resize(1010, 720);
    // primaryScreen() can be null, and then the window is left where it was placed.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

THelp::~THelp()
{
    // The engine, and its indexer thread with it, must be done with the temporary folder
    // before the folder goes; its widgets go first, as they use its models.
    m_engine->searchEngine()->cancelIndexing();
    delete m_tabs;
    delete m_browser;
    delete m_engine;
}

void THelp::showContents()
{
    showPage(QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(m_namespace)));
}

bool THelp::hasTopic(const QString &id) const
{
    // Uses the same lookup as showTopic but shows nothing.
    return !m_engine->documentsForIdentifier(id).isEmpty();
}

bool THelp::showTopic(const QString &id)
{
    // The identifier is matched against the manual's keyword identifiers; when several pages carry
    // it, the first is shown.
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(id);
    if (links.isEmpty())
        return false;
    showPage(links.first().url);
    return true;
}

void THelp::showPage(const QUrl &url)
{
    m_browser->setSource(url);
}

QUrl THelp::currentPage() const
{
    return m_browser->source();
}

void THelp::selectInContents(const QUrl &url)
{
    QHelpContentWidget *contents = m_engine->contentWidget();
    QUrl page = url;
    // Contents entries point at whole pages, so ".../a.html#x" is looked up as ".../a.html". A
    // page missing from the contents leaves the selection as it was.
    page.setFragment({});
    const QModelIndex at = contents->indexOf(page);
    if (!at.isValid())
        return;
    contents->setCurrentIndex(at);
    contents->scrollTo(at);
}

} // namespace garo
