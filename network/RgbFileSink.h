#pragma once

#include "DotNetworkExport.h"
#include "FrameSink.h"

#include <QSocketNotifier>
#include <QString>

namespace DotTicker {

/// \brief Writes every frame to a file or a FIFO as raw RGB, one frame after
/// the other: three bytes an LED, nothing between frames.
///
/// The form that LED panel drivers and `ffplay -f rawvideo -pixel_format
/// rgb24 -video_size COLUMNSxROWS` read, when the frames are the dots row by
/// row from the top-left one (the default mapping).
///
/// A regular file is replaced when the sink opens it, and always holds whole
/// frames: a write that fails (a full disk) is cut back to the frame before.
/// A FIFO is opened without waiting for a reader. While it has none, frames
/// are dropped; a reader that opens it gets whole frames from the next one
/// on, and a reader that goes away only makes the sink drop frames until
/// another opens it: it never raises SIGPIPE. What the FIFO has no room for
/// yet follows from the event loop; until then the sink is busy. Other
/// errors are reported through sendFailed().
class DOTNETWORK_EXPORT RgbFileSink : public FrameSink
{
    Q_OBJECT

public:
    /// Opens \a path: a file is made or emptied at once.
    explicit RgbFileSink(const QString& path, QObject* parent = nullptr);
    /// Writes what is still queued, waiting at most two seconds for a FIFO's reader.
    ~RgbFileSink() override;

    void send(const QByteArray& leds) override;
    bool isBusy() const override;
    /// "raw RGB to /tmp/sign.rgb".
    QString name() const override;

private:
    bool open();
    void writeQueued();
    void fail(int error);
    void close();

    QString m_path;
    int m_descriptor = -1;
    bool m_isFile = false;     // a regular file, not a FIFO
    qint64 m_wholeFrames = 0;  // bytes of whole frames in a regular file
    QSocketNotifier* m_writable = nullptr;
    QByteArray m_queued;       // frames not yet written whole
    qsizetype m_written = 0;   // of m_queued
};

} // namespace DotTicker
