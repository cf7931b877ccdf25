#pragma once

#include "data/messages.h"

#include <QList>
#include <QStringList>

namespace garo {

// The message boxes of a test: answers questions from a queue (Yes when the queue is empty,
// unless told otherwise) and records every box. Installed while it lives; one made inside the
// life of another stands in for it until it goes.
class ScriptedMessages : public Messages
{
public:
    struct Shown
    {
        Icon icon;
        QString caption;
        QString text;
    };

    ScriptedMessages()
        : m_replaced(install(this))
    {
    }
    ~ScriptedMessages() override
    {
        if (&instance() == this)
            install(m_replaced);
    }
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    void answer(bool yes) { m_answers.append(yes); }
    void setDefaultAnswer(bool yes) { m_default = yes; }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

    bool show(Icon icon, const QString &caption, const QString &text, bool question) override;

private:
    Messages *m_replaced;
    QList<bool> m_answers;
    QList<Shown> m_shown;
    bool m_default = true;
};

} // namespace garo
