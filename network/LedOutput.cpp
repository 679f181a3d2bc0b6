#include "LedOutput.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace {

constexpr qint64 ReportPeriod = 10000;  // milliseconds
// Well within E1.31's 2.5 s before a receiver drops a silent source.
constexpr int RepeatPeriod = 1000;      // milliseconds

} // namespace

TLedOutput::TLedOutput(const TDotMapping& Mapping, int FramesPerSecond, QObject* Parent)
    : QObject(Parent)
    , FMapping(Mapping)
    , FFramesPerSecond(FramesPerSecond)
    , FClock([] { return QDeadlineTimer::current(Qt::PreciseTimer).deadline(); })
    , FRepeatTimer(this)
{
    FSendTimer.setSingleShot(true);
    FSendTimer.setTimerType(Qt::PreciseTimer);
    connect(&FSendTimer, &QTimer::timeout, this, &TLedOutput::SendPending);
    FRepeatTimer.setSingleShot(true);
    connect(&FRepeatTimer, &QTimer::timeout, this, &TLedOutput::SendNewest);
}

TLedOutput::~TLedOutput()
{
    if (FSendTimer.isActive()) {
        Map(FPending);
        for (TSinkState& state : FSinks)
            state.Behind = true;
    }
    // Queued after a frame still going out: the sinks send all they have
    // queued before they close.
    for (TSinkState& state : FSinks) {
        if (state.Behind)
            state.Sink->send(state.Newest);
    }
    ReportSkipped();
    // While this object is whole, as a sink may still report an error.
    for (TSinkState& state : FSinks)
        state.Sink.reset();
}

void TLedOutput::AddSink(std::unique_ptr<DotTicker::FrameSink> Sink, const std::optional<TDotMapping>& Mapping)
{
    const size_t index = FSinks.size();
    connect(Sink.get(), &DotTicker::FrameSink::sendFailed, this, [this, index, name = Sink->name()](const QString& Reason) {
        if (FSinks[index].Failed)
            return;
        FSinks[index].Failed = true;
        emit sendFailed(QStringLiteral("%1: %2").arg(name, Reason));
    });
    FSinks.push_back({std::move(Sink), Mapping.value_or(FMapping), QByteArray()});
}

void TLedOutput::SetClock(TSteadyClock Clock)
{
    FClock = std::move(Clock);
}

void TLedOutput::Present(const DotTicker::DotFrame& Frame)
{
    FPending = Frame;
    if (FSendTimer.isActive())
        return;
    const qint64 period = (1000 + FFramesPerSecond - 1) / FFramesPerSecond;  // milliseconds
    const qint64 wait = FLastSend ? period - (FClock() - *FLastSend) : 0;
    if (wait > 0)
        FSendTimer.start(static_cast<int>(wait));
    else
        SendPending();
}

int TLedOutput::Brightness() const
{
    return FBrightness;
}

void TLedOutput::SetBrightness(int Percent)
{
    if (Percent == FBrightness)
        return;
    FBrightness = Percent;
    // A paused board presents nothing: its frame goes out again, dimmed.
    if (!FNewest.isEmpty() && !FSendTimer.isActive())
        Present(FNewest);
}

void TLedOutput::SendPending()
{
    Map(FPending);
    FPending = DotTicker::DotFrame();
    SendNewest();
}

void TLedOutput::Map(const DotTicker::DotFrame& Frame)
{
    FNewest = Frame;
    for (auto state = FSinks.begin(); state != FSinks.end(); ++state) {
        const auto same = std::find_if(FSinks.begin(), state, [&](const TSinkState& Earlier) {
            return Earlier.Mapping == state->Mapping;
        });
        if (same != state) {
            state->Newest = same->Newest;
            continue;
        }
        TDotMapping dimmed = state->Mapping;
        dimmed.Brightness *= FBrightness / 100.0;
        state->Newest = dimmed.Pixels(Frame);
    }
}

void TLedOutput::SendNewest()
{
    const qint64 now = FClock();
    FLastSend = now;
    FRepeatTimer.start(RepeatPeriod);
    for (TSinkState& state : FSinks) {
        state.Behind = state.Sink->isBusy();
        if (state.Behind)
            ++state.Skipped;
        else
            state.Sink->send(state.Newest);
    }
    if (!FLastReport || now - *FLastReport >= ReportPeriod)
        ReportSkipped();
}

void TLedOutput::ReportSkipped()
{
    for (TSinkState& state : FSinks) {
        if (state.Skipped == 0)
            continue;
        const QString frames = state.Skipped == 1 ? QStringLiteral("1 frame") : QStringLiteral("%1 frames").arg(state.Skipped);
        emit sendFailed(QStringLiteral("%1: %2 skipped whole, the link still busy with the frame before: it cannot carry %3 frames a second")
                            .arg(state.Sink->name(), frames).arg(FFramesPerSecond));
        state.Skipped = 0;
        FLastReport = FClock();
    }
}
