/*
 * Tests the schema migrations by building database files with the `garodb` tool run as a child
 * process and comparing them in two ways. `metadata` lists the schema from the system tables as
 * sorted lines. `contents` reduces every table to a row count and a SHA-1 digest, and keeps its
 * column lists, so `columnsOf` can read the same columns again after an upgrade adds more. The
 * tests cover a full upgrade, a failed or interrupted migration, a newer database, the backup
 * copy, a refusal while another attachment is open, and the `garodb` password rule. For two
 * programs upgrading at once, this executable starts copies of itself with `kUpgradeArgument`,
 * which `main` sends to `upgradeChild`.
 */
#include "data/connection.h"
#include "data/migrations.h"
#include "data/sqlscript.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

// The versions of the schema: a database made by the oldest schema still supported (kept in
// schema-1/ beside this file with its demo data), brought up to date by the migrations, is the
// database db/schema.sql makes, with every row as it was; a migration that fails leaves the
// version before it; a newer database is left alone; other programs attached stop the
// upgrade, and two programs upgrading at once do it once.

namespace {

// Both `main` and `twoProgramsUpgradeOnce` use this argument, so the child mode and its caller
// always agree on it.
constexpr char kUpgradeArgument[] = "--upgrade";

QString garodb()
{
    // `GARO_BIN_DIR` must point at the build's binaries; when it is unset, the path becomes
    // "/garodb".
    return qEnvironmentVariable("GARO_BIN_DIR") + QStringLiteral("/garodb");
}

// A database file made by garodb from `scripts`; fails the test when it cannot.
bool makeDatabase(const QString &path, const QStringList &scripts, QByteArray *output)
{
    QProcess p;
    // Merged channels put the tool's error output in `output`, which the callers print when the
    // build fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(garodb(), QStringList {QStringLiteral("create"), path} + scripts);
    // Waits up to five minutes; only a normal exit with code 0 counts as success, but the output
    // is read either way.
    const bool ok
        = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *output = p.readAll();
    return ok;
}

// The schema of version 1, as db/schema.sql made it before versions were kept; `widened`
// false gives it as it was before the upgrade.sql of that time (narrower columns, a unique
// NIP), which the migrations must bring to the same end.
QString versionOneSchema(const QString &folder, bool widened)
{
    const QString fixture = QFINDTESTDATA("schema-1/schema.sql");
    QFile file(fixture);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Each pair puts back the older text of the version 1 schema. If any current text is missing,
    // the function returns an empty path, so the test fails instead of comparing against the wrong
    // schema. The last pair puts the unique NIP index back in front of the PESEL one.
    if (!widened) {
        for (const auto &[now, before] :
             {std::pair {"ZWP_LP               INTEGER", "ZWP_LP               SMALLINT"},
              std::pair {"VARCHAR(41)", "VARCHAR(40)"}, std::pair {"VARCHAR(300)", "VARCHAR(128)"},
              std::pair {"CREATE UNIQUE INDEX uq_kontrahenci_pesel",
                         "CREATE UNIQUE INDEX uq_kontrahenci_nip ON kontrahenci COMPUTED BY "
                         "(NULLIF(TRIM(K_NIP), ''));\nCREATE UNIQUE INDEX uq_kontrahenci_pesel"}}) {
            if (!text.contains(now))
                return {};
            // Replaces every occurrence, so every column of the new width goes back to the old
            // width at once.
            text.replace(now, before);
        }
    }
    // The edited schema is written into the test folder, not over the fixture.
    const QString path = folder + QStringLiteral("/schema-1.sql");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(text.toUtf8());
    return path;
}

// A connection of its own to `target`, embedded (a path) or through the test server.
class Connection
{
public:
    Connection(const QString &target, const QString &name, bool server = false)
        : m_name(name)
    {
        TRConProp props;
        props.port = QStringLiteral("3050");
        props.database = target;
        props.user = QStringLiteral("SYSDBA");
        // An embedded connection gets an empty password; only a connection through the server uses
        // the test server's one.
        props.password = server ? test::testServerPassword() : QString();
        QSqlDatabase db = configureConnection(props, name);
        openConnection(db);
    }
    ~Connection()
    {
        // Closes and removes the named connection, so another `Connection` may reuse the name once
        // this one is gone.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Copying is disabled because two copies would both remove the same named connection.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    // Passing false looks the connection up without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

QStringList rows(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // The rows are read once, front to back, so a forward-only query is enough.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString().simplified();
        out << values.join(QStringLiteral(" | "));
    }
    return out;
}

// The schema as the system tables describe it, one line per object, sorted: the names the
// engine makes up itself (RDB$n domains) and the values of generators left out.
QStringList metadata(const QSqlDatabase &db)
{
    // `%1` is the table alias with its dot. For example, `user.arg("r.")` gives
    // "COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0", and an empty argument gives it without an alias.
    const QString user = QStringLiteral("COALESCE(%1RDB$SYSTEM_FLAG, 0) = 0");
    QStringList lines;
    for (const QString &line :
         rows(db,
              QStringLiteral("SELECT 'table', TRIM(RDB$RELATION_NAME), "
                             "CAST(COALESCE(RDB$VIEW_SOURCE, '') AS VARCHAR(8000)) "
                             "FROM RDB$RELATIONS WHERE %1")
                  .arg(user.arg(QString())))) {
        lines << line;
    }
    // Columns in their order within the table (numbered here, as a dropped column leaves a
    // gap in the positions).
    QString table;
    int position = 0;
    for (const QString &line :
         rows(db,
              QStringLiteral(
                  "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                  "COALESCE(f.RDB$FIELD_SUB_TYPE, 0), f.RDB$FIELD_LENGTH, "
                  "COALESCE(f.RDB$CHARACTER_LENGTH, 0), COALESCE(f.RDB$FIELD_PRECISION, 0), "
                  "COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
                  "UPPER(CAST(COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE, '') "
                  "AS VARCHAR(8000))), COALESCE(f.RDB$CHARACTER_SET_ID, -1), "
                  "COALESCE(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, -1), "
                  "CAST(COALESCE(f.RDB$COMPUTED_SOURCE, '') AS VARCHAR(8000)), "
                  "CASE WHEN rf.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' "
                  "ELSE TRIM(rf.RDB$FIELD_SOURCE) END "
                  "FROM RDB$RELATION_FIELDS rf "
                  "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                  "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                  "WHERE %1 ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION")
                  .arg(user.arg(QStringLiteral("r."))))) {
        const QString relation = line.section(QStringLiteral(" | "), 0, 0);
        // The rows come sorted by table and then by position, so the counter restarts at 0 for
        // each table. For example, columns stored at positions 0 and 2 become #0 and #1.
        position = relation == table ? position + 1 : 0;
        table = relation;
        // The column line gets everything after the table name: the name, type, length,
        // nullability, default, charset, collation, computed source and any user domain.
        lines << QStringLiteral("column %1 #%2 %3")
                     .arg(relation)
                     .arg(position)
                     .arg(line.section(QStringLiteral(" | "), 1));
    }
    // NOT NULL constraints are left out because nullability is already part of each column line.
    lines << rows(
        db,
        QStringLiteral(
            "SELECT 'constraint', TRIM(c.RDB$RELATION_NAME), TRIM(c.RDB$CONSTRAINT_NAME), "
            "TRIM(c.RDB$CONSTRAINT_TYPE), TRIM(COALESCE(c.RDB$INDEX_NAME, '')), "
            "TRIM(COALESCE(rc.RDB$CONST_NAME_UQ, '')), "
            "TRIM(COALESCE(rc.RDB$UPDATE_RULE, '')), "
            "TRIM(COALESCE(rc.RDB$DELETE_RULE, '')) "
            "FROM RDB$RELATION_CONSTRAINTS c "
            "LEFT JOIN RDB$REF_CONSTRAINTS rc "
            "ON rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
            "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
            "WHERE %1 AND c.RDB$CONSTRAINT_TYPE <> 'NOT NULL'")
            .arg(user.arg(QStringLiteral("r."))));
    // A check constraint is compared by the source of the trigger that enforces it.
    lines << rows(db,
                  QStringLiteral("SELECT 'check', TRIM(cc.RDB$CONSTRAINT_NAME), "
                                 "CAST(t.RDB$TRIGGER_SOURCE AS VARCHAR(8000)) "
                                 "FROM RDB$CHECK_CONSTRAINTS cc "
                                 "JOIN RDB$TRIGGERS t ON t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME "
                                 "JOIN RDB$RELATION_CONSTRAINTS c "
                                 "ON c.RDB$CONSTRAINT_NAME = cc.RDB$CONSTRAINT_NAME "
                                 "WHERE c.RDB$CONSTRAINT_TYPE = 'CHECK'"));
    lines << rows(
        db,
        QStringLiteral("SELECT 'index', TRIM(RDB$RELATION_NAME), TRIM(RDB$INDEX_NAME), "
                       "COALESCE(RDB$UNIQUE_FLAG, 0), COALESCE(RDB$INDEX_TYPE, 0), "
                       "COALESCE(RDB$INDEX_INACTIVE, 0), TRIM(COALESCE(RDB$FOREIGN_KEY, '')), "
                       "CAST(COALESCE(RDB$EXPRESSION_SOURCE, '') AS VARCHAR(8000)) "
                       "FROM RDB$INDICES WHERE %1")
            .arg(user.arg(QString())));
    lines << rows(db,
                  QStringLiteral("SELECT 'segment', TRIM(s.RDB$INDEX_NAME), s.RDB$FIELD_POSITION, "
                                 "TRIM(s.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS s "
                                 "JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME "
                                 "WHERE %1")
                      .arg(user.arg(QStringLiteral("i."))));
    lines << rows(db,
                  QStringLiteral("SELECT 'trigger', TRIM(RDB$TRIGGER_NAME), "
                                 "TRIM(COALESCE(RDB$RELATION_NAME, '')), RDB$TRIGGER_TYPE, "
                                 "RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0), "
                                 "CAST(RDB$TRIGGER_SOURCE AS VARCHAR(8000)) "
                                 "FROM RDB$TRIGGERS WHERE %1")
                      .arg(user.arg(QString())));
    lines << rows(db,
                  QStringLiteral("SELECT 'generator', TRIM(RDB$GENERATOR_NAME) "
                                 "FROM RDB$GENERATORS WHERE %1")
                      .arg(user.arg(QString())));
    lines << rows(db,
                  QStringLiteral("SELECT 'procedure', TRIM(RDB$PROCEDURE_NAME), "
                                 "CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(8000)) "
                                 "FROM RDB$PROCEDURES WHERE %1")
                      .arg(user.arg(QString())));
    lines << rows(db,
                  QStringLiteral("SELECT 'domain', TRIM(RDB$FIELD_NAME), RDB$FIELD_TYPE, "
                                 "RDB$FIELD_LENGTH FROM RDB$FIELDS "
                                 "WHERE %1 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'")
                      .arg(user.arg(QString())));
    lines << rows(db,
                  QStringLiteral("SELECT 'exception', TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE "
                                 "FROM RDB$EXCEPTIONS WHERE %1")
                      .arg(user.arg(QString())));
    // Sorting makes the comparison independent of the order in which objects were created.
    lines.sort();
    return lines;
}

// Every row of every table, by table: the row count and a digest of all values in key order,
// over the columns the table has now (a later migration may add some).
QMap<QString, QString> contents(const QSqlDatabase &db, const QMap<QString, QString> &columns = {})
{
    QMap<QString, QString> out;
    QMap<QString, QString> lists = columns;
    // Without a given column list, every user table's columns are read in their position order.
    if (lists.isEmpty()) {
        for (const QString &line :
             rows(db,
                  QStringLiteral("SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME) "
                                 "FROM RDB$RELATION_FIELDS rf JOIN RDB$RELATIONS r "
                                 "ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                                 "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
                                 "ORDER BY 1, rf.RDB$FIELD_POSITION"))) {
            const QString table = line.section(QStringLiteral(" | "), 0, 0);
            const QString column = line.section(QStringLiteral(" | "), 1);
            // Builds a comma-separated list, for example "M_ID, M_NAZWA".
            lists[table] += (lists[table].isEmpty() ? QString() : QStringLiteral(", ")) + column;
        }
    }
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        // Rows are ordered by the first column, so two tables with the same rows give the same
        // digest whatever their physical order.
        const QStringList values
            = rows(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(it.value(), it.key()));
        // Stores a value such as "12 " followed by the hex SHA-1 of all the row lines joined by
        // newlines.
        out[it.key()] = QString::number(values.size()) + ' '
            + QCryptographicHash::hash(values.join('\n').toUtf8(), QCryptographicHash::Sha1)
                  .toHex();
        // The column list is stored under "<table> columns", so `columnsOf` can get it back and
        // the comparison after an upgrade can read just these columns.
        out[it.key() + QStringLiteral(" columns")] = it.value();
    }
    return out;
}

QMap<QString, QString> columnsOf(const QMap<QString, QString> &contents)
{
    QMap<QString, QString> columns;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        if (it.key().endsWith(QStringLiteral(" columns")))
            columns[it.key().chopped(8)] = it.value();
    }
    return columns;
}

