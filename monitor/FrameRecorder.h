#pragma once

#include "DotPainter.h"

#include <QImage>
#include <QString>
#include <memory>

class TFrameWriter;
class TGifWriter;

// Writes the frames a monitor shows, drawn as dots, to PNG files (NAME.png:
// NAME-0001.png, NAME-0002.png, …) or to a GIF (NAME.gif) whose frames are on
// show as long as they were on the matrix: until the next one came; the last
// as long as the others on average (one second when it is the only one).
// Nothing appears under the output name until commit().
class FrameRecorder
{
public:
    // Throws TCommandError when the output cannot be written.
    FrameRecorder(const QString& path, const DotPainter& painter, int columns, int rows);
    ~FrameRecorder();

    // Adds a frame of LED colours (one pixel a LED) that came at Milliseconds on a steady clock.
    void record(const QImage& dots, qint64 milliseconds);
    // Writes the frame still held and puts the output in place. Throws
    // TCommandError when it cannot, or when no frame came.
    void commit();
    int frameCount() const;

private:
    QString m_path;
    DotPainter m_painter;
    std::unique_ptr<TFrameWriter> m_writer;
    TGifWriter* m_gif = nullptr;  // m_writer, when it writes a GIF
    QImage m_held;                // the GIF's newest frame, written once its end is known
    qint64 m_first = 0;           // when the first frame came
    qint64 m_heldSince = 0;
    int m_frames = 0;
};
