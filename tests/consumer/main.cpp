#include <DotTicker/DotMapping.h>
#include <DotTicker/DotTicker.h>
#include <DotTicker/DotTickerVersion.h>
#include <DotTicker/StringList.h>

#include <QApplication>
#include <cstdio>

// Runs a one-pass show of one line on a board that is never shown and checks
// that it loads the line, lights dots and stops by itself after the drain;
// the LED output's mapping finds the lit dots among the board's.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    TDotTicker board;
    board.SetShowFontH(8);
    board.SetShowLoop(false);
    board.SetShowStrings(TStringList(QStringList{QStringLiteral("OK")}));
    int linesLoaded = 0;
    bool stoppedByItself = false;
    board.OnLineNext = [&](TObject*, int) { ++linesLoaded; };
    board.OnShowActive = [&](TObject*, bool Active) { stoppedByItself = !Active; };

    const QRgb light = ColorToQRgb(board.LightColor());
    int ticks = 0;
    bool lit = false;
    bool litLed = false;
    board.ShowStart();
    while (board.ShowActive() && ticks < 1000) {
        board.tick();
        ++ticks;
        const QImage& picture = board.BoardPicture().Image();
        for (int y = 0; y < picture.height(); ++y)
            lit = lit || picture.pixel(picture.width() - 2, y) == light;
        // The board's dots, each cell's dot colour, as the LED output takes them.
        DotTicker::DotFrame dots(picture.width() / 3, picture.height() / 3, 0, 0);
        for (int row = 0; row < dots.rows(); ++row)
            for (int column = 0; column < dots.columns(); ++column)
                dots.setDot(column, row, picture.pixel(3 * column + 1, 3 * row + 1), 0, 0);
        const QByteArray leds = TDotMapping().Pixels(dots);
        for (qsizetype led = 0; led + 2 < leds.size(); led += 3)
            litLed = litLed || qRgb(uchar(leds[led]), uchar(leds[led + 1]), uchar(leds[led + 2])) == light;
    }

    if (linesLoaded != 1 || !lit || !litLed || !stoppedByItself) {
        std::fprintf(stderr, "consumer: lines loaded %d, dots lit %d, LEDs lit %d, stopped by itself %d after %d ticks\n",
                     linesLoaded, lit, litLed, stoppedByItself, ticks);
        return 1;
    }
    std::printf("consumer: DotTicker %s, one line, %d ticks, stopped by itself\n", DOTTICKER_VERSION_STRING, ticks);
    return 0;
}
