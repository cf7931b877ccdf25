#pragma once

#include "data/config.h"

#include <QObject>
#include <QSqlDatabase>

#include <functional>

namespace garo {

// Owner of the program's one connection, cnGaro, from start to the end of the run.
class TdmfDB : public QObject
{
    Q_OBJECT
public:
    // Anything but Connected: the one message has been shown, and the program must end.
    enum class Result {
        Connected,
        ConfigMissing,
        ConnectFailed, // the client's refusal, a refused setting, a database of another kind
        NotConnected, // a port that is no number, shown in the general error box
        NotUpgraded, // a schema the program cannot work with, left as it was
    };

    explicit TdmfDB(QObject *parent = nullptr);
    ~TdmfDB() override;

    // Checks garo.ini, configures the connection from it and connects, showing the messages
    // a user must see on the way. A server gets connectTimeout() seconds to answer;
    // `keepWaiting` is called meanwhile (see probeServer()), and when it returns false the
    // attempt ends without a message.
    Result create(const Config &config, const std::function<bool()> &keepWaiting = {});
    QSqlDatabase cnGaro() const;

    static QString connectFailedText(const QString &clientText);
    // The reason shown when the database lacks tables or generators of the program.
    static QString notOurSchemaText(const QString &database, const QStringList &missing);
    // The question before an upgrade: both versions and what happens first.
    static QString upgradeQuestion(int database, int program, bool embedded);

private:
    // Compares the database's schema version with the program's: equal goes on; older is
    // upgraded when the user agrees (after a copy of an embedded file, while no other program
    // is attached); newer is refused without a write.
    Result bringSchemaUpToDate(QSqlDatabase &db, const TRConProp &settings);
};

} // namespace garo
