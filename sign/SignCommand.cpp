#include "SignCommand.h"

#include "QtMessages.h"
#include "Sign.h"
#include "SignOptionsParser.h"
#include "StopSignals.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

void PrintError(const QString& Message)
{
    LogMessage(QtCriticalMsg, Message);
}

void PrintWarning(const QString& Message)
{
    LogMessage(QtWarningMsg, Message);
}

} // namespace

int RunSignCommand(const QStringList& Arguments)
{
    TSignOptions options;
    TSignOptionsParser parser;
    try {
        options = parser.Parse(Arguments);
    } catch (const std::exception& error) {
        PrintError(QString::fromUtf8(error.what()));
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
        PrintError(QString::fromUtf8(error.what()));
        return 2;
    }
    TSign sign(options);
    QObject::connect(&*stopSignals, &TStopSignals::stopRequested, &sign, &TSign::finished);
    QObject::connect(&sign, &TSign::warning, &sign, PrintWarning);
    QObject::connect(&sign, &TSign::news, &sign, [](const QString& Message) { LogMessage(QtInfoMsg, Message); });
    QObject::connect(&sign, &TSign::finished, QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    sign.Start();
    return QCoreApplication::exec();
}
