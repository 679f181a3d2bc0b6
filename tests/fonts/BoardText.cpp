// Draws one line on a board without a screen in the font the show options
// name, takes the board picture when the line's first column has reached the
// left edge, and writes it one pixel per dot (black lit dots on white), cut
// to the lit columns and enlarged --scale times, for an OCR engine to read.
//
//   dotticker-board-text --line TEXT --rows N [--font NAME|FILE] [--scale S] -o out.png
//   dotticker-board-text --list-fonts

#include "CommandError.h"
#include "ShowOptions.h"

#include <DotTicker/OffscreenShow.h>

#include <QGuiApplication>
#include <QCommandLineParser>
#include <QImage>
#include <cstdio>

namespace {

constexpr int BoardDots = 1000;  // the widest board the options allow: 3,000 pixels

constexpr int Margin = 4;      // blank dots round the text, as OCR engines expect

QImage DotPicture(const QImage& Board, int Rows)
{
    auto isLit = [&](int column, int row) { return (Board.pixel(3 * column + 1, 3 * row + 1) & 0xFFFFFF) == 0; };
    int width = 1;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < BoardDots; ++column)
            if (isLit(column, row))
                width = std::max(width, column + 1);
    QImage dots(width + 2 * Margin, Rows + 2 * Margin, QImage::Format_RGB32);
    dots.fill(Qt::white);
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < width; ++column)
            if (isLit(column, row))
                dots.setPixel(column + Margin, row + Margin, qRgb(0, 0, 0));
    return dots;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    TShowSettings defaults;
    defaults.Width = 3 * BoardDots;
    TShowOptions::Add(parser, defaults);
    parser.addOptions({
        {QStringLiteral("scale"), QStringLiteral("Output pixels per dot, 1 to 20."), QStringLiteral("n")},
        {{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Output PNG."), QStringLiteral("path")},
    });
    parser.process(application);
    try {
        if (TShowOptions::FontListRequested(parser)) {
            std::fputs(qPrintable(TShowOptions::FontList()), stdout);
            return 0;
        }
        const TShowSettings settings = TShowOptions::Read(parser, defaults);
        const int scale = TShowOptions::Integer(parser, QStringLiteral("scale"), 1, 20, 1);
        // The board as the renderer sets it up, in black on white.
        DotTicker::OffscreenShow show(3 * BoardDots);
        TFont& font = show.font();
        font.SetName(settings.Font.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : settings.Font);
        font.SetColor(clBlack);
        show.setRows(settings.Rows);
        show.setLitColor(Qt::black);
        show.setUnlitColor(Qt::white);
        show.setGapColor(Qt::white);
        show.setLines(settings.Lines);
        show.setLooping(false);  // the line once, then blank columns
        // The line's first column reaches the left edge after a board's width of ticks.
        show.start();
        for (int tick = 0; tick < BoardDots; ++tick)
            show.tick();
        const QImage dots = DotPicture(show.picture(), settings.Rows);
        if (!dots.scaled(dots.size() * scale).save(parser.value(QStringLiteral("output"))))
            throw TCommandError(QStringLiteral("cannot write %1").arg(parser.value(QStringLiteral("output"))));
    } catch (const TCommandError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(QString::fromUtf8(error.what())));
        return 2;
    }
    return 0;
}
