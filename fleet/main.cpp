#include "FleetCommand.h"
#include "QtMessages.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // The page's boards are drawn with Qt GUI's fonts and images; the fleet
    // command never opens a window, so it needs no screen, and Qt's own
    // messages stay out of the command's output.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallMessageHandler("dotticker-fleet");
    QGuiApplication application(argc, argv);
    return RunFleetCommand(QGuiApplication::arguments());
}