// Lists the lines found on only one side, for the failure message of a schema comparison.
QString difference(const QStringList &a, const QStringList &b)
{
    QStringList out;
    for (const QString &line : a) {
        if (!b.contains(line))
            out << QStringLiteral("only upgraded: ") + line;
    }
    for (const QString &line : b) {
        if (!a.contains(line))
            out << QStringLiteral("only fresh:    ") + line;
    }
    return out.join('\n');
}

double scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // Counts are returned as doubles too, so the tests compare them with `double(...)` or `1.0`.
    return q.value(0).toDouble();
}

// Child: upgrades `target` through the test server, and says "FROM TO".
int upgradeChild(const QStringList &args)
{
    QTextStream out(stdout);
    try {
        // `args.at(2)` is the target, because `main` places the program at index 0 and
        // `kUpgradeArgument` at index 1.
        const Connection connection(args.at(2), QStringLiteral("child"), true);
        QFile in;
        // The child waits for "go" on standard input, so both children are attached before either
        // starts; any other input ends it with code 3.
        if (!in.open(stdin, QIODevice::ReadOnly) || in.readLine().trimmed() != "go")
            return 3;
        const UpgradeResult result
            = upgradeDatabase(connection.db(), loadMigrations(), QStringLiteral("test"));
        // Prints "FROM TO", which the parent sorts and compares. A failure goes to standard error
        // with exit code 1.
        out << result.from << ' ' << result.to << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

class TestMigrations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scriptSplitsAsIsqlDoes();
    void builtInMigrationsAreNumberedWithoutGaps();
    void upgradedSchemaEqualsFreshOne_data();
    void upgradedSchemaEqualsFreshOne();
    void failedMigrationLeavesPreviousVersion();
    void interruptedMigrationFinishesWhenRunAgain();
    void newerDatabaseLeftAlone();
    void backupTakenWhileNobodyHoldsTheFile();
    void refusedWhileAnotherProgramIsAttached();
    void twoProgramsUpgradeOnce();
    void toolTakesNoPasswordOnItsCommandLine();

private:
    // A database of version 1 with the demo data at `path`.
    void makeVersionOne(const QString &path, bool widened = true);

    QTemporaryDir m_dir;
    // Built once in `initTestCase`; tests open it or copy it but never upgrade it in place.
    QString m_fresh; // made by db/schema.sql and db/demo.sql
};

void TestMigrations::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The test server may run as another user: it must reach and write the files.
    QFile::setPermissions(m_dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    m_fresh = m_dir.filePath(QStringLiteral("fresh.fdb"));
    QByteArray output;
    QVERIFY2(
        makeDatabase(m_fresh,
                     {test::dbScriptsDir() + "/schema.sql", test::dbScriptsDir() + "/demo.sql"},
                     &output),
        output.constData());
}

void TestMigrations::makeVersionOne(const QString &path, bool widened)
{
    const QString schema = versionOneSchema(m_dir.path(), widened);
    QVERIFY(!schema.isEmpty());
    QByteArray output;
    QVERIFY2(makeDatabase(path, {schema, QFINDTESTDATA("schema-1/demo.sql")}, &output),
             output.constData());
    // Group and others may also write the file, so the server can change it during an upgrade.
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                              | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
}

void TestMigrations::scriptSplitsAsIsqlDoes()
{
    const QList<SqlStatement> statements = splitSqlScript(
        QStringLiteral("SET SQL DIALECT 3;\n"
                       "/* a comment; with a terminator */\n"
                       "INSERT INTO t VALUES ('a;b', 'it''s; fine'); -- and; this\n"
                       "SET TERM ^ ;\n"
                       "CREATE TRIGGER x FOR t AS\nBEGIN\n  NEW.a = ';';\nEND^\n"
                       "SET TERM ;^\n"
                       "COMMIT;\n"
                       "SELECT \"a;b\" FROM t"));
    // The two SET lines give no statements; terminators inside quotes, double-quoted names and
    // comments do not split a statement.
    QCOMPARE(statements.size(), 4);
    QCOMPARE(statements[0].text, "INSERT INTO t VALUES ('a;b', 'it''s; fine')");
    QCOMPARE(statements[0].line, 3);
    // The comment after a terminator belongs to no statement.
    QCOMPARE(statements[1].text, "CREATE TRIGGER x FOR t AS\nBEGIN\n  NEW.a = ';';\nEND");
    QCOMPARE(statements[1].line, 5);
    QCOMPARE(statements[2].text, "COMMIT");
    QVERIFY(isCommit(statements[2].text));
    QCOMPARE(statements[3].text, "SELECT \"a;b\" FROM t");
    QCOMPARE(statements[3].line, 11);
}

void TestMigrations::builtInMigrationsAreNumberedWithoutGaps()
{
    const QList<Migration> migrations = loadMigrations();
    QVERIFY(migrations.size() >= 2);
    // The migrations must be numbered 1, 2, 3 and so on in list order.
    for (qsizetype i = 0; i < migrations.size(); ++i)
        QCOMPARE(migrations[i].number, i + 1);
    QCOMPARE(programSchemaVersion(), migrations.size());
    // A database made by db/schema.sql carries the latest version.
    const Connection fresh(m_fresh, QStringLiteral("fresh"));
    QCOMPARE(databaseSchemaVersion(fresh.db()), programSchemaVersion());
    // A gap would leave a migration unapplied on a database that went past it.
    QTemporaryDir folder;
    // Two empty files numbered 1 and 3 leave out number 2, which `loadMigrations` must refuse.
    for (const char *name : {"0001-a.sql", "0003-c.sql"}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY_THROWS_EXCEPTION(Error, loadMigrations(folder.path()));
}

void TestMigrations::upgradedSchemaEqualsFreshOne_data()
{
    QTest::addColumn<bool>("widened");
    QTest::newRow("version 1") << true;
    QTest::newRow("version 1 before its columns were widened") << false;
}

// The oldest supported database with the demo data, brought up to date: the schema db/schema.sql
// makes, and every row and sum it held.
void TestMigrations::upgradedSchemaEqualsFreshOne()
{
    QFETCH(bool, widened);
    // The file name depends on the data row, so the two rows never share a file.
    const QString path = m_dir.filePath(QStringLiteral("old-%1.fdb").arg(widened));
    makeVersionOne(path, widened);
    const Connection old(path, QStringLiteral("old"));
    QCOMPARE(databaseSchemaVersion(old.db()), 1);
    // Every column the upgrade keeps; the transfer flag became the payment form.
    QMap<QString, QString> kept = columnsOf(contents(old.db()));
    // The transfer flag is dropped from the kept columns because the upgrade removes it. The match
    // relies on the column not being the first in its list.
    kept[QStringLiteral("ZLECENIA_WARSZTATOWE")].remove(QStringLiteral(", ZW_F_PLA_PRZEL"));
    const QMap<QString, QString> before = contents(old.db(), kept);
    // Both the sum and the count must be above zero, so the checks after the upgrade cannot pass
    // on empty data.
    const double gross = scalar(old.db(), "SELECT SUM(fv_brutto) FROM faktury");
    QVERIFY(gross > 0);
    const double transfers
        = scalar(old.db(), "SELECT COUNT(*) FROM zlecenia_warsztatowe WHERE zw_f_pla_przel = 1");
    QVERIFY(transfers > 0);

    const UpgradeResult result = upgradeDatabase(old.db(), loadMigrations(), "test");
    QCOMPARE(result.from, 1);
    QCOMPARE(result.to, programSchemaVersion());
    QCOMPARE(databaseSchemaVersion(old.db()), programSchemaVersion());

    const Connection fresh(m_fresh, QStringLiteral("fresh"));
    const QStringList upgraded = metadata(old.db());
    const QStringList made = metadata(fresh.db());
    // Guards against two listings that agree only because both are empty.
    QVERIFY(made.size() > 100);
    QVERIFY2(upgraded == made, qPrintable(difference(upgraded, made)));

    // Reads the columns that existed before, so columns added by the migrations do not change the
    // digest.
    QCOMPARE(contents(old.db(), columnsOf(before)), before);
    QCOMPARE(scalar(old.db(), "SELECT SUM(fv_brutto) FROM faktury"), gross);
    QCOMPARE(scalar(old.db(),
                    "SELECT COUNT(*) FROM zlecenia_warsztatowe"
                    " WHERE zw_forma_platn = 'przelew'"),
             transfers);
    // Invoices keep their buyer; the one of an order ticked as paid has its payment, of its
    // gross on the order's payment date, and the unticked one stays unpaid.
    QCOMPARE(scalar(old.db(),
                    "SELECT COUNT(*) FROM faktury f INNER JOIN zlecenia_warsztatowe"
                    " ON zw_id = fv_zw_id INNER JOIN pojazdy ON p_id = zw_p_id"
                    " WHERE f.fv_k_id = p_k_id"),
             scalar(old.db(), "SELECT COUNT(*) FROM faktury"));
    QCOMPARE(scalar(old.db(), "SELECT COUNT(*) FROM wplaty"), 1.0);
    QCOMPARE(scalar(old.db(),
                    "SELECT COUNT(*) FROM wplaty INNER JOIN faktury ON fv_id = wpl_fv_id"
                    " INNER JOIN zlecenia_warsztatowe ON zw_id = fv_zw_id"
                    " WHERE zw_f_zaplacono = 1 AND wpl_data = zw_data_zaplaty"
                    " AND wpl_kwota = CAST(fv_brutto AS NUMERIC(15, 2))"
                    " AND wpl_forma = 'gotówka'"),
             1.0);
    // Each migration recorded once, with the program that applied it.
    QCOMPARE(scalar(old.db(), "SELECT COUNT(*) FROM migracje WHERE mg_program = 'test'"),
             double(programSchemaVersion()));
    // What the narrower columns refused goes in now.
    QSqlQuery q(old.db());
    // 40000 is beyond SMALLINT's maximum of 32767, so the update works only once the column is an
    // INTEGER.
    QVERIFY2(q.exec("UPDATE zw_pozycje SET zwp_lp = 40000 WHERE zwp_id = 1"),
             qPrintable(q.lastError().text()));
    // Giving contractor 6 the NIP of contractor 4 works only once the unique NIP index is gone.
    QVERIFY2(q.exec("UPDATE kontrahenci SET k_nip = (SELECT k_nip FROM kontrahenci WHERE k_id = 4)"
                    " WHERE k_id = 6"),
             qPrintable(q.lastError().text()));
}

void TestMigrations::failedMigrationLeavesPreviousVersion()
{
    const QString path = m_dir.filePath(QStringLiteral("failed.fdb"));
    makeVersionOne(path);
    const Connection db(path, QStringLiteral("db"));
    QList<Migration> migrations = loadMigrations();
    const int last = int(migrations.size());
    // The database is first brought up to the latest version, so only the failing migration is
    // new.
    upgradeDatabase(db.db(), migrations, "test");
    const QStringList schema = metadata(db.db());
    const QMap<QString, QString> before = contents(db.db());
    const double gross = scalar(db.db(), "SELECT SUM(fv_brutto) FROM faktury");
    // Changes the schema and rows, then meets a table that is not there.
    migrations.append({.number = last + 1,
                       .name = QStringLiteral("%1-test-blad").arg(last + 1, 4, 10, QChar('0')),
                       .sql = QStringLiteral("ALTER TABLE kontrahenci ADD K_TEST INTEGER;\n"
                                             "UPDATE faktury SET fv_brutto = 0;\n"
                                             "DELETE FROM zw_pozycje;\n"
                                             "INSERT INTO nie_ma_takiej VALUES (1);\n")});
    try {
        upgradeDatabase(db.db(), migrations, "test");
        QFAIL("the failing migration went through");
    } catch (const MigrationFailed &e) {
        QCOMPARE(e.number(), last + 1);
        QVERIFY2(e.text().contains(migrations.last().name), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("wersji %1").arg(last)), qPrintable(e.text()));
        QVERIFY2(e.text().contains("wiersz 4") && e.text().contains("NIE_MA_TAKIEJ"),
                 qPrintable(e.text()));
    }
    // Nothing of the failed migration is left.
    QCOMPARE(databaseSchemaVersion(db.db()), last);
    QCOMPARE(metadata(db.db()), schema);
    QCOMPARE(contents(db.db()), before);
    QCOMPARE(scalar(db.db(), "SELECT SUM(fv_brutto) FROM faktury"), gross);
}

// A migration in steps (COMMIT between them) whose later step fails keeps its earlier steps,
// each committed on its own, and the version before it; run again in full, it finishes, and
// the database is the one db/schema.sql makes.
void TestMigrations::interruptedMigrationFinishesWhenRunAgain()
{
    const QList<Migration> migrations = loadMigrations();
    const QRegularExpression commit(QStringLiteral("^COMMIT;"),
                                    QRegularExpression::MultilineOption);
    qsizetype stepped = 0;
    // Finds the first built-in migration with a line that starts with "COMMIT;".
    while (stepped < migrations.size() && !migrations[stepped].sql.contains(commit))
        ++stepped;
    if (stepped == migrations.size())
        QSKIP("no built-in migration has steps");
    QList<Migration> cut = migrations.mid(0, stepped + 1);
    QString &sql = cut.last().sql;
    // 7 is the length of "COMMIT;", so the text is cut just after the last commit and a failing
    // INSERT is appended. For example, stepped = 2 makes migration 3 fail while its earlier steps
    // stay committed.
    sql = sql.left(sql.lastIndexOf(commit) + 7) + "\nINSERT INTO nie_ma_takiej VALUES (1);\n";

    const QString path = m_dir.filePath(QStringLiteral("interrupted.fdb"));
    makeVersionOne(path);
    const Connection db(path, QStringLiteral("interrupted"));
    QVERIFY_THROWS_EXCEPTION(MigrationFailed, upgradeDatabase(db.db(), cut, "test"));
    // Migration numbers are their index plus one, so the version left equals `stepped`, the number
    // of the migration before the one that failed.
    QCOMPARE(databaseSchemaVersion(db.db()), int(stepped));

    const UpgradeResult result = upgradeDatabase(db.db(), migrations, "test");
    QCOMPARE(result.from, int(stepped));
    QCOMPARE(result.to, programSchemaVersion());
    const Connection fresh(m_fresh, QStringLiteral("fresh after interruption"));
    const QStringList upgraded = metadata(db.db());
    const QStringList made = metadata(fresh.db());
    QVERIFY2(upgraded == made, qPrintable(difference(upgraded, made)));
}

// A database upgraded by a newer program: this one must not touch it.
void TestMigrations::newerDatabaseLeftAlone()
{
    const QString path = m_dir.filePath(QStringLiteral("newer.fdb"));
    QVERIFY(QFile::copy(m_fresh, path));
    // Only the owner may use the copy, because it is opened embedded only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const int program = programSchemaVersion();
    {
        const Connection newer(path, QStringLiteral("newer"));
        QSqlQuery q(newer.db());
        // A migration row one above the program's version is enough to make the database count as
        // newer.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO migracje (mg_nr, mg_nazwa, mg_data) "
                                      "VALUES (%1, 'z-przyszlosci', CURRENT_TIMESTAMP)")
                           .arg(program + 1)));
    }
    const Connection newer(path, QStringLiteral("newer"));
    const QStringList schema = metadata(newer.db());
    const QMap<QString, QString> rowsBefore = contents(newer.db());
    try {
        upgradeDatabase(newer.db(), loadMigrations(), "test");
        QFAIL("a newer database was upgraded");
    } catch (const DatabaseTooNew &e) {
        QCOMPARE(e.databaseVersion(), program + 1);
        QCOMPARE(e.programVersion(), program);
        QVERIFY2(e.text().contains("Zaktualizuj program"), qPrintable(e.text()));
    }
    QCOMPARE(metadata(newer.db()), schema);
    QCOMPARE(contents(newer.db()), rowsBefore);
}

