#include "RgbFileSink.h"

#include "OutputKind.h"
#include "OutputOptions.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DotTicker {

namespace {

// write() that fails with EPIPE where the reader of a FIFO has gone, instead
// of raising SIGPIPE, which would end a program that has not ignored it.
ssize_t writeWithoutSigpipe(int descriptor, const char* data, size_t size)
{
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, &sigpipe, &blocked);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    const ssize_t written = ::write(descriptor, data, size);
    const int error = errno;
    // The SIGPIPE this write raised is taken back, not one raised elsewhere.
    if (written < 0 && error == EPIPE && !wasPending) {
        const timespec now {};
        sigtimedwait(&sigpipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &blocked, nullptr);
    errno = error;
    return written;
}

// Why a file or FIFO cannot be written at path, found before anything is
// made or emptied; empty when it can.
QString unwritableReason(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no path");
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("it is a directory");
    const QFileInfo directory(file.absolutePath());
    if (!file.exists() && !directory.isDir())
        return QStringLiteral("no such directory");
    if (!(file.exists() ? file : directory).isWritable())
        return QStringLiteral("permission denied");
    return QString();
}

} // namespace

RgbFileSink::RgbFileSink(const QString& path, QObject* parent)
    : FrameSink(parent)
    , m_path(path)
{
    open();
}

RgbFileSink::~RgbFileSink()
{
    // Bounded: a reader that has stopped reading must not hold the program.
    const QDeadlineTimer deadline(2000);
    while (isBusy() && !deadline.hasExpired()) {
        pollfd writable {m_descriptor, POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(deadline.remainingTime()));
        writeQueued();
    }
    close();
}

void RgbFileSink::send(const QByteArray& leds)
{
    if (m_descriptor < 0 && !open())
        return;
    m_queued.append(leds);
    writeQueued();
}

bool RgbFileSink::isBusy() const
{
    return m_written < m_queued.size();
}

QString RgbFileSink::name() const
{
    return QStringLiteral("raw RGB to %1").arg(m_path);
}

bool RgbFileSink::open()
{
    // Without waiting: a FIFO without a reader fails at once (ENXIO), and its
    // frames are dropped until one opens it.
    m_descriptor = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (m_descriptor < 0) {
        if (errno != ENXIO)
            emit sendFailed(qt_error_string(errno));
        return false;
    }
    struct stat status {};
    m_isFile = ::fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode);
    m_wholeFrames = 0;
    m_writable = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &RgbFileSink::writeQueued);
    return true;
}

void RgbFileSink::writeQueued()
{
    while (isBusy()) {
        const ssize_t written = writeWithoutSigpipe(m_descriptor, m_queued.constData() + m_written,
                                                    size_t(m_queued.size() - m_written));
        if (written >= 0) {
            m_written += written;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            m_writable->setEnabled(true);
            return;
        } else if (errno != EINTR) {
            fail(errno);
            return;
        }
    }
    m_wholeFrames += m_queued.size();
    m_queued.resize(0);  // keeps its capacity for the next frame
    m_written = 0;
    m_writable->setEnabled(false);
}

void RgbFileSink::fail(int error)
{
    m_queued.resize(0);
    m_written = 0;
    if (m_isFile) {
        // Only whole frames stay: the part of this one written is cut off.
        if (::ftruncate(m_descriptor, m_wholeFrames) != 0 || ::lseek(m_descriptor, m_wholeFrames, SEEK_SET) < 0)
            error = errno;
        m_writable->setEnabled(false);
    } else {
        // The FIFO's reader has gone: the next frame opens it again.
        close();
    }
    if (error != EPIPE)
        emit sendFailed(qt_error_string(error));
}

void RgbFileSink::close()
{
    if (m_descriptor < 0)
        return;
    delete m_writable;
    m_writable = nullptr;
    ::close(m_descriptor);
    m_descriptor = -1;
    m_queued.resize(0);
    m_written = 0;
}

OutputKind rgbFileOutputKind()
{
    return {
        .name = QStringLiteral("rgb-out"),
        .title = QStringLiteral("raw RGB frames"),
        .target = OutputKind::Target::Path,
        .defaultPort = 0,
        .families = {},
        .help = QStringLiteral("Writes every frame to PATH, a file (replaced) or a FIFO, as raw video: three bytes (RGB) a dot, "
                               "row by row from the top-left dot, not wired by the mapping options. "
                               "ffplay -f rawvideo -pixel_format rgb24 -video_size COLUMNSxROWS PATH shows it."),
        .wired = false,
        .options = {},
        .read = [](const OutputOptions& options) -> SinkFactory {
            if (!options.isSet(QStringLiteral("rgb-out")))
                return {};
            const QString path = options.value(QStringLiteral("rgb-out"));
            if (const QString reason = unwritableReason(path); !reason.isEmpty())
                throw OutputError(QStringLiteral("--rgb-out: cannot write '%1': %2").arg(path, reason));
            return [](const OutputTarget& target) { return std::make_unique<RgbFileSink>(target.path); };
        },
    };
}

} // namespace DotTicker
