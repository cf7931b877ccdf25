#include "messages.h"

#include "errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace garo {

static Messages *g_installed = nullptr;

Messages &Messages::instance()
{
    static BoxMessages boxes;
    return g_installed ? *g_installed : boxes;
}

void Messages::install(Messages *messages) { g_installed = messages; }

void reportException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        messages().generalError(e.text());
    } catch (const std::exception &e) {
        messages().generalError(QString::fromUtf8(e.what()));
    } catch (...) {
        messages().generalError(QStringLiteral("Nieznany błąd"));
    }
}

bool BoxMessages::show(Icon icon, const QString &caption, const QString &text, bool question)
{
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    switch (icon) {
    case Icon::Question: boxIcon = QMessageBox::Question; break;
    case Icon::Warning: boxIcon = QMessageBox::Warning; break;
    case Icon::Error: boxIcon = QMessageBox::Critical; break;
    case Icon::Information: boxIcon = QMessageBox::Information; break;
    }
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(boxIcon, caption, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // Without a window of ours to stand on (at start, over the splash) it must stay in sight.
    if (!owner)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (question)
        box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == (question ? QMessageBox::Yes : QMessageBox::Ok);
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

bool ScriptedMessages::show(Icon icon, const QString &caption, const QString &text, bool question)
{
    m_shown.append({icon, caption, text});
    if (!question)
        return true;
    return m_answers.isEmpty() ? m_default : m_answers.takeFirst();
}

} // namespace garo
