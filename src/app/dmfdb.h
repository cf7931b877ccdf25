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
    enum class Result {
        Connected,
        ConfigMissing,    // message shown; the program must end
        ConnectFailed,    // message shown; the program must end
        NotConnected,     // another error, already shown in the general error box
    };

    explicit TdmfDB(QObject *parent = nullptr);
    ~TdmfDB() override;

    // Checks garo.ini, configures the connection from it and connects, showing the messages
    // a user must see on the way.
    Result create(const Config &config);
    QSqlDatabase cnGaro() const;

    static QString connectFailedText(const QString &clientText);
};

} // namespace garo
