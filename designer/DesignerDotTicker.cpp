#include "DesignerDotTicker.h"

TDesignerDotTicker::TDesignerDotTicker(QWidget* parent)
    : TDotTicker(parent)
{
    // New colours show on the sample at once.
    for (const auto changed : {&TDotTicker::litColorChanged, &TDotTicker::unlitColorChanged,
                               &TDotTicker::gapColorChanged}) {
        connect(this, changed, this, [this] {
            FSampleSize = QSize();
            update();
        });
    }
}

void TDesignerDotTicker::Paint()
{
    TDotTicker::Paint();
    const QSize size(BoardPicture().Width(), BoardPicture().Height());
    if (lines().isEmpty() && !running() && size != FSampleSize) {
        FSampleSize = size;
        ShowSample();
    }
}

void TDesignerDotTicker::ShowSample()
{
    // The sample line from the board's left edge, as the show would bring it;
    // the board is left without lines, as the form has it.
    setLines({QStringLiteral("電光掲示板 Dot Ticker")});
    seek(BoardPicture().Width() / 3);
    setLines({});
}
