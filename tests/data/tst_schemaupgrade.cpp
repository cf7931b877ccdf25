#include "data/connection.h"
#include "testdb.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

// db/upgrade-db on a database made by the schema before its columns were widened and its
// unique NIP dropped: the demo workshop keeps every value, the widened columns take what the
// old ones refused, and two customers may share a NIP.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void upgradeWidensTheOldColumns();
};

static bool run(const QString &script, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", QStringList {script} + args);
    const bool ok
        = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = p.readAll();
    return ok;
}

// The first column of the first row of `sql` on the database file `path`.
static QVariant valueIn(const QString &path, const QString &sql)
{
    QVariant value;
    {
        TRConProp props;
        props.embedded = true;
        props.port = "3050"; // read though unused without a host
        props.database = path;
        props.user = "SYSDBA";
        QSqlDatabase db = configureConnection(props, "upgrade");
        openConnection(db);
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            value = q.value(0);
        else if (!q.isSelect() && !q.lastError().isValid())
            value = true;
    }
    QSqlDatabase::removeDatabase("upgrade");
    return value;
}

void TestSchemaUpgrade::upgradeWidensTheOldColumns()
{
    // The scripts of db/ with the old column types, in a folder of their own.
    QTemporaryDir dir;
    const QString db = test::dbScriptsDir();
    for (const char *name : {"create-db", "demo.sql"})
        QVERIFY(QFile::copy(db + '/' + name, dir.filePath(name)));
    QFile schema(db + "/schema.sql");
    QVERIFY(schema.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(schema.readAll());
    for (const auto &[now, before] :
         {std::pair {"ZWP_LP               INTEGER", "ZWP_LP               SMALLINT"},
          std::pair {"VARCHAR(41)", "VARCHAR(40)"}, std::pair {"VARCHAR(300)", "VARCHAR(128)"}}) {
        QVERIFY2(text.contains(now), now);
        text.replace(now, before);
    }
    const QString pesel = "CREATE UNIQUE INDEX uq_kontrahenci_pesel";
    QVERIFY(text.contains(pesel));
    text.replace(pesel,
                 "CREATE UNIQUE INDEX uq_kontrahenci_nip ON kontrahenci"
                 " COMPUTED BY (NULLIF(TRIM(K_NIP), ''));\n"
                     + pesel);
    QFile old(dir.filePath("schema.sql"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(text.toUtf8());
    old.close();
    const QString path = dir.filePath("garo.fdb");
    QByteArray output;
    QVERIFY2(run(dir.filePath("create-db"), {path}, &output), output.constData());

    const QString lp = "SELECT f.rdb$field_type FROM rdb$relation_fields r"
                       " JOIN rdb$fields f ON f.rdb$field_name = r.rdb$field_source"
                       " WHERE r.rdb$relation_name = 'ZW_POZYCJE' AND r.rdb$field_name = 'ZWP_LP'";
    const QString length = "SELECT f.rdb$character_length FROM rdb$relation_fields r"
                           " JOIN rdb$fields f ON f.rdb$field_name = r.rdb$field_source"
                           " WHERE r.rdb$relation_name = 'FAKTURY' AND r.rdb$field_name = '%1'";
    QCOMPARE(valueIn(path, lp).toInt(), 7); // SMALLINT
    QCOMPARE(valueIn(path, length.arg("FV_OSB_WYSTAWCA")).toInt(), 40);
    const QString nipIndex
        = "SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'UQ_KONTRAHENCI_NIP'";
    QCOMPARE(valueIn(path, nipIndex).toInt(), 1);

    // Twice: the second run finds nothing left to do.
    for (int i = 0; i < 2; ++i)
        QVERIFY2(run(db + "/upgrade-db", {path}, &output), output.constData());
    QCOMPARE(valueIn(path, lp).toInt(), 8); // INTEGER
    QCOMPARE(valueIn(path, length.arg("FV_OSB_WYSTAWCA")).toInt(), 41);
    QCOMPARE(valueIn(path, length.arg("FV_BRUTTO_SLOWNIE")).toInt(), 300);
    // The data are as they were, and an ordinal past 16 bits is taken.
    QCOMPARE(valueIn(path, "SELECT COUNT(*) FROM zw_pozycje").toInt(), 45);
    QCOMPARE(valueIn(path, "SELECT fv_brutto_slownie FROM faktury WHERE fv_id = 2").toString(),
             "dwieście pięćdziesiąt jeden złotych dziewięćdziesiąt groszy");
    QVERIFY(valueIn(path, "UPDATE zw_pozycje SET zwp_lp = 40000 WHERE zwp_id = 1").isValid());
    QCOMPARE(valueIn(path, "SELECT zwp_lp FROM zw_pozycje WHERE zwp_id = 1").toInt(), 40000);
    QCOMPARE(valueIn(path, nipIndex).toInt(), 0);
    QVERIFY(valueIn(path,
                    "UPDATE kontrahenci SET k_nip = (SELECT k_nip FROM kontrahenci"
                    " WHERE k_id = 4) WHERE k_id = 6")
                .isValid());
    QCOMPARE(valueIn(path,
                     "SELECT COUNT(*) FROM kontrahenci WHERE k_nip ="
                     " (SELECT k_nip FROM kontrahenci WHERE k_id = 4)")
                 .toInt(),
             2);
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
