#include "WallBoard.h"

#include "FleetError.h"
#include "ShowSetup.h"

#include <DotTicker/Bitmap.h>
#include <DotTicker/LineLayout.h>

#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>
#include <numeric>

namespace {

// The fields of a sign's state that say what it shows, read by the signs' own reader.
const char* const ShowFields[] = {"lines", "litColor", "unlitColor", "gapColor", "interval", "rows",
                                  "looping", "epoch", "chainOffset", "font"};

// 0xRRGGBB as a TColor, $00BBGGRR.
TColor ColorOf(quint32 Rgb)
{
    return ((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF);
}

} // namespace

TWallBoard::TWallBoard(int Width, QObject* Parent)
    : TOffscreenShow(Width, Parent)
{
}

void TWallBoard::ApplyState(const QJsonObject& State)
{
    QJsonObject showFields;
    for (const char* name : ShowFields)
        if (State.contains(QLatin1String(name)))
            showFields.insert(QLatin1String(name), State.value(QLatin1String(name)));
    const TSignState shown = TSignState::FromJson(QJsonDocument(showFields).toJson(QJsonDocument::Compact));
    const QString alert = State.value(QStringLiteral("alert")).toString();
    const QStringList lines = shown.Lines.value_or(QStringList());
    if (lines.size() > LineCountLimit)
        throw TFleetError(QStringLiteral("%1 lines, more than the %2 the wall draws").arg(lines.size()).arg(LineCountLimit));
    const qsizetype characters = std::accumulate(lines.begin(), lines.end(), qsizetype(0),
                                                 [](qsizetype Sum, const QString& Line) { return Sum + Line.size(); });
    if (characters > CharacterLimit)
        throw TFleetError(QStringLiteral("%1 characters in the lines, more than the %2 the wall draws").arg(characters).arg(CharacterLimit));
    if (alert.size() > CharacterLimit)
        throw TFleetError(QStringLiteral("%1 characters in the alert, more than the %2 the wall draws").arg(alert.size()).arg(CharacterLimit));
    const int line = State.value(QStringLiteral("line")).toInt();
    if (shown != FShown || alert != FAlert || !FSetUp) {
        FShown = shown;
        FAlert = alert;
        FSetUp = true;
        SetUp(line);
    } else if (!FShown.Epoch && alert.isEmpty() && line != currentLine()) {
        RunFromLine(line);
    }
    if (State.value(QStringLiteral("running")).toBool(true))
        ShowStart();
    else if (ShowActive())
        ShowStop();
}

void TWallBoard::Advance()
{
    tick();
}

void TWallBoard::ScheduleTicks(bool)
{
}

void TWallBoard::SetUp(int Line)
{
    // What the sign's command line does not give, the sign's defaults give.
    TShowSettings settings;
    settings.Lines = FAlert.isEmpty() ? FShown.Lines.value_or(QStringList()) : QStringList{FAlert};
    settings.Rows = FShown.Rows.value_or(settings.Rows);
    settings.Width = width();
    settings.Interval = FShown.Interval.value_or(int(settings.Interval));
    if (FShown.LitColor)
        settings.LightColor = ColorOf(*FShown.LitColor);
    if (FShown.UnlitColor)
        settings.DarkColor = ColorOf(*FShown.UnlitColor);
    if (FShown.GapColor)
        settings.BackColor = ColorOf(*FShown.GapColor);
    settings.Font = FShown.Font.value_or(QString());

    setEpoch(QDateTime());
    SetUpShow(*this, settings);
    // An alert always loops.
    setLooping(!FAlert.isEmpty() || FShown.Looping.value_or(true));
    ShowStart();

    if (FAlert.isEmpty() && FShown.Epoch) {
        // As the sign does: a sign further along a row runs its chain offset in ticks behind.
        const qint64 lag = qint64(FShown.ChainOffset.value_or(0)) * interval();
        setEpoch(QDateTime::fromMSecsSinceEpoch(*FShown.Epoch + lag, QTimeZone::utc()));
        return;
    }
    seek(0);
    MeasureLines();
    RunFromLine(FAlert.isEmpty() ? Line : 0);
}

void TWallBoard::MeasureLines()
{
    // As the engine measures them: a line takes its width in dot columns,
    // at least one, and the spacing after it.
    TBitmap glyph;
    glyph.Canvas().Font().Assign(Font());
    TLineLayout layout;
    FLineStarts.assign(1, 0);
    for (const QString& line : lines()) {
        layout.SetText(glyph.Canvas(), line);
        FLineStarts.push_back(FLineStarts.back() + std::max(1, layout.Width()) + spacing());
    }
}

void TWallBoard::RunFromLine(int Line)
{
    setEpoch(QDateTime());
    if (!ShowActive())
        ShowStart();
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
    // From here the board follows the clock as if it had started then.
    setEpoch(QDateTime::fromMSecsSinceEpoch(ClockNow() - position() * interval(), QTimeZone::utc()));
}
