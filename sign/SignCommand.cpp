#include "SignCommand.h"

#include "QtMessages.h"
#include "ServiceManager.h"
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

// The options a running sign takes from its config file read again; any
// other change waits for a restart.
const QStringList LiveOptions = {
    QStringLiteral("config"), QStringLiteral("line"), QStringLiteral("lines-file"), QStringLiteral("rows"),
    QStringLiteral("interval"), QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("back"),
    QStringLiteral("font"), QStringLiteral("epoch"), QStringLiteral("chain-offset"),
};

// SIGHUP (systemctl reload): the arguments and their config file read
// again and applied to the running sign; a file that does not parse
// changes nothing.
void Reload(TSign& Sign, const TSignOptionsParser& Started, const QStringList& Arguments)
{
    NotifyServiceManager("RELOADING=1");
    TSignOptionsParser parser;
    try {
        const TSignOptions options = parser.Parse(Arguments);
        for (const QString& warning : parser.Warnings())
            PrintWarning(warning);
        for (const QString& name : Started.ChangedOptions(parser)) {
            if (!LiveOptions.contains(name))
                PrintWarning(QStringLiteral("--%1 changed: it takes effect when the sign restarts").arg(name));
        }
        Sign.Reload(options);
        LogMessage(QtInfoMsg, QStringLiteral("read %1 again").arg(parser.ConfigFile()));
    } catch (const std::exception& error) {
        PrintError(QStringLiteral("%1; the show goes on as it was").arg(QString::fromUtf8(error.what())));
    }
    NotifyServiceManager("READY=1");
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
    for (const QString& warning : parser.Warnings())
        PrintWarning(warning);
    if (parser.HelpRequested() || parser.VersionRequested() || parser.FontListRequested()) {
        std::fputs(parser.WordsRequested().toLocal8Bit().constData(), stdout);
        return 0;
    }

    std::optional<TStopSignals> stopSignals;
    try {
        stopSignals.emplace(!parser.ConfigFile().isEmpty());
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
    QObject::connect(&*stopSignals, &TStopSignals::reloadRequested, &sign,
                     [&sign, &parser, &Arguments] { Reload(sign, parser, Arguments); });
    sign.Start();
    NotifyServiceManager("READY=1");
    return QCoreApplication::exec();
}
