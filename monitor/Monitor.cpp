#include "Monitor.h"

#include "CommandError.h"

Monitor::Monitor(const MonitorOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_receiver(options)
{
    connect(&m_receiver, &UdpReceiver::frameReady, this, &Monitor::takeFrame);
    connect(&m_receiver, &UdpReceiver::warning, this, &Monitor::warning);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(true); });
}

Monitor::~Monitor() = default;

void Monitor::start()
{
    m_receiver.start();
    if (!m_options.outputPath.isEmpty()) {
        m_recorder = std::make_unique<FrameRecorder>(m_options.outputPath, DotPainter(m_options.dotSize, m_options.shape),
                                                     m_options.columns, m_options.rows);
    }
    if (!m_options.headless) {
        m_window = std::make_unique<MonitorWindow>(m_receiver.assembler(), m_receiver.description(), m_options.dotSize,
                                                   m_options.shape);
        connect(m_window.get(), &MonitorWindow::closed, this, &Monitor::stop);
        m_window->show();
    }
    if (m_options.timeout > 0)
        m_timeout.start(m_options.timeout * 1000);
}

UdpReceiver& Monitor::receiver()
{
    return m_receiver;
}

MonitorWindow* Monitor::window() const
{
    return m_window.get();
}

int Monitor::frameCount() const
{
    return m_frames;
}

void Monitor::stop()
{
    finish(true);
}

void Monitor::takeFrame(const QImage& frame)
{
    if (m_finished)
        return;
    ++m_frames;
    if (m_recorder) {
        try {
            m_recorder->record(frame, m_receiver.now());
        } catch (const TCommandError& error) {
            m_recorder.reset();
            fail(QString::fromUtf8(error.what()));
            finish(false);
            return;
        }
    }
    // Within a read: what is still waiting belongs to frames not asked for.
    if (m_frames == m_options.frameLimit)
        finish(false);
}

void Monitor::finish(bool drain)
{
    if (m_finished)
        return;
    if (drain)
        m_receiver.drain();
    // The frames drained may have been the last asked for.
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.stop();
    if (m_options.frameLimit > 0 && m_frames < m_options.frameLimit)
        fail(QStringLiteral("only %1 of %2 frames came").arg(m_frames).arg(m_options.frameLimit));
    if (m_recorder) {
        try {
            m_recorder->commit();
        } catch (const TCommandError& error) {
            fail(QString::fromUtf8(error.what()));
        }
    }
    if (m_window)
        m_window->refreshCounts();
    emit finished(m_status);
}

void Monitor::fail(const QString& message)
{
    m_status = 1;
    emit warning(message);
}
