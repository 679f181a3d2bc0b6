#include "QtMessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace {

const char* programName = "";

void DropQtMessage(QtMsgType Type, const QMessageLogContext&, const QString& Message)
{
    if (Type == QtFatalMsg)
        std::fprintf(stderr, "%s: Qt: %s\n", programName, Message.simplified().toLocal8Bit().constData());
}

} // namespace

void SilenceQtMessages(const char* ProgramName)
{
    programName = ProgramName;
    qInstallMessageHandler(DropQtMessage);
}
