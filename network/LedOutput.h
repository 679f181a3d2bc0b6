#pragma once

#include "DotNetworkExport.h"
#include "DotMapping.h"
#include "FrameSink.h"

#include <DotTicker/DotFrame.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

//// \file
/// The LED output of a board and its clock.

/// A steady clock: milliseconds since some fixed instant.
using TSteadyClock = std::function<qint64()>;

/// Sends the frames a board presents to LED matrices: each frame's dots become
/// one colour per LED, wired as each sink's mapping says, and go to every
/// sink. At most FramesPerSecond frames go out a second: a frame presented
/// sooner waits, and a newer one replaces it, so a fast board never floods a
/// receiver.
/// A sink whose link is still busy with the last frame skips the next one
/// whole, so a receiver never gets half of one frame and half of another.
///
/// When no frame has gone out for a second (the board is paused, or idle),
/// the newest goes out again, as a new frame with its own sequence numbers:
/// E1.31 receivers drop a source after 2.5 s of silence, and WLED-style
/// controllers go back to their own effects, so without it the frame would
/// vanish from the matrix.
class DOTNETWORK_EXPORT TLedOutput : public QObject
{
    Q_OBJECT

public:
    /// Mapping is the wiring of the sinks added without one of their own.
    TLedOutput(const TDotMapping& Mapping, int FramesPerSecond, QObject* Parent = nullptr);
    /// Sends the newest frame to every sink that has not had it, so the
    /// receivers end on it.
    ~TLedOutput() override;

    /// Sink gets every frame wired as Mapping says, as the output's mapping
    /// when none is given.
    void AddSink(std::unique_ptr<DotTicker::FrameSink> Sink, const std::optional<TDotMapping>& Mapping = std::nullopt);

    /// The clock the frame period and the reports of skipped frames are kept
    /// on; the system's monotonic clock unless set (tests set their own).
    void SetClock(TSteadyClock Clock);

    /// Hands over what the board shows, as it was presented.
    void Present(const DotTicker::DotFrame& Frame);

    /// The sign's brightness in percent, 0 to 100; default 100. It multiplies
    /// each sink's own (TDotMapping::Brightness): a colour byte goes out as
    /// value × mapping's brightness × Percent / 100, rounded once. A change
    /// sends the newest frame again at the new brightness, as a new frame.
    int Brightness() const;
    /// Sets the brightness, 0 to 100: the caller checks the range.
    void SetBrightness(int Percent);

signals:
    /// A sink could not send: its first error, once (later frames are still
    /// sent), and the number of frames it skipped because its link was busy,
    /// at once for the first and then at most every ten seconds.
    void sendFailed(const QString& Message);

private:
    void SendPending();
    void SendNewest();
    void ReportSkipped();

    struct TSinkState
    {
        std::unique_ptr<DotTicker::FrameSink> Sink;
        TDotMapping Mapping;
        QByteArray Newest;     // the newest frame, wired for this sink
        bool Failed = false;   // reported
        int Skipped = 0;       // since the last report
        bool Behind = false;   // skipped the newest frame
    };

    // Wires Frame for every sink, once for each mapping.
    void Map(const DotTicker::DotFrame& Frame);

    TDotMapping FMapping;
    int FFramesPerSecond;
    std::vector<TSinkState> FSinks;
    DotTicker::DotFrame FPending;
    DotTicker::DotFrame FNewest;        // the frame last wired
    int FBrightness = 100;
    TSteadyClock FClock;
    std::optional<qint64> FLastSend;    // on FClock
    std::optional<qint64> FLastReport;
    QTimer FSendTimer;
    QTimer FRepeatTimer;  // a child: sends the newest frame again after a second without one
};
