#pragma once

#include "Bitmap.h"
#include "Color.h"
#include "LineLayout.h"
#include "CustomPanel.h"
#include "StringList.h"
#include "Timer.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

using TObject = QObject;
using TLineNextEvent = std::function<void(TObject* Sender, int Index)>;
using TLineEofEvent = std::function<void(TObject* Sender)>;
using TShowActiveEvent = std::function<void(TObject* Sender, bool Active)>;

// An LED dot-matrix sign. Each dot is a 3 × 3-pixel cell of the board picture:
// a 2 × 2 dot square at the cell's bottom right, gap pixels along its top and
// left. Lines of text scroll through it from right to left, one dot column per
// timer tick. Property setters ignore a value equal to the current one and
// values out of range; only ShowFontH repaints.
class TDotTicker : public TCustomPanel
{
    Q_OBJECT
    Q_PROPERTY(uint LightColor READ LightColor WRITE SetLightColor)
    Q_PROPERTY(uint DarkColor READ DarkColor WRITE SetDarkColor)
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(int ShowIndex READ ShowIndex WRITE SetShowIndex)
    Q_PROPERTY(int ShowCount READ ShowCount)
    Q_PROPERTY(bool ShowActive READ ShowActive)
    Q_PROPERTY(uint ShowInterval READ ShowInterval WRITE SetShowInterval)
    Q_PROPERTY(int ShowFontH READ ShowFontH WRITE SetShowFontH)
    Q_PROPERTY(bool ShowLoop READ ShowLoop WRITE SetShowLoop)

public:
    explicit TDotTicker(QWidget* AOwner = nullptr);
    ~TDotTicker() override;

    // Colour of lit dots; default clLime. Applies to columns drawn later.
    TColor LightColor() const;
    void SetLightColor(TColor Value);
    // Colour of unlit dots; default clTeal. Applies to what is drawn later.
    TColor DarkColor() const;
    void SetDarkColor(TColor Value);
    // Colour of the gaps between dots; default clBlack. Applies to what is drawn later.
    TColor BackColor() const;
    void SetBackColor(TColor Value);

    // The board's own list of lines; a caller may change it in place.
    TStrings& ShowStrings();
    // Copies Value's lines, records their number in ShowCount, resets ShowIndex.
    void SetShowStrings(const TStrings& Value);
    // The line loaded last, -1 for none. A write of 0 … Count-1 makes the next
    // line feed load the line after it.
    int ShowIndex() const;
    void SetShowIndex(int Value);
    // The number of lines at the last SetShowStrings.
    int ShowCount() const;
    // A show is running.
    bool ShowActive() const;
    // Milliseconds per dot column, at least 1; default 100.
    uint32_t ShowInterval() const;
    void SetShowInterval(uint32_t Value);
    // Dot rows, at least 1; default 11. A change sets the font's cell height and
    // the control's height (3 pixels a row) and repaints the board unlit at once.
    int ShowFontH() const;
    void SetShowFontH(int Value);
    // After the last line, go on with the first; default true. A change cancels
    // a pending end and loads the next line at once.
    bool ShowLoop() const;
    void SetShowLoop(bool Value);

    // Starts or resumes the show.
    void ShowStart();
    // Pauses the show; always raises OnShowActive(false).
    void ShowStop();
    // Lets blank columns run in until the board is empty, then stops.
    void ShowEnd();
    // Repaints the board with unlit dots at once.
    void ShowClear();

    // The board picture as it is presented: Width() × 3·ShowFontH() pixels.
    const TBitmap& BoardPicture() const;

    TLineNextEvent OnLineNext;
    TLineEofEvent OnLineEof;
    TShowActiveEvent OnShowActive;

protected:
    void Paint() override;

private:
    friend class TDotTickerProbe;  // lets tests read the line state

    void NextLine();
    void TimerTick(TObject* Sender);
    void DrawGlyphWindow(int Left);
    void DrawDarkColumn(int Column);
    void WMFontChange();

    std::unique_ptr<TBitmap> FBoard;
    std::unique_ptr<TBitmap> FGlyph;
    // A line wider than the glyph picture is drawn into it a window at a time:
    // FGlyph holds the line's columns from FGlyphLeft on.
    TLineLayout FLine;
    int32_t FGlyphLeft = 0;
    TTimer* FTimer = nullptr;  // a child of the board
    int32_t FColumn = 0;
    int32_t FColumnCount = 0;
    int32_t FLastX = -1;
    bool FBoardValid = false;
    int32_t FShowFontH = 11;
    bool FEnding = false;
    TColor FLightColor = clLime;
    TColor FDarkColor = clTeal;
    TColor FBackColor = clBlack;
    std::unique_ptr<TStringList> FShowStrings;
    int32_t FShowIndex = -1;
    int32_t FShowCount = 0;
    bool FShowActive = false;
    uint32_t FShowInterval = 100;
    bool FShowLoop = true;
};
