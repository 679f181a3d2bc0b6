#pragma once

#include "SignShow.h"
#include "SignState.h"

#include <QJsonObject>
#include <optional>
#include <vector>

// One sign's board on the wall: the sign's own show (TSignShow), set from
// the state the sign publishes by the same function the sign applies its
// state with (DotTicker::applySignState()), so its picture is the sign's.
//
// A sign in clock mode ("epoch") is drawn exactly: its picture is a function
// of its state and the time. So is an alert: the sign publishes what its
// board shows during one ("alertState": the alert's lines, colours and
// interval, and the clock the alert runs on), and the board shows the same
// at every instant. A sign that counts its own ticks publishes only the line
// on show, not its column, so the board is put at the start of that line when
// the state arrives and runs on by the clock from there; the state comes a
// little after the line began (the sign publishes at most ten times a
// second), which is how far such a picture may lag. A state of an older sign
// holds only the alert's text: the board shows it as such a sign would, from
// when that state arrived.
//
// A state costs the wall at most a measure of its lines and a few seeks,
// however far ahead its line is; what one state may hold is bounded below.
// Ticks come from Advance(), called by the wall at its frame rate, never
// from a timer of the board's own.
class TWallBoard : public TSignShow
{
    Q_OBJECT

public:
    // The most lines a state may give, and the most characters in all its
    // lines together or in its alert: far beyond a real sign's, and few
    // enough that measuring them takes the wall milliseconds.
    static constexpr int LineCountLimit = 1000;
    static constexpr int CharacterLimit = 10000;

    // Width: the board's width in pixels.
    explicit TWallBoard(int Width, QObject* Parent = nullptr);

    // Applies a state as a sign publishes it. Throws TFleetError, and
    // changes nothing, for one the signs' own reader refuses or one beyond
    // the limits above.
    void ApplyState(const QJsonObject& State);
    // Brings the picture to the clock's time.
    void Advance();
    // The board's picture at the sign's brightness, or its night's at night
    // by the board's clock, as its LEDs show it: each colour byte multiplied
    // by the brightness in percent and rounded.
    QImage Picture() const;

private:
    void SetUp(int Line);
    void MeasureLines();
    void RunFromLine(int Line);

    TSignState FShown;                       // what the sign shows, as its last state said
    QString FAlert;                          // the alert's text on show; empty for none
    std::optional<TSignState> FAlertState;   // what the sign shows during the alert, when it says
    int FBrightness = 100;                   // percent: dims the picture, not what the board shows
    std::optional<TNightSchedule> FNight;    // dims it at night
    bool FSetUp = false;
    // Where each line starts in one pass through the lines, in dot columns,
    // and the pass's length last; measured at SetUp for a sign without a clock.
    std::vector<qint64> FLineStarts;
};
