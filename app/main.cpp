#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt scales by whole device pixel ratios only, so every dot cell covers
    // the same number of device pixels; the window's font scales by the rest
    // of the screen's density (1.25 at 120 dpi).
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    QApplication application(argc, argv);
    TForm1 form;
    Form1 = &form;
    form.show();
    return application.exec();
}
