#include "WallBoard.h"

#include "ShowSetup.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace {

// The fields of a sign's state that say what it shows, read by the signs' own reader.
const char* const ShowFields[] = {"lines", "litColor", "unlitColor", "gapColor", "interval", "rows",
                                  "looping", "epoch", "chainOffset", "font"};

// Ticks a search for a line goes through at most: a pass through lines a
// good deal longer than any real sign's.
constexpr int SearchLimit = 1000000;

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
    const int line = State.value(QStringLiteral("line")).toInt();
    if (shown != FShown || alert != FAlert || !FSetUp) {
        FShown = shown;
        FAlert = alert;
        FSetUp = true;
        SetUp(line);
    } else if (!epoch().isValid() && alert.isEmpty() && line != currentLine()) {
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
    RunFromLine(FAlert.isEmpty() ? Line : 0);
}

void TWallBoard::RunFromLine(int Line)
{
    setEpoch(QDateTime());
    if (!ShowActive())
        ShowStart();
    // Forward to where the line is loaded; the show may be anywhere before it.
    if (Line >= 0 && Line < lines().size())
        for (int step = 0; step < SearchLimit && ShowActive() && currentLine() != Line; ++step)
            tick();
    // From here the board follows the clock as if it had started then.
    setEpoch(QDateTime::fromMSecsSinceEpoch(ClockNow() - position() * interval(), QTimeZone::utc()));
}
