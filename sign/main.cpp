#include "QtMessages.h"
#include "SignCommand.h"

#include <QApplication>
#include <cstring>

int main(int argc, char** argv)
{
    // Without a window the sign needs no screen.
    for (int index = 1; index < argc; ++index)
        if (std::strcmp(argv[index], "--headless") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    SilenceQtMessages("dotticker-sign");
    QApplication application(argc, argv);
    return RunSignCommand(QApplication::arguments());
}
