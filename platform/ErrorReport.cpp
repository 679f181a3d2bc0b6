#include "ErrorReport.h"

#include <QByteArray>
#include <cstdio>
#include <exception>

static void WriteLine(const char* message)
{
    // One line whatever the message holds.
    QByteArray line(message);
    line.replace('\n', ' ');
    std::fprintf(stderr, "Error: %s\n", line.constData());
    std::fflush(stderr);
}

void ApplicationHandleException() noexcept
{
    try {
        throw;
    } catch (const std::exception& error) {
        WriteLine(error.what());
    } catch (...) {
        WriteLine("unknown exception");
    }
}

void ApplicationShowError(const QString& Message) noexcept
{
    WriteLine(Message.toLocal8Bit().constData());
}
