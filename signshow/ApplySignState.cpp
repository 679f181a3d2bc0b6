#include "ApplySignState.h"

#include "ShowSettings.h"
#include "ShowSetup.h"


namespace DotTicker {

namespace {

QColor colorOf(const std::optional<quint32>& rgb, TColor fallback)
{
    return QColor::fromRgb(rgb ? *rgb : ColorToQRgb(fallback));
}

} // namespace

void applySignState(TSignShow& show, const TSignState& state)
{
    // What a sign's command line gives when it gives nothing.
    const TShowSettings defaults;
    // Off its clock while the show changes: with all of it in place, the
    // clock seeks once, at the end, even to the column it was at.
    show.SetEpoch(std::nullopt);
    show.setLitColor(colorOf(state.LitColor, defaults.LightColor));
    show.setUnlitColor(colorOf(state.UnlitColor, defaults.DarkColor));
    show.setGapColor(colorOf(state.GapColor, defaults.BackColor));
    const QString face = FaceName(state.Font.value_or(QString()));
    if (show.font().Name() != face)
        show.font().SetName(face);
    show.setRows(state.Rows.value_or(defaults.Rows));
    show.setInterval(state.Interval.value_or(int(defaults.Interval)));
    show.setLooping(state.Looping.value_or(true));
    show.setSpacing(state.Spacing.value_or(defaults.Spacing));
    const QStringList lines = state.Lines.value_or(QStringList());
    if (show.lines() != lines)
        show.replaceLines(lines);
    show.SetChainOffset(state.ChainOffset.value_or(0));
    show.SetEpoch(state.Epoch);
}

TSignState alertState(const TAlert& alert, const TSignState& state, const TSignShow& show)
{
    TSignState given;
    given.Lines = alert.Lines;
    given.LitColor = alert.LitColor;
    given.UnlitColor = alert.UnlitColor;
    given.GapColor = alert.GapColor;
    given.Interval = alert.Interval;
    given.Looping = true;
    given.Running = true;
    TSignState shown = state;
    shown.Override(given);
    shown.ChainOffset.reset();
    shown.Epoch = show.FillingEpoch(shown.Interval.value_or(int(TShowSettings().Interval)));
    return shown;
}

} // namespace DotTicker
