#include "WallBoard.h"

#include "ShowSetup.h"

#include <QJsonArray>
#include <QTimeZone>

namespace {

// The fields that change the picture, beside the line on show and running.
const char* const DrawingFields[] = {"lines", "litColor", "unlitColor", "gapColor", "interval", "rows",
                                     "looping", "epoch", "chainOffset", "font", "alert"};

// Ticks a search for a line goes through at most: a pass through lines a
// good deal longer than any real sign's.
constexpr int SearchLimit = 1000000;

QJsonObject Drawing(const QJsonObject& State)
{
    QJsonObject fields;
    for (const char* name : DrawingFields)
        fields.insert(QLatin1String(name), State.value(QLatin1String(name)));
    return fields;
}

TColor ColorOf(const QJsonObject& State, const char* Name, TColor Default)
{
    const QString text = State.value(QLatin1String(Name)).toString();
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return Default;
    // TColor is $00BBGGRR.
    const quint32 rgb = text.mid(1).toUInt(nullptr, 16);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

} // namespace

TWallBoard::TWallBoard(int Width, QObject* Parent)
    : TOffscreenShow(Width, Parent)
{
}

void TWallBoard::ApplyState(const QJsonObject& State)
{
    const QJsonObject drawing = Drawing(State);
    if (drawing != FDrawn) {
        FDrawn = drawing;
        SetUp(State);
    } else if (!epoch().isValid() && State.value(QStringLiteral("alert")).toString().isEmpty()
               && State.value(QStringLiteral("line")).toInt() != currentLine()) {
        RunFromLine(State.value(QStringLiteral("line")).toInt());
    }
    const bool running = State.value(QStringLiteral("running")).toBool(true);
    if (running)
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

void TWallBoard::SetUp(const QJsonObject& State)
{
    TShowSettings settings;
    const QString alert = State.value(QStringLiteral("alert")).toString();
    settings.Lines = alert.isEmpty() ? QStringList() : QStringList{alert};
    if (alert.isEmpty())
        for (const QJsonValue& line : State.value(QStringLiteral("lines")).toArray())
            settings.Lines.append(line.toString());
    settings.Rows = State.value(QStringLiteral("rows")).toInt(settings.Rows);
    settings.Width = width();
    settings.Interval = State.value(QStringLiteral("interval")).toInt(int(settings.Interval));
    settings.LightColor = ColorOf(State, "litColor", settings.LightColor);
    settings.DarkColor = ColorOf(State, "unlitColor", settings.DarkColor);
    settings.BackColor = ColorOf(State, "gapColor", settings.BackColor);
    settings.Font = State.value(QStringLiteral("font")).toString();

    setEpoch(QDateTime());
    SetUpShow(*this, settings);
    // An alert always loops; so does a show the state does not say of.
    setLooping(!alert.isEmpty() || State.value(QStringLiteral("looping")).toBool(true));
    ShowStart();

    const QDateTime start = QDateTime::fromString(State.value(QStringLiteral("epoch")).toString(), Qt::ISODateWithMs);
    if (alert.isEmpty() && start.isValid()) {
        // As the sign does: a sign further along a row runs its chain offset in ticks behind.
        const qint64 lag = qint64(State.value(QStringLiteral("chainOffset")).toInt()) * interval();
        setEpoch(start.addMSecs(lag));
        return;
    }
    seek(0);
    RunFromLine(alert.isEmpty() ? State.value(QStringLiteral("line")).toInt() : 0);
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
