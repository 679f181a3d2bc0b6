#include "SignCommand.h"

#include "Sign.h"
#include "SignOptionsParser.h"
#include "StopSignals.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <optional>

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
    if (parser.HelpRequested() || parser.VersionRequested() || parser.FontListRequested()) {
        std::fputs(parser.WordsRequested().toLocal8Bit().constData(), stdout);
        return 0;
    }

    std::optional<TStopSignals> stopSignals;
    try {
        stopSignals.emplace();
    } catch (const std::exception& error) {
        PrintLine(QString::fromUtf8(error.what()));
        return 2;
    }
    TSign sign(options);
    QObject::connect(&*stopSignals, &TStopSignals::stopRequested, &sign, &TSign::finished);
    QObject::connect(&sign, &TSign::warning, &sign, PrintLine);
    QObject::connect(&sign, &TSign::finished, QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    sign.Start();
    return QCoreApplication::exec();
}
