#include "OffscreenShow.h"

#include <algorithm>

TOffscreenShow::TOffscreenShow(int Width, QObject* Parent)
    : QObject(Parent)
    , TDotShow(this, 3 * std::max(1, Width / 3))
    , m_width(Width)
{
    // A cell of exactly the rows fills them.
    m_font.SetColor(clBlack);
    m_font.SetHeight(FShowFontH);
    Paint();
}

TOffscreenShow::~TOffscreenShow() = default;

int TOffscreenShow::width() const { return m_width; }

TFont& TOffscreenShow::Font() { return m_font; }

void TOffscreenShow::setWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit widthChanged(width);
    Paint();
}

void TOffscreenShow::setLitColor(const QColor& color) { TDotShow::setLitColor(color); }
void TOffscreenShow::setUnlitColor(const QColor& color) { TDotShow::setUnlitColor(color); }
void TOffscreenShow::setGapColor(const QColor& color) { TDotShow::setGapColor(color); }
void TOffscreenShow::setLines(const QStringList& lines) { TDotShow::setLines(lines); }
void TOffscreenShow::setCurrentLine(int index) { TDotShow::setCurrentLine(index); }
void TOffscreenShow::setInterval(int milliseconds) { TDotShow::setInterval(milliseconds); }
void TOffscreenShow::setRows(int rows) { TDotShow::setRows(rows); }
void TOffscreenShow::setLooping(bool looping) { TDotShow::setLooping(looping); }
void TOffscreenShow::start() { ShowStart(); }
void TOffscreenShow::stop() { ShowStop(); }
void TOffscreenShow::end() { ShowEnd(); }
void TOffscreenShow::clear() { ShowClear(); }

int TOffscreenShow::BoardWidth() const { return 3 * std::max(1, m_width / 3); }

TFont& TOffscreenShow::LineFont() { return m_font; }

int TOffscreenShow::FitRows(int Rows) { return 3 * Rows; }

DotTicker::DotFrame TOffscreenShow::frame() const { return FFrame; }

void TOffscreenShow::Present()
{
    emit framePresented(FFrame);
    emit presented(FPicture.bitmap().Image());
}
