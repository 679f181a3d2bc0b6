#include "MonitorCommand.h"
#include "QtMessages.h"

#include <QApplication>
#include <csignal>
#include <cstring>

int main(int argc, char** argv)
{
    // Without a window (--output, --headless), or for words only (--help,
    // --version), no screen is needed, and a machine without one must not
    // stop the program. The platform is chosen before the application is made.
    for (int index = 1; index < argc; ++index) {
        for (const char* option : {"--output", "--headless", "--help", "-h", "--help-all", "--version", "-v"})
            if (std::strcmp(argv[index], option) == 0 || std::strncmp(argv[index], "--output=", 9) == 0)
                qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    SilenceQtMessages("dotticker-monitor");
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return runMonitorCommand(QApplication::arguments());
}
