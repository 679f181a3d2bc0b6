#pragma once

#include "FrameRecorder.h"
#include "MonitorOptions.h"
#include "MonitorWindow.h"
#include "UdpReceiver.h"

#include <QObject>
#include <QTimer>
#include <memory>

// The monitor: a receiver, and the window or the output it shows frames in.
// It ends when the frames asked for have come, when its time is up, when the
// window closes, or when stop() is called; it then takes the datagrams still
// waiting, writes the output and says finished().
class Monitor : public QObject
{
    Q_OBJECT

public:
    explicit Monitor(const MonitorOptions& options, QObject* parent = nullptr);
    ~Monitor() override;

    // Listens and opens the window or the output. Throws TCommandError.
    void start();
    UdpReceiver& receiver();
    MonitorWindow* window() const;
    int frameCount() const;

public slots:
    void stop();

signals:
    // Status 0, or 1 when fewer frames came than asked for in time or the
    // output could not be written.
    void finished(int status);
    // A failure, one line.
    void warning(const QString& message);

private:
    void takeFrame(const QImage& frame);
    // Ends; Drain: the datagrams still waiting are taken first.
    void finish(bool drain);
    void fail(const QString& message);

    MonitorOptions m_options;
    UdpReceiver m_receiver;
    std::unique_ptr<MonitorWindow> m_window;
    std::unique_ptr<FrameRecorder> m_recorder;
    QTimer m_timeout;
    int m_frames = 0;
    int m_status = 0;
    bool m_finished = false;
};
