#pragma once

#include <QString>
#include <exception>

namespace garo {

// The application title: the caption of the general error box.
inline const QString kAppTitle = QStringLiteral("Program Obsługi Warsztatu Samochodowego");

// Every message box of the program goes through the installed Messages object, so tests can
// answer the questions and read what was shown without a screen.
class Messages
{
public:
    enum class Icon { Question, Warning, Error, Information };

    virtual ~Messages() = default;

    // Shows one box; for a question returns true on Yes, otherwise the result is true.
    virtual bool show(Icon icon, const QString &caption, const QString &text, bool question) = 0;

    bool ask(const QString &text) { return show(Icon::Question, "Decyzja", text, true); }
    bool askWarning(const QString &text) { return show(Icon::Warning, "Decyzja", text, true); }
    void error(const QString &text) { show(Icon::Error, QStringLiteral("Błąd"), text, false); }
    void errorWithCaption(const QString &text, const QString &caption)
    {
        show(Icon::Error, caption, text, false);
    }
    void inform(const QString &text) { show(Icon::Information, "Komunikat", text, false); }
    // The general error box: an error no handler caught, with its own text.
    void generalError(const QString &text) { show(Icon::Error, kAppTitle, text, false); }

    // The installed implementation: the program installs its message boxes at start, a test
    // its scripted stand-in. With none installed a box cannot be shown: the text goes to the
    // log and a question is answered No, so nothing is done on a guess.
    static Messages &instance();
    // Installs `messages` (not owned); nullptr removes it. Returns the one it replaces.
    static Messages *install(Messages *messages);
};

inline Messages &messages()
{
    return Messages::instance();
}

// Shows the text of the current exception (call inside a catch block) in the general error box.
void reportException(std::exception_ptr error);

// Before an action of the user: when the program's connection was found lost, an attempt to
// open it again (see reconnect() in connection.h). Whatever the outcome, the action runs: one
// that needs the database then says the connection is still lost, the others do their work.
void restoreLostConnection();

// Runs `action`, showing whatever it lets escape in the general error box: the slots of menu
// items and buttons go through here, so no error crosses Qt's own code. A connection found
// lost is opened again first (restoreLostConnection()).
template<typename Action> void guarded(Action &&action)
{
    try {
        restoreLostConnection();
        action();
    } catch (...) {
        reportException(std::current_exception());
    }
}

} // namespace garo