// The copy is the database as it was: it opens at the old version with every row.
void TestMigrations::backupTakenWhileNobodyHoldsTheFile()
{
    // A folder of its own, so the file listing below sees only the database and its copy.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("garo.fdb"));
    makeVersionOne(path);
    QMap<QString, QString> before;
    {
        const Connection held(path, QStringLiteral("held"));
        before = contents(held.db());
        // Held by a connection, the file is not copied, and nothing is left behind.
        try {
            // The version passed here appears in the copy's name, "garo-wersja-1-…".
            backupDatabaseFile(path, 1);
            QFAIL("a file held by a connection was copied");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("otwartą"), qPrintable(e.text()));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList {"garo.fdb"});
    }
    // Once the connection is closed, the copy succeeds and lands in the database's own folder.
    const QString copy = backupDatabaseFile(path, 1);
    QCOMPARE(QFileInfo(copy).dir().absolutePath(), QDir(folder.path()).absolutePath());
    QVERIFY2(QFileInfo(copy).fileName().startsWith("garo-wersja-1-"), qPrintable(copy));
    {
        const Connection original(path, QStringLiteral("original"));
        // The original is upgraded afterwards, to show that the copy does not follow it.
        upgradeDatabase(original.db(), loadMigrations(), "test");
        QCOMPARE(databaseSchemaVersion(original.db()), programSchemaVersion());
    }
    const Connection restored(copy, QStringLiteral("restored"));
    QCOMPARE(databaseSchemaVersion(restored.db()), 1);
    QCOMPARE(contents(restored.db()), before);
}

