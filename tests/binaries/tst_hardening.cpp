#include <QProcess>
#include <QtTest>

// The programs as built: a relocation table made read-only at load (full RELRO), a stack
// protector and fortified libc calls, whatever the build type.
class TestHardening : public QObject
{
    Q_OBJECT
private slots:
    void hardened_data();
    void hardened();
};

namespace {

QString readelf(const QStringList &args)
{
    QProcess p;
    p.start("readelf", QStringList {"-W"} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "<readelf " + args.join(' ') + " failed: " + p.readAllStandardError() + ">";
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestHardening::hardened_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("garo") << "garo";
    QTest::newRow("garoprep") << "garoprep";
}

void TestHardening::hardened()
{
    QFETCH(QString, program);
    const QString path = qEnvironmentVariable("GARO_BIN_DIR") + '/' + program;
    QVERIFY2(QFile::exists(path), qPrintable(path));

    const QString dynamic = readelf({"-d", path});
    QVERIFY2(dynamic.contains(QRegularExpression("\\(FLAGS\\)\\s+.*BIND_NOW")),
             qPrintable(dynamic));
    QVERIFY2(dynamic.contains(QRegularExpression("\\(FLAGS_1\\)\\s+Flags:.*\\bNOW\\b")),
             qPrintable(dynamic));
    const QString segments = readelf({"-l", path});
    QVERIFY2(segments.contains("GNU_RELRO"), qPrintable(segments));

    const QString symbols = readelf({"--dyn-syms", path});
    QVERIFY2(symbols.contains("__stack_chk_fail"), "no stack protector");
    // Fortified calls show as libc's checking variants (__memcpy_chk, ...); garoprep makes no
    // call whose buffer size the compiler knows, so only garo has them.
    if (program == "garo")
        QVERIFY2(symbols.contains(QRegularExpression("\\b__\\w+_chk@")), "no fortified call");
}

QTEST_GUILESS_MAIN(TestHardening)
#include "tst_hardening.moc"
