#include "TickerWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TickerWindow window;
    window.show();
    return app.exec();
}