void TestMigrations::refusedWhileAnotherProgramIsAttached()
{
    GARO_REQUIRE_TEST_SERVER();
    const QString path = m_dir.filePath(QStringLiteral("shared.fdb"));
    makeVersionOne(path);
    const QString target = test::testServer() + ':' + path;
    const Connection here(target, QStringLiteral("here"), true);
    {
        // The old program still open on another workstation.
        const Connection other(target, QStringLiteral("other"), true);
        try {
            upgradeDatabase(here.db(), loadMigrations(), "test");
            QFAIL("upgraded while another program was attached");
        } catch (const DatabaseInUse &e) {
            // Only the other attachment is reported, not the upgrading connection itself.
            QCOMPARE(e.others().size(), 1);
            QCOMPARE(e.others()[0].user, "SYSDBA");
            QVERIFY2(e.text().contains("SYSDBA na komputerze"), qPrintable(e.text()));
            QVERIFY2(e.text().contains("Zamknij program"), qPrintable(e.text()));
        }
        QCOMPARE(databaseSchemaVersion(here.db()), 1);
    }
    // Once it is closed, the upgrade goes through.
    QCOMPARE(upgradeDatabase(here.db(), loadMigrations(), "test").to, programSchemaVersion());
}

void TestMigrations::twoProgramsUpgradeOnce()
{
    GARO_REQUIRE_TEST_SERVER();
    const QString path = m_dir.filePath(QStringLiteral("together.fdb"));
    makeVersionOne(path);
    const QString target = test::testServer() + ':' + path;
    QProcess children[2];
    for (QProcess &child : children) {
        // Each child is this same executable in upgrade mode, with the server target of the shared
        // file.
        child.start(QCoreApplication::applicationFilePath(), {kUpgradeArgument, target});
        QVERIFY(child.waitForStarted());
    }
    // Both attached before either begins.
    QTest::qWait(1500);
    for (QProcess &child : children) {
        child.write("go\n");
        QVERIFY(child.waitForBytesWritten());
    }
    QStringList results;
    for (QProcess &child : children) {
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        results << QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    }
    // One child must upgrade from 1 and the other must find the database already current. Sorting
    // removes the order of finishing; for example, a version of 5 gives "1 5" before "5 5".
    const QString upgraded = QStringLiteral("1 %1").arg(programSchemaVersion());
    const QString found = QStringLiteral("%1 %1").arg(programSchemaVersion());
    results.sort();
    QCOMPARE(results, (QStringList {upgraded, found}));
    const Connection after(target, QStringLiteral("after"), true);
    // One row per migration shows that no migration ran twice.
    QCOMPARE(scalar(after.db(), "SELECT COUNT(*) FROM migracje"), double(programSchemaVersion()));
}

