// The KSeF stand-in as a program, for trying the windows by hand:
//   GARO_KSEF_SCHEMA_DIR=tests/modules/invoicing/ksef-fa3 ksefstandin PORT TOKEN NIP
// prints the address to give as the custom KSeF address and serves until stopped.
#include "ksefstandin.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: ksefstandin PORT TOKEN NIP\n";
        return 2;
    }
    garo::test::KsefStandIn standIn(args.at(2), args.at(3));
    const QString address = standIn.start(quint16(args.at(1).toUInt()));
    if (address.isEmpty())
        return 1;
    QTextStream(stdout) << address << Qt::endl;
    return app.exec();
}
