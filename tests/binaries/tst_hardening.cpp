#include <QProcess>
#include <QtTest>

// The programs as built: a relocation table made read-only at load (full RELRO) and a stack
// protector, whatever the build type.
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
    // Fortified libc calls would show as their checking variants (__memcpy_chk, ...), but
    // only where the compiler knows a buffer's size; neither program has such a call now, so
    // the flag is seen in the build only.
}

QTEST_GUILESS_MAIN(TestHardening)
#include "tst_hardening.moc"
