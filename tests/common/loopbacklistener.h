#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

namespace garo::test {

// A TCP port on 127.0.0.1 that records whatever a client sends it, served by a thread of its
// own (the test's thread may be blocked in the database client meanwhile). Silent: it takes
// connections and never answers, as a server that hangs. Otherwise it closes each connection
// as soon as something arrives, so a client that was not meant to come fails at once.
class LoopbackListener : public QThread
{
public:
    enum class Mode { Silent, CloseOnData };

    explicit LoopbackListener(Mode mode);
    ~LoopbackListener() override;

    quint16 port() const { return m_port; }
    int connections() const;
    QByteArray received() const;

protected:
    void run() override;

private:
    Mode m_mode;
    quint16 m_port = 0;
    QSemaphore m_listening;
    mutable QMutex m_mutex;
    int m_connections = 0;
    QByteArray m_received;
};

} // namespace garo::test
