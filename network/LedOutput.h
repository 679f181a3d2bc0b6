#pragma once

#include "DotNetworkExport.h"
#include "DotMapping.h"
#include "LedSink.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

// Sends the pictures a board presents to LED matrices: each picture becomes
// one colour per dot, wired as the mapping says, and goes to every sink. At
// most FramesPerSecond frames go out a second: a picture presented sooner
// waits, and a newer one replaces it, so a fast board never floods a receiver.
class DOTNETWORK_EXPORT TLedOutput : public QObject
{
    Q_OBJECT

public:
    TLedOutput(const TDotMapping& Mapping, int FramesPerSecond, QObject* Parent = nullptr);
    // Sends a picture still waiting, so the receivers end on the newest one.
    ~TLedOutput() override;

    void AddSink(std::unique_ptr<TLedSink> Sink);

    // Hands over a board picture as it was presented.
    void Present(const QImage& BoardPicture);

signals:
    // A sink could not send; reported once for each sink. Later frames are
    // still sent.
    void sendFailed(const QString& Message);

private:
    void SendPending();

    struct TSinkState
    {
        std::unique_ptr<TLedSink> Sink;
        bool Failed = false;  // reported
    };

    TDotMapping FMapping;
    int FPeriod;  // milliseconds
    std::vector<TSinkState> FSinks;
    QImage FPending;
    QElapsedTimer FSinceSend;
    QTimer FSendTimer;
};
