#include "QtMessages.h"
#include "SignCommand.h"

#include <QGuiApplication>
#include <csignal>
#include <cstring>

int main(int argc, char** argv)
{
    // The platform is chosen before the application object is made: without a
    // window (--headless), or for words only (--help, --version, --list-fonts), no screen is
    // needed, and a machine without one must not stop the program.
    for (int index = 1; index < argc; ++index) {
        for (const char* option : {"--headless", "--help", "-h", "--help-all", "--version", "-v", "--list-fonts"})
            if (std::strcmp(argv[index], option) == 0)
                qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    InstallMessageHandler("dotticker-sign");
    // Once a dropped ssh session has taken the reader of stderr away, a line
    // written there fails instead of ending the show without its cleanup.
    std::signal(SIGPIPE, SIG_IGN);
    QGuiApplication application(argc, argv);
    // The sign ends through its own signal, whatever window closes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return RunSignCommand(QGuiApplication::arguments());
}
