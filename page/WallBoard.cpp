#include "WallBoard.h"

#include "ApplySignState.h"
#include "FleetError.h"
#include "ShowSetup.h"

#include <DotTicker/Bitmap.h>
#include <DotTicker/LineLayout.h>

#include <QJsonDocument>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

// The fields of a sign's state that say what it shows, read by the signs' own reader.
const char* const ShowFields[] = {"lines", "litColor", "unlitColor", "gapColor", "interval", "rows",
                                  "looping", "epoch", "chainOffset", "font", "spacing", "brightness", "night"};

QByteArray Compact(const QJsonObject& Object)
{
    return QJsonDocument(Object).toJson(QJsonDocument::Compact);
}

// Throws for more lines, or more characters in all, than the wall draws;
// What names them: "lines", "alert lines".
void CheckSize(const QStringList& Lines, const QString& What)
{
    if (Lines.size() > TWallBoard::LineCountLimit)
        throw TFleetError(QStringLiteral("%1 %2, more than the %3 the wall draws").arg(Lines.size()).arg(What).arg(TWallBoard::LineCountLimit));
    const qsizetype characters = std::accumulate(Lines.begin(), Lines.end(), qsizetype(0),
                                                 [](qsizetype Sum, const QString& Line) { return Sum + Line.size(); });
    if (characters > TWallBoard::CharacterLimit)
        throw TFleetError(QStringLiteral("%1 characters in the %2, more than the %3 the wall draws").arg(characters).arg(What).arg(TWallBoard::CharacterLimit));
}

} // namespace

TWallBoard::TWallBoard(int Width, QObject* Parent)
    : TSignShow(Parent)
{
    // A sign's board before its state: a sign's defaults, as wide as the wall's boards.
    TShowSettings settings;
    settings.Width = Width;
    SetUpShow(*this, settings);
    // No ticks of its own: Advance() brings them.
    setTickSource(nullptr);
}

void TWallBoard::ApplyState(const QJsonObject& State)
{
    QJsonObject showFields;
    for (const char* name : ShowFields)
        if (State.contains(QLatin1String(name)))
            showFields.insert(QLatin1String(name), State.value(QLatin1String(name)));
    TSignState shown = TSignState::FromJson(Compact(showFields));
    // A new brightness or night dims the picture; the board goes on as it was.
    const int brightness = shown.Brightness.value_or(100);
    const std::optional<TNightSchedule> night = shown.Night;
    shown.Brightness.reset();
    shown.Night.reset();
    const QString alert = State.value(QStringLiteral("alert")).toString();
    std::optional<TSignState> alertState;
    if (const QJsonValue value = State.value(QStringLiteral("alertState")); value.isObject())
        alertState = TSignState::FromJson(Compact(value.toObject()));
    CheckSize(shown.Lines.value_or(QStringList()), QStringLiteral("lines"));
    if (alert.size() > CharacterLimit)
        throw TFleetError(QStringLiteral("%1 characters in the alert, more than the %2 the wall draws").arg(alert.size()).arg(CharacterLimit));
    if (alertState)
        CheckSize(alertState->Lines.value_or(QStringList()), QStringLiteral("alert lines"));
    const int line = State.value(QStringLiteral("line")).toInt();
    FBrightness = brightness;
    FNight = night;
    if (shown != FShown || alert != FAlert || alertState != FAlertState || !FSetUp) {
        FShown = shown;
        FAlert = alert;
        FAlertState = alertState;
        FSetUp = true;
        SetUp(line);
    } else if (!FShown.Epoch && alert.isEmpty() && !alertState && line != currentLine()) {
        RunFromLine(line);
    }
    if (State.value(QStringLiteral("running")).toBool(true))
        start();
    else if (running())
        stop();
}

void TWallBoard::Advance()
{
    tick();
}

QImage TWallBoard::Picture() const
{
    QImage image = picture();
    const int brightness = FNight && FNight->IsNight(engine().clockNow()) ? FNight->Brightness : FBrightness;
    if (brightness == 100)
        return image;
    image = image.convertToFormat(QImage::Format_RGB32);
    std::array<int, 256> levels;
    for (int value = 0; value < 256; ++value)
        levels[value] = static_cast<int>(std::lround(value * (brightness / 100.0)));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(levels[qRed(line[x])], levels[qGreen(line[x])], levels[qBlue(line[x])]);
    }
    return image;
}

void TWallBoard::SetUp(int Line)
{
    if (FAlertState || !FAlert.isEmpty()) {
        // An alert runs on a clock of its own. An older sign says only its
        // text: shown as such a sign would, from now on, at this board's width.
        TAlert alert;
        alert.Lines = {FAlert};
        DotTicker::applySignState(*this, FAlertState ? *FAlertState : DotTicker::alertState(alert, FShown, *this));
        start();
        return;
    }
    DotTicker::applySignState(*this, FShown);
    start();
    if (FShown.Epoch)
        return;
    seek(0);
    MeasureLines();
    RunFromLine(Line);
}

void TWallBoard::MeasureLines()
{
    // As the engine measures them: a line takes its width in dot columns,
    // at least one, and the spacing after it.
    TBitmap glyph;
    glyph.Canvas().Font().Assign(font());
    TLineLayout layout;
    FLineStarts.assign(1, 0);
    for (const QString& line : lines()) {
        layout.SetText(glyph.Canvas(), line);
        FLineStarts.push_back(FLineStarts.back() + std::max(1, layout.Width()) + spacing());
    }
}

void TWallBoard::RunFromLine(int Line)
{
    SetEpoch(std::nullopt);
    if (!running())
        start();
    // Straight to where the line is loaded: the board may run a little behind
    // the sign or ahead of it, so when looping, in the pass whose start of
    // the line is nearest.
    if (Line >= 0 && Line + 1 < qsizetype(FLineStarts.size())) {
        const qint64 pass = FLineStarts.back();
        qint64 start = FLineStarts[Line] + 1;
        if (looping() && position() > start)
            start += (position() - start + pass / 2) / pass * pass;
        seek(start);
    }
    // From here the board follows the clock as if it had started then; the
    // chain offset, part of a sign's clock, is in the line the sign says.
    SetEpoch(engine().clockNow() - (position() + ChainOffset()) * interval());
}
