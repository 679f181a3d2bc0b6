#include "ShowRenderer.h"

#include "StringList.h"
#include "Timer.h"

TShowRenderer::TShowRenderer(const TRenderOptions& Options)
    : FLoops(Options.Loops)
    , FFrameLimit(Options.FrameLimit)
    , FScale(Options.Scale)
{
    // Colours first: painting builds the empty board with them.
    FBoard.SetLightColor(Options.LightColor);
    FBoard.SetDarkColor(Options.DarkColor);
    FBoard.SetBackColor(Options.BackColor);

    // The demonstration window's face in black ink. A font cell of exactly
    // Rows pixels fills the dot rows; the ShowFontH setter sets it only when
    // the row count changes, so it is set here for the default count too.
    TFont& font = FBoard.Font();
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetColor(clBlack);
    font.SetHeight(Options.Rows);

    FBoard.resize(Options.Width, FBoard.height());
    FBoard.SetShowFontH(Options.Rows);
    // Painting applies the size rules and builds the field of unlit dots.
    // grab() paints the hidden board now, also when the setter above found
    // the row count unchanged and painted nothing.
    FBoard.grab();

    FBoard.SetShowStrings(TStringList(Options.Lines));
    FBoard.SetShowInterval(Options.Interval);
    FBoard.SetShowLoop(FLoops > 1);
    // Looping stops at the start of the last run, so that run ends by draining.
    FBoard.OnLineEof = [this](TObject*) {
        if (++FWraps == FLoops - 1)
            FBoard.SetShowLoop(false);
    };
}

QSize TShowRenderer::FrameSize() const
{
    return FBoard.BoardPicture().Image().size() * FScale;
}

int TShowRenderer::Run(const std::function<void(const QImage& Frame)>& Sink)
{
    TTimer& timer = *FBoard.findChild<TTimer*>();
    FBoard.ShowStart();
    int frames = 0;
    while (FFrameLimit == 0 || frames < FFrameLimit) {
        timer.Fire();
        // The tick after the drain stops the show and draws nothing.
        if (!FBoard.ShowActive())
            break;
        Sink(Frame());
        ++frames;
    }
    return frames;
}

QImage TShowRenderer::Frame() const
{
    const QImage& picture = FBoard.BoardPicture().Image();
    if (FScale == 1)
        return picture;
    return picture.scaled(picture.size() * FScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
