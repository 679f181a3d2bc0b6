#include "Y4mWriter.h"

#include "CommandError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <numeric>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

TY4mWriter::TY4mWriter(const QString& Path, QSize FrameSize, uint32_t Interval, std::function<void()> CheckStop)
    : FPath(Path)
    , FCheckStop(std::move(CheckStop))
    , FFrameSize(FrameSize)
    , FPlanes(qsizetype{3} * FrameSize.width() * FrameSize.height(), Qt::Uninitialized)
{
    struct stat output {};
    if (Path != QStringLiteral("-"))
        FFile = std::make_unique<TOutputFile>(Path);
    else if (::fstat(STDOUT_FILENO, &output) == 0)
        FStandardOutputWaits = S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode);
    if (FStandardOutputWaits && S_ISFIFO(output.st_mode))
        FPipeCapacity = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    const uint32_t common = std::gcd(1000u, Interval);
    const QByteArray header = QStringLiteral("YUV4MPEG2 W%1 H%2 F%3:%4 Ip A1:1 C444 XCOLORRANGE=LIMITED\n")
                                  .arg(FrameSize.width()).arg(FrameSize.height())
                                  .arg(1000 / common).arg(Interval / common).toLatin1();
    Put(header.constData(), header.size());
}

void TY4mWriter::Write(const QImage& Frame)
{
    const QImage picture = Frame.convertToFormat(QImage::Format_RGB32);
    const int area = FFrameSize.width() * FFrameSize.height();
    auto* y = reinterpret_cast<uchar*>(FPlanes.data());
    uchar* cb = y + area;
    uchar* cr = cb + area;
    for (int row = 0; row < FFrameSize.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
        for (int column = 0; column < FFrameSize.width(); ++column, ++y, ++cb, ++cr) {
            const int red = qRed(line[column]);
            const int green = qGreen(line[column]);
            const int blue = qBlue(line[column]);
            // BT.601 in 8-bit fixed point, limited range.
            *y = static_cast<uchar>(((66 * red + 129 * green + 25 * blue + 128) >> 8) + 16);
            *cb = static_cast<uchar>(((-38 * red - 74 * green + 112 * blue + 128) >> 8) + 128);
            *cr = static_cast<uchar>(((112 * red - 94 * green - 18 * blue + 128) >> 8) + 128);
        }
    }
    Put("FRAME\n", 6);
    Put(FPlanes.constData(), FPlanes.size());
}

void TY4mWriter::Commit()
{
    // Standard output is written unbuffered: all of it has gone out.
    if (FFile)
        FFile->Commit();
}

void TY4mWriter::Put(const char* Data, qint64 Size)
{
    if (!FFile) {
        PutToStandardOutput(Data, Size);
        return;
    }
    if (!FFile->Write(Data, Size))
        throw TCommandError(QStringLiteral("cannot write '%1': %2").arg(FPath, FFile->ErrorString()));
}

void TY4mWriter::PutToStandardOutput(const char* Data, qint64 Size)
{
    // A blocking write to a pipe or socket whose reader has stopped would
    // wait past every stop signal (the handlers restart it). So there each
    // piece waits for room in turns of 100 ms, checking for a stop between
    // them, and is no larger than what the room takes without waiting.
    while (Size > 0) {
        qint64 piece = Size;
        if (FStandardOutputWaits) {
            pollfd output{STDOUT_FILENO, POLLOUT, 0};
            const int ready = ::poll(&output, 1, 100);
            FCheckStop();
            if (ready < 0 && errno != EINTR)
                throw TCommandError(QStringLiteral("cannot write '-': %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            if (ready <= 0)
                continue;
            piece = std::min<qint64>(Size, RoomInStandardOutput());
        }
        const ssize_t written = ::write(STDOUT_FILENO, Data, piece);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw TCommandError(QStringLiteral("cannot write '-': %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        Data += written;
        Size -= written;
    }
}

qint64 TY4mWriter::RoomInStandardOutput() const
{
    // A pipe tells how much it holds; a socket, or a pipe that does not,
    // takes a pipe's atomic piece once it polls writable.
    int held = 0;
    if (FPipeCapacity > 0 && ::ioctl(STDOUT_FILENO, FIONREAD, &held) == 0 && FPipeCapacity - held >= PIPE_BUF)
        return FPipeCapacity - held;
    return PIPE_BUF;
}
