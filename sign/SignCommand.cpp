#include "SignCommand.h"

#include "Sign.h"
#include "SignOptionsParser.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace {

void PrintLine(const QString& Message)
{
    QByteArray line = Message.toUtf8();
    line.replace('\n', ' ');
    std::fprintf(stderr, "dotticker-sign: %s\n", line.constData());
}

} // namespace

int RunSignCommand(const QStringList& Arguments)
{
    TSignOptions options;
    TSignOptionsParser parser;
    try {
        options = parser.Parse(Arguments);
    } catch (const std::exception& error) {
        PrintLine(QString::fromUtf8(error.what()));
        return 2;
    }
    if (parser.HelpRequested()) {
        std::fputs(parser.HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }

    TTerminationSignals terminations;
    TSign sign(options);
    QObject::connect(&terminations, &TTerminationSignals::terminationRequested, &sign, &TSign::finished);
    QObject::connect(&sign, &TSign::warning, &sign, PrintLine);
    QObject::connect(&sign, &TSign::finished, QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    sign.Start();
    return QCoreApplication::exec();
}
