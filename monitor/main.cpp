#include "MonitorCommand.h"
#include "QtMessages.h"

#include <QApplication>
#include <csignal>
#include <cstring>

namespace {

// Without a window (--output, --headless), or for words only (--help,
// --version), no screen is needed, and a machine without one must not stop
// the program.
bool needsNoScreen(const char* argument)
{
    for (const char* option : {"--output", "--headless", "--help", "-h", "--help-all", "--version", "-v"}) {
        if (std::strcmp(argument, option) == 0)
            return true;
    }
    return std::strncmp(argument, "--output=", 9) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen before the application object is made.
    for (int index = 1; index < argc; ++index) {
        if (needsNoScreen(argv[index]))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    InstallMessageHandler("dotticker-monitor");
    // Once a dropped ssh session has taken the reader of stdout away, the
    // counts written there fail instead of ending the program unwritten.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    // The monitor ends through its own signal, whatever window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return runMonitorCommand(QApplication::arguments());
}
