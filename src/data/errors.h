#pragma once

#include <QString>
#include <exception>

namespace garo {

// Base of every error the program raises itself; its text is what the user sees.
class Error : public std::exception
{
public:
    explicit Error(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {
    }
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// A text that should hold a whole number and does not.
class ConversionError : public Error
{
public:
    using Error::Error;
};

// An error reported by the database client. `code` is Firebird's SQLCODE (-803 for a
// duplicate key); the text is the client's own.
class DbError : public Error
{
public:
    DbError(QString text, int code)
        : Error(std::move(text))
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

// A save refused because another workstation was changing the same record at that moment;
// the text says so in Polish, the code is the database's.
class UpdateConflict : public DbError
{
public:
    using DbError::DbError;
};

// The connection to the database server is gone (the server stopped or went down, the network
// failed); the text says so in Polish. Once the user is told (reportException()), the program's
// connection is opened again before the next action (restoreLostConnection()).
class ConnectionLost : public DbError
{
public:
    using DbError::DbError;
};

// A write cancelled after waiting too long for a record that another workstation holds; the
// text says so in Polish.
class LockTimeout : public DbError
{
public:
    using DbError::DbError;
};

} // namespace garo