// The tool's password never goes on its command line, where `ps` shows it to everybody: it is
// refused there, and for a server it is read from standard input.
void TestMigrations::toolTakesNoPasswordOnItsCommandLine()
{
    QProcess refused;
    refused.setProcessChannelMode(QProcess::MergedChannels);
    refused.start(garodb(), {"version", m_fresh, "--password", "masterkey"});
    QVERIFY(refused.waitForFinished(60000));
    // A password given as an argument makes the tool exit with code 2 and point to `ISC_PASSWORD`
    // instead.
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY2(refused.readAll().contains("ISC_PASSWORD"), "the refusal says what to use instead");

    GARO_REQUIRE_TEST_SERVER();
    QProcess asked;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no user or password in the environment, the tool can get the password only from
    // standard input.
    env.remove("ISC_PASSWORD");
    env.remove("ISC_USER");
    asked.setProcessEnvironment(env);
    asked.start(garodb(), {"version", test::testServer() + ':' + m_fresh, "--user", "SYSDBA"});
    QVERIFY(asked.waitForStarted());
    asked.write((test::testServerPassword() + '\n').toUtf8());
    // Closing the channel ends the input after the password line.
    asked.closeWriteChannel();
    QVERIFY(asked.waitForFinished(60000));
    QVERIFY2(asked.exitCode() == 0, asked.readAllStandardError().constData());
    // On the fresh database, the version command prints the version twice, as "N N".
    QCOMPARE(asked.readAllStandardOutput().trimmed(),
             QStringLiteral("%1 %1").arg(programSchemaVersion()).toUtf8());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // `argc > 2` makes sure a target follows the argument before the child mode starts.
    if (argc > 2 && qstrcmp(argv[1], kUpgradeArgument) == 0)
        return upgradeChild(app.arguments());
    TestMigrations test;
    // Lets `QFINDTESTDATA` find the schema-1 files beside this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_migrations.moc"
