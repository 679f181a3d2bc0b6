#include "QtMessages.h"
#include "RenderCommand.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // The show draws in memory: the renderer never needs a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallMessageHandler("dotticker-render");
    QGuiApplication application(argc, argv);
    return RunRenderCommand(QGuiApplication::arguments());
}
