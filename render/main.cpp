#include "QtMessages.h"
#include "RenderCommand.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The board is a widget, but the renderer never needs a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SilenceQtMessages("dotticker-render");
    QApplication application(argc, argv);
    return RunRenderCommand(QApplication::arguments());
}
