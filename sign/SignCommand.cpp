#include "SignCommand.h"

#include "ShowOptions.h"
#include "Sign.h"
#include "SignOptionsParser.h"
#include "StopSignals.h"

#include <DotTicker/DotTickerVersion.h>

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
    if (parser.HelpRequested()) {
        std::fputs(parser.HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.FontListRequested()) {
        std::fputs(TShowOptions::FontList().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.VersionRequested()) {
        std::printf("dotticker-sign %s\n", DOTTICKER_VERSION_STRING);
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
