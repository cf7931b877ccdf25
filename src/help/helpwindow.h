#pragma once

#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

namespace garo {

// The manual's pages, read from the help engine; links to other sites open in the browser.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine *engine, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
    void doSetSource(const QUrl &url, QTextDocument::ResourceType type) override;

private:
    QHelpEngine *m_engine;
};

// "Podręcznik użytkownika": the compressed manual (garo.qch) with its contents, index and
// full-text search beside the page. The engine's collection and the search index are kept in
// a temporary folder of the window's own, since the program's folder may not be writable.
class THelp : public QWidget
{
    Q_OBJECT
public:
    // Opens the manual at `qchPath`; raises Error when it cannot be read.
    explicit THelp(const QString &qchPath, QWidget *parent = nullptr);
    ~THelp() override;

    // The first page of the contents.
    void showContents();
    // The page whose keyword has the identifier `id` (a window's class name: "TKontrahenci");
    // false, and nothing shown, when the manual has none.
    bool showTopic(const QString &id);
    bool hasTopic(const QString &id) const;
    void showPage(const QUrl &url);

    QUrl currentPage() const;
    QHelpEngine *engine() const { return m_engine; }
    QTabWidget *tabs() const { return m_tabs; }
    HelpBrowser *browser() const { return m_browser; }
    QLineEdit *indexFilter() const { return m_indexFilter; }

private:
    void selectInContents(const QUrl &url);

    QTemporaryDir m_dir;
    QHelpEngine *m_engine = nullptr;
    QTabWidget *m_tabs = nullptr;
    HelpBrowser *m_browser = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QString m_namespace;
};

} // namespace garo
