/*
 * Keeps one process-wide pointer to the installed Messages, falling back to a static
 * implementation that logs when none is installed. reportException() rethrows the stored exception
 * and chooses the text shown by its type, trying the most specific type first.
 */
#include "messages.h"

#include "connection.h"

#include "errors.h"

#include <QDebug>

#include <utility>

namespace garo {

namespace {

// Nobody to show a box to: the message is logged, and a question is answered No.
class LoggedMessages : public Messages
{
public:
    bool show(Icon, const QString &caption, const QString &text, bool question) override
    {
        qWarning().noquote() << caption + QStringLiteral(": ") + text;
        // A plain message reports true, and a question is answered false (No).
        return !question;
    }
};

Messages *g_installed = nullptr;

} // namespace

Messages &Messages::instance()
{
    static LoggedMessages logged;
    return g_installed ? *g_installed : logged;
}

Messages *Messages::install(Messages *messages)
{
    return std::exchange(g_installed, messages);
}

void reportException(std::exception_ptr error)
{
    try {
        // ConnectionLost is tried before Error, so a lost connection is noted before its text is
        // shown.
        std::rethrow_exception(error);
    } catch (const ConnectionLost &e) {
        noteConnectionLost();
        messages().generalError(e.text());
    } catch (const Error &e) {
        messages().generalError(e.text());
    } catch (const std::exception &e) {
        messages().generalError(QString::fromUtf8(e.what()));
    } catch (...) {
        messages().generalError(QStringLiteral("Nieznany błąd"));
    }
}

} // namespace garo
