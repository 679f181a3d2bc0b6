#include "MonitorCommand.h"

#include "CommandError.h"
#include "Monitor.h"
#include "MonitorOptionsParser.h"
#include "StopSignals.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>

namespace {

void printError(const QString& message)
{
    QByteArray line = message.toUtf8();
    line.replace('\n', ' ');
    std::fprintf(stderr, "dotticker-monitor: %s\n", line.constData());
}

void printOut(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int runMonitorCommand(const QStringList& arguments)
{
    MonitorOptionsParser parser;
    MonitorOptions options;
    try {
        options = parser.parse(arguments);
    } catch (const TCommandError& error) {
        printError(QString::fromUtf8(error.what()));
        return 2;
    }
    if (parser.wordsRequested()) {
        printOut(parser.words());
        return 0;
    }

    std::optional<TStopSignals> stopSignals;
    try {
        stopSignals.emplace();
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
        return 1;
    }
    Monitor monitor(options);
    try {
        monitor.start();
    } catch (const TCommandError& error) {
        printError(QString::fromUtf8(error.what()));
        return 1;
    }
    // The port first, for whoever sends to a free port it chose.
    printOut(QStringLiteral("Receiving %1\n").arg(monitor.receiver().description()));
    QObject::connect(&*stopSignals, &TStopSignals::stopRequested, &monitor, &Monitor::stop);
    QObject::connect(&monitor, &Monitor::warning, &monitor, printError);
    QObject::connect(&monitor, &Monitor::finished, QCoreApplication::instance(),
                     [](int status) { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    printOut(monitor.receiver().assembler().counts().table());
    return status;
}
