#include "LedOutput.h"

TLedOutput::TLedOutput(const TDotMapping& Mapping, int FramesPerSecond, QObject* Parent)
    : QObject(Parent)
    , FMapping(Mapping)
    , FPeriod((1000 + FramesPerSecond - 1) / FramesPerSecond)
{
    FSendTimer.setSingleShot(true);
    FSendTimer.setTimerType(Qt::PreciseTimer);
    connect(&FSendTimer, &QTimer::timeout, this, &TLedOutput::SendPending);
}

TLedOutput::~TLedOutput()
{
    if (FSendTimer.isActive())
        SendPending();
}

void TLedOutput::AddSink(std::unique_ptr<TLedSink> Sink)
{
    FSinks.push_back({std::move(Sink)});
}

void TLedOutput::Present(const QImage& BoardPicture)
{
    FPending = BoardPicture;
    if (FSendTimer.isActive())
        return;
    const qint64 wait = FSinceSend.isValid() ? FPeriod - FSinceSend.elapsed() : 0;
    if (wait > 0)
        FSendTimer.start(static_cast<int>(wait));
    else
        SendPending();
}

void TLedOutput::SendPending()
{
    FSinceSend.start();
    const QByteArray pixels = FMapping.Pixels(FPending);
    FPending = QImage();
    for (TSinkState& state : FSinks) {
        if (!state.Sink->Send(pixels) && !state.Failed) {
            state.Failed = true;
            emit sendFailed(QStringLiteral("%1: %2").arg(state.Sink->Name(), state.Sink->ErrorString()));
        }
    }
}
