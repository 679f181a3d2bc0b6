#include "FrameRecorder.h"

#include "CommandError.h"
#include "GifWriter.h"
#include "PngFrameWriter.h"

FrameRecorder::FrameRecorder(const QString& path, const DotPainter& painter, int columns, int rows)
    : m_path(path)
    , m_painter(painter)
{
    if (path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)) {
        const QSize size(columns * painter.dotSize(), rows * painter.dotSize());
        auto gif = std::make_unique<TGifWriter>(path, size, 1000);
        m_gif = gif.get();
        m_writer = std::move(gif);
    } else {
        m_writer = std::make_unique<TPngFrameWriter>(path);
    }
}

FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::record(const QImage& dots, qint64 milliseconds)
{
    if (m_frames == 0)
        m_first = milliseconds;
    ++m_frames;
    const QImage picture = m_painter.paint(dots);
    if (!m_gif) {
        m_writer->Write(picture);
        return;
    }
    if (!m_held.isNull())
        m_gif->WriteUntil(m_held, milliseconds - m_first);
    m_held = picture;
    m_heldSince = milliseconds;
}

void FrameRecorder::commit()
{
    if (m_frames == 0)
        throw TCommandError(QStringLiteral("no frame came: nothing written to '%1'").arg(m_path));
    if (m_gif) {
        const qint64 shown = m_heldSince - m_first;
        const qint64 last = m_frames == 1 ? 1000 : shown / (m_frames - 1);
        m_gif->WriteUntil(m_held, shown + last);
    }
    m_writer->Commit();
}

int FrameRecorder::frameCount() const
{
    return m_frames;
}
