#pragma once

#include "data/config.h"

#include <QObject>
#include <QSqlDatabase>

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
    };

    explicit TdmfDB(QObject *parent = nullptr);
    ~TdmfDB() override;

    // Checks garo.ini, configures the connection from it and connects, showing the messages
    // a user must see on the way.
    Result create(const Config &config);
    QSqlDatabase cnGaro() const;

    static QString connectFailedText(const QString &clientText);
    // The reason shown when the database lacks tables or generators of the program.
    static QString notOurSchemaText(const QString &database, const QStringList &missing);
};

} // namespace garo
