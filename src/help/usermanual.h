#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace garo {

class THelp;

// The user manual of the program: "Podręcznik użytkownika" and the F1 key of every window.
// F1 opens the manual at the page of the window the user works in: the manual's pages carry
// the class names of the windows they describe as keyword identifiers, so a window needs
// nothing of its own for it. A window without a page of its own shows the page of the window
// that opened it, and failing that the contents.
class UserManual : public QObject
{
    Q_OBJECT
public:
    // `path` is the manual file (garo.qch beside the program); `mainWindow` owns the help
    // window unless a modal dialog is open, which must not block it.
    UserManual(QString path, QWidget *mainWindow);
    ~UserManual() override;

    // Shows the page of the first of `topics` the manual has, the contents when none; when the
    // file is missing, the error box with its full path.
    void open(const QStringList &topics = {});
    // The help window, while it is open.
    THelp *window() const;

    // The topics of F1 in `window` (an active modal dialog or the main window), most specific
    // first: the register window active in an MDI frame, then each window up the parents.
    static QStringList topicsOf(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_path;
    QWidget *m_mainWindow;
    QPointer<THelp> m_window;
};

} // namespace garo
