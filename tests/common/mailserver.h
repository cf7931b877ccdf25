#pragma once

#include "testdb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtDebug>

// A mail server on a loopback port for the sending tests: tests/common/smtpserver.py on
// Debian's aiosmtpd, STARTTLS required with a certificate for 127.0.0.1 signed by a CA made
// here by the openssl program, the login kUser/kPassword, and kRefused refused as a recipient.
namespace garo::test {

class MailServer
{
public:
    static inline const QString kUser = QStringLiteral("warsztat");
    static inline const QString kPassword = QStringLiteral("tajne hasło");
    static inline const QString kRefused = QStringLiteral("odmowa@example.pl");

    ~MailServer() { stop(); }

    // Makes the certificates and starts the server; false (with a warning) when it cannot.
    bool start()
    {
        const QDir dir(m_dir.path());
        if (!m_dir.isValid() || !dir.mkpath("out"))
            return false;
        QFile ext(dir.filePath("ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ext.close();
        if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                      "/CN=Test CA garo", "-keyout", dir.filePath("ca.key"), "-out", caFile()})
            || !openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                         "-keyout", dir.filePath("server.key"), "-out", dir.filePath("server.csr")})
            || !openssl({"x509", "-req", "-in", dir.filePath("server.csr"), "-CA", caFile(),
                         "-CAkey", dir.filePath("ca.key"), "-CAcreateserial", "-days", "2",
                         "-extfile", dir.filePath("ext"), "-out", dir.filePath("server.crt")}))
            return false;
        m_server.start("/usr/bin/python3",
                       {dbScriptsDir() + "/../tests/common/smtpserver.py",
                        dir.filePath("server.crt"), dir.filePath("server.key"), dir.filePath("out"),
                        kUser, kPassword, kRefused});
        if (!m_server.waitForStarted(10000))
            return false;
        QByteArray line;
        const QDeadlineTimer deadline(20000);
        while (!line.contains('\n') && !deadline.hasExpired()
               && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(500);
            line += m_server.readAllStandardOutput();
        }
        if (!line.startsWith("READY ")) {
            qWarning() << line << m_server.readAllStandardError();
            return false;
        }
        m_port = line.mid(6).trimmed().toInt();
        return m_port > 0;
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
    }

    int port() const { return m_port; }
    QString caFile() const { return QDir(m_dir.path()).filePath("ca.crt"); }
    QString folder() const { return m_dir.path(); }
    // How many messages it took.
    int received() const { return int(QDir(m_dir.path() + "/out").entryList({"*.eml"}).size()); }
    // The `n`th message it took (from 1), as the client sent it; its envelope (JSON).
    QByteArray message(int n) const { return read(QString("out/%1.eml").arg(n)); }
    QByteArray envelope(int n) const { return read(QString("out/%1.json").arg(n)); }

private:
    static bool openssl(const QStringList &arguments)
    {
        QProcess p;
        p.start("openssl", arguments);
        if (p.waitForFinished(60000) && p.exitCode() == 0)
            return true;
        qWarning() << arguments << p.readAllStandardError();
        return false;
    }
    QByteArray read(const QString &name) const
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
};

} // namespace garo::test
