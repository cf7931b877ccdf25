#include "loopbacklistener.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace garo::test {

LoopbackListener::LoopbackListener(Mode mode)
    : m_mode(mode)
{
    start();
    // Waits for run() to release the semaphore, so port() already holds the listening port when
    // the constructor returns.
    m_listening.acquire();
}

LoopbackListener::~LoopbackListener()
{
    quit();
    wait();
}

int LoopbackListener::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

QByteArray LoopbackListener::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void LoopbackListener::run()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    m_port = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            {
                QMutexLocker lock(&m_mutex);
                ++m_connections;
            }
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray data = socket->readAll();
                {
                    QMutexLocker lock(&m_mutex);
                    m_received += data;
                }
                if (m_mode == Mode::CloseOnData)
                    socket->abort();
            });
        }
    });
    m_listening.release();
    // exec() keeps the server and its sockets serviced until the destructor's quit() ends the
    // loop.
    exec();
}

} // namespace garo::test
