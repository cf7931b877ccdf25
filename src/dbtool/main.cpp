// garodb: the database tool of db/create-db and db/upgrade-db.
//   garodb create PATH SCRIPT...      a new database file, the scripts run on it in order
//   garodb upgrade DATABASE           the migrations built into the program, after a copy of
//                                     an embedded file; DATABASE may be host[/port]:path
//   garodb version DATABASE           the database's version and the program's
// --user NAME (or ISC_USER) names the user, SYSDBA by default. The password comes from
// ISC_PASSWORD or, for a server, is read from the terminal without echo (or from standard input):
// never from the command line, where every user of the machine could read it.
#include "data/connection.h"
#include "data/migrations.h"
#include "data/sqlscript.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <ibase.h>
#include <termios.h>
#include <unistd.h>

using namespace garo;

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Options
{
    QString command;
    QString database;
    QStringList scripts;
    QString user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    QString password = qEnvironmentVariable("ISC_PASSWORD");
};

// A file of this machine, opened by the embedded engine; anything else goes to a server.
bool isLocalFile(const QString &database)
{
    return database.startsWith('/') || database.startsWith('.') || !database.contains(':');
}

// One line of standard input; the terminal does not echo it.
QString readPassword(const QString &user)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved {};
    if (terminal) {
        err() << "Hasło użytkownika " << user << ": " << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err() << Qt::endl;
    }
    return line;
}

// The tool's one connection, closed and removed when it goes.
class Connection
{
public:
    explicit Connection(const Options &options)
    {
        TRConProp props;
        props.port = QStringLiteral("3050");
        props.database = options.database;
        props.user = options.user;
        props.password = options.password;
        QSqlDatabase db = configureConnection(props);
        openConnection(db);
    }
    ~Connection()
    {
        QSqlDatabase::database(kConnectionName, false).close();
        QSqlDatabase::removeDatabase(kConnectionName);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(kConnectionName, false); }
};

// CREATE DATABASE needs no connection, so it goes to the client library itself.
void createFile(const Options &options)
{
    const QString path = QFileInfo(options.database).absoluteFilePath();
    if (QFile::exists(path))
        throw Error(QStringLiteral("%1 exists already; not overwritten").arg(path));
    QString quoted = path;
    quoted.replace('\'', QLatin1String("''"));
    QString user = options.user;
    user.replace('\'', QLatin1String("''"));
    const QByteArray sql = QStringLiteral("CREATE DATABASE '%1' USER '%2' PAGE_SIZE 8192 "
                                          "DEFAULT CHARACTER SET WIN1250")
                               .arg(quoted, user)
                               .toUtf8();
    ISC_STATUS_ARRAY status {};
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    if (isc_dsql_execute_immediate(status, &handle, &transaction, 0, sql.constData(),
                                   SQL_DIALECT_V6, nullptr)) {
        QString text;
        const ISC_STATUS *vector = status;
        char buffer[512];
        while (fb_interpret(buffer, sizeof buffer, &vector))
            text += QString::fromLocal8Bit(buffer) + ' ';
        throw Error(text.trimmed());
    }
    isc_detach_database(status, &handle);
}

int create(Options options)
{
    options.database = QFileInfo(options.database).absoluteFilePath();
    createFile(options);
    try {
        const Connection connection(options);
        for (const QString &name : options.scripts) {
            QFile script(name);
            if (!script.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("cannot read %1").arg(name));
            try {
                runSqlScript(connection.db(), QString::fromUtf8(script.readAll()));
            } catch (const Error &e) {
                throw Error(name + QStringLiteral(", ") + e.text());
            }
        }
    } catch (...) {
        QFile::remove(options.database);
        throw;
    }
    return 0;
}

int upgrade(const Options &options)
{
    const QList<Migration> migrations = loadMigrations();
    const Connection connection(options);
    QSqlDatabase db = connection.db();
    const int before = databaseSchemaVersion(db);
    if (before > int(migrations.size()))
        throw DatabaseTooNew(before, int(migrations.size()));
    if (before == int(migrations.size())) {
        out() << QStringLiteral("Baza danych ma już wersję %1.").arg(before) << Qt::endl;
        return 0;
    }
    if (isLocalFile(options.database)) {
        db.close();
        const QString copy = backupDatabaseFile(options.database, before);
        out() << QStringLiteral("Kopia bazy danych w wersji %1: %2").arg(before).arg(copy)
              << Qt::endl;
        openConnection(db);
    }
    const UpgradeResult result
        = upgradeDatabase(db, migrations, programDescription(QStringLiteral("garodb")));
    out() << QStringLiteral("Baza danych zaktualizowana z wersji %1 do wersji %2.")
                 .arg(result.from)
                 .arg(result.to)
          << Qt::endl;
    return 0;
}

int version(const Options &options)
{
    const Connection connection(options);
    out() << databaseSchemaVersion(connection.db()) << ' ' << programSchemaVersion() << Qt::endl;
    return 0;
}

int usage()
{
    err() << "usage: garodb create PATH SCRIPT... | upgrade DATABASE | version DATABASE\n"
             "       [--user NAME]   (password: ISC_PASSWORD, or typed when asked)"
          << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    Options options;
    if (args.contains(QLatin1String("--password"))) {
        err() << "garodb: no password on the command line (any user of the machine can read it);"
                 " set ISC_PASSWORD or type it when asked"
              << Qt::endl;
        return 2;
    }
    if (const qsizetype at = args.indexOf(QLatin1String("--user")); at >= 0) {
        if (at + 1 >= args.size())
            return usage();
        options.user = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() < 2)
        return usage();
    options.command = args.at(0);
    options.database = args.at(1);
    options.scripts = args.mid(2);
    if (options.password.isEmpty() && !isLocalFile(options.database))
        options.password = readPassword(options.user);
    try {
        if (options.command == QLatin1String("create"))
            return create(options);
        if (options.command == QLatin1String("upgrade") && options.scripts.isEmpty())
            return upgrade(options);
        if (options.command == QLatin1String("version") && options.scripts.isEmpty())
            return version(options);
    } catch (const Error &e) {
        err() << "garodb: " << e.text() << Qt::endl;
        return 1;
    }
    return usage();
}
