/*
 * Records every box shown and answers a question from the queued answers first, then from the
 * default once the queue is empty.
 */
#include "scriptedmessages.h"

namespace garo {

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
