#pragma once

#include "Alert.h"
#include "SignShow.h"
#include "SignState.h"

namespace DotTicker {

/// Puts on \a show what a sign of a fleet shows in \a state: its lines,
/// colours, interval, rows, looping, spacing, font and clock (epoch and chain
/// offset). Its brightness is the outputs' (TLedOutput::SetBrightness()).
/// The sign applies its state with it and the page's wall the state the sign
/// publishes, so the two draw alike. A field the state does not give is a
/// sign's default: lime on teal with black gaps, 100 ms a column, 11 rows,
/// looping, no spacing, the Gothic face, no clock.
///
/// Lines that differ replace the show's in place, so that a show on its own
/// timer goes on with the line after the one on show; new colours apply to
/// the columns it draws from then on. A show on a clock goes to the clock's
/// column and is drawn anew there in all of the state, so that its picture is
/// a function of the state and the time alone. Whether the show runs is the
/// caller's: a sign pauses for its fleet, the wall follows what the sign says.
void applySignState(TSignShow& show, const TSignState& state);

/// What a sign shows while \a alert is on show over \a state, as a state of
/// its own: the alert's lines, in the alert's colours and at its interval
/// where it gives them and in the state's where not, looping and running, at
/// the state's rows and in its font, on a clock without a chain offset whose
/// epoch puts the alert's first column at \a show's left edge now, the board
/// full of it (TSignShow::FillingEpoch()). Applied to any show as wide, it is
/// the alert's picture at every instant.
TSignState alertState(const TAlert& alert, const TSignState& state, const TSignShow& show);

} // namespace DotTicker
