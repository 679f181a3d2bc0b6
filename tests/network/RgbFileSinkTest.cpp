#include <DotTicker/DdpSink.h>
#include <DotTicker/LedOutput.h>
#include <DotTicker/OutputKind.h>
#include <DotTicker/OutputOptions.h>
#include <DotTicker/RgbFileSink.h>

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using DotTicker::DotFrame;
using DotTicker::RgbFileSink;

namespace {

// A frame of Columns × Rows dots, each of a colour of its own from Seed.
DotFrame Frame(int Columns, int Rows, int Seed)
{
    DotFrame frame(Columns, Rows, qRgb(0, 0, 0), qRgb(0, 0, 0));
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            frame.setDot(column, row, qRgb(column + Seed, row + Seed, column * row % 256), qRgb(0, 0, 0), qRgb(0, 0, 0));
    return frame;
}

// The frame as raw video: three bytes a dot, row by row from the top-left.
QByteArray RawRgb(const DotFrame& Frame)
{
    QByteArray raw;
    for (int row = 0; row < Frame.rows(); ++row) {
        for (int column = 0; column < Frame.columns(); ++column) {
            const QRgb color = Frame.color(column, row);
            raw += char(qRed(color));
            raw += char(qGreen(color));
            raw += char(qBlue(color));
        }
    }
    return raw;
}

// Frames of LED bytes as a sink gets them, each byte of its own.
QByteArray Leds(qsizetype Size, char Seed)
{
    QByteArray leds(Size, Qt::Uninitialized);
    for (qsizetype byte = 0; byte < Size; ++byte)
        leds[byte] = char(Seed + byte % 251);
    return leds;
}

QByteArray Contents(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails the test on any error the sink reports.
void ExpectNoErrors(DotTicker::FrameSink& Sink)
{
    QObject::connect(&Sink, &DotTicker::FrameSink::sendFailed, [](const QString& Reason) {
        ADD_FAILURE() << Reason.toStdString();
    });
}

// The read end of a FIFO of the test's own, opened without waiting, that
// holds 64 KiB whatever the system's page size.
class FifoReader
{
public:
    explicit FifoReader(const QString& Path)
        : m_descriptor(::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_descriptor >= 0) {
            EXPECT_EQ(::fcntl(m_descriptor, F_SETPIPE_SZ, 65536), 65536);
        }
    }
    ~FifoReader() { close(); }

    bool isOpen() const { return m_descriptor >= 0; }
    void close()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

    // Size bytes, or fewer after 10 s. The event loop runs in between, so
    // that a sink writes what the FIFO had no room for.
    QByteArray read(qsizetype Size)
    {
        QByteArray data;
        const QDeadlineTimer deadline(10000);
        while (data.size() < Size && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            pollfd readable {m_descriptor, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            QByteArray chunk(Size - data.size(), Qt::Uninitialized);
            const ssize_t count = ::read(m_descriptor, chunk.data(), size_t(chunk.size()));
            if (count > 0)
                data += chunk.left(count);
        }
        return data;
    }

    // Nothing more to read: the writer has written no more than was read.
    bool isDrained()
    {
        QCoreApplication::processEvents();
        char byte;
        return ::read(m_descriptor, &byte, 1) <= 0;
    }

private:
    int m_descriptor;
};

class RgbFileSinkTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    QString makeFifo()
    {
        const QString path = m_directory.filePath(QStringLiteral("frames.rgb"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

    QTemporaryDir m_directory;
};

// The output the table registers as rgb-out, asked for with Path.
std::unique_ptr<DotTicker::FrameSink> SinkFromTable(const QString& Path)
{
    const auto& kinds = DotTicker::outputKinds();
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [](const DotTicker::OutputKind& Kind) {
        return Kind.name == QStringLiteral("rgb-out");
    });
    if (kind == kinds.end()) {
        ADD_FAILURE() << "no rgb-out in the table";
        return nullptr;
    }
    EXPECT_FALSE(kind->wired) << "raw video is the frame as it is, not wired";
    QCommandLineParser parser;
    parser.addOption(kind->option());
    if (!parser.parse({QStringLiteral("program"), QStringLiteral("--rgb-out"), Path})) {
        ADD_FAILURE() << parser.errorText().toStdString();
        return nullptr;
    }
    const DotTicker::SinkFactory makeSink = kind->read(DotTicker::OutputOptions(parser, 6));
    return makeSink ? makeSink({QHostAddress(), 0, Path}) : nullptr;
}

// A file replaced at the start gets every frame whole, one after the other,
// row by row from the top-left dot as RGB.
TEST_F(RgbFileSinkTest, AFileGetsEveryFrameAsRawRgb)
{
    const QString path = m_directory.filePath(QStringLiteral("frames.rgb"));
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly) && older.write("an older file, longer than the frames") > 0);
    older.close();
    std::unique_ptr<DotTicker::FrameSink> sink = SinkFromTable(path);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->name(), QStringLiteral("raw RGB to %1").arg(path));
    EXPECT_EQ(Contents(path), QByteArray()) << "the file is emptied when the output opens";
    ExpectNoErrors(*sink);

    qint64 now = 0;
    auto output = std::make_unique<TLedOutput>(TDotMapping(), 10);
    output->SetClock([&now] { return now; });
    output->AddSink(std::move(sink));
    const DotFrame frames[] = {Frame(3, 2, 10), Frame(3, 2, 20), Frame(3, 2, 30)};
    for (const DotFrame& frame : frames) {
        output->Present(frame);
        now += 100;
    }
    output.reset();
    EXPECT_EQ(Contents(path), RawRgb(frames[0]) + RawRgb(frames[1]) + RawRgb(frames[2]));
    EXPECT_EQ(RawRgb(frames[0]).left(6), QByteArray("\x0a\x0a\x00\x0b\x0a\x00", 6)) << "the test's own frame";
}

// A FIFO read as frames come: a frame larger than the FIFO holds is written
// as the reader makes room, from the event loop, the sink busy until it is
// all written; then the next.
TEST_F(RgbFileSinkTest, AFifoGetsWholeFramesAsTheReaderTakesThem)
{
    const QString path = makeFifo();
    FifoReader reader(path);
    ASSERT_TRUE(reader.isOpen());
    RgbFileSink sink(path);
    ExpectNoErrors(sink);
    const QByteArray large = Leds(300000, 'a');  // more than the FIFO holds
    const QByteArray small = Leds(30, 'A');

    sink.send(large);
    EXPECT_TRUE(sink.isBusy()) << "a frame larger than the FIFO went in at once";
    EXPECT_EQ(reader.read(large.size()), large);
    EXPECT_FALSE(sink.isBusy());
    sink.send(small);
    EXPECT_FALSE(sink.isBusy());
    EXPECT_EQ(reader.read(small.size()), small);
    EXPECT_TRUE(reader.isDrained());
}

// Without a reader nothing waits and nothing is an error: frames are
// dropped. A reader that comes gets whole frames from the next one on.
TEST_F(RgbFileSinkTest, AFifoWithoutAReaderDropsFramesUntilOneComes)
{
    const QString path = makeFifo();
    RgbFileSink sink(path);
    ExpectNoErrors(sink);
    sink.send(Leds(300000, 'a'));
    EXPECT_FALSE(sink.isBusy());

    FifoReader reader(path);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_TRUE(reader.isDrained()) << "a frame from before the reader came";
    const QByteArray next = Leds(30, 'b');
    sink.send(next);
    EXPECT_EQ(reader.read(next.size()), next);
    EXPECT_TRUE(reader.isDrained());
}

// A reader that goes away in the middle of a frame neither ends the program
// (the test's own has SIGPIPE's default, which would) nor is an error: the
// rest of the frame is dropped, and the next reader gets whole frames.
TEST_F(RgbFileSinkTest, AReaderThatGoesAwayIsNoErrorAndTheNextGetsWholeFrames)
{
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL) << "the test program ignores SIGPIPE: this test would prove nothing";
    const QString path = makeFifo();
    auto reader = std::make_unique<FifoReader>(path);
    RgbFileSink sink(path);
    ExpectNoErrors(sink);
    const QByteArray large = Leds(300000, 'a');
    sink.send(large);
    ASSERT_EQ(reader->read(1000), large.left(1000));
    ASSERT_TRUE(sink.isBusy());
    reader.reset();

    const QDeadlineTimer deadline(10000);
    while (sink.isBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_FALSE(sink.isBusy()) << "the rest of the frame is still waiting for the reader that went";
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "a SIGPIPE left pending";

    sink.send(Leds(30, 'b'));  // no reader: dropped
    reader = std::make_unique<FifoReader>(path);
    const QByteArray next = Leds(30, 'c');
    sink.send(next);
    EXPECT_EQ(reader->read(next.size()), next);
    EXPECT_TRUE(reader->isDrained());
}

// A reader that stops reading holds up neither the show nor the other
// outputs: its frames are skipped whole while the LEDs get every one.
TEST_F(RgbFileSinkTest, AStalledReaderHoldsUpNoOtherOutput)
{
    const QString path = makeFifo();
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    qint64 now = 0;
    QStringList errors;
    TLedOutput output(TDotMapping(), 10);
    output.SetClock([&now] { return now; });
    QObject::connect(&output, &TLedOutput::sendFailed, [&](const QString& Message) { errors += Message; });
    FifoReader stalled(path);  // never reads; goes before the output closes
    output.AddSink(std::make_unique<RgbFileSink>(path));
    output.AddSink(std::make_unique<TDdpSink>(QHostAddress::LocalHost, receiver.localPort()));

    for (int frame = 0; frame < 20; ++frame) {
        const DotFrame dots = Frame(200, 100, frame);  // 60,000 bytes: the FIFO fills after a frame
        output.Present(dots);
        now += 100;
        QByteArray leds;
        while (leds.size() < 60000 && (receiver.hasPendingDatagrams() || receiver.waitForReadyRead(2000)))
            leds += receiver.receiveDatagram().data().mid(10);
        ASSERT_EQ(leds, RawRgb(dots)) << "frame " << frame;
    }
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("raw RGB to %1: ").arg(path))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("skipped whole"))) << errors[0].toStdString();
}

// A file that cannot take a whole frame (here: the process's file size
// limit; a full disk alike) keeps the frames before it, whole, says why
// once, and takes the next frames when it can again.
TEST_F(RgbFileSinkTest, AFailedWriteLeavesWholeFrames)
{
    const QString path = m_directory.filePath(QStringLiteral("frames.rgb"));
    RgbFileSink sink(path);
    QStringList errors;
    QObject::connect(&sink, &RgbFileSink::sendFailed, [&](const QString& Reason) { errors += Reason; });
    const QByteArray frames[] = {Leds(1000, 'a'), Leds(1000, 'b'), Leds(1000, 'c'), Leds(1000, 'd')};

    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lower {2500, limit.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
    sink.send(frames[0]);
    sink.send(frames[1]);
    sink.send(frames[2]);  // 500 of its bytes fit
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(sink.isBusy());
    EXPECT_EQ(Contents(path).size(), 2000);
    EXPECT_TRUE(Contents(path) == frames[0] + frames[1]);
    EXPECT_EQ(errors, QStringList {qt_error_string(EFBIG)});
    sink.send(frames[3]);
    EXPECT_EQ(Contents(path).size(), 3000);
    EXPECT_TRUE(Contents(path) == frames[0] + frames[1] + frames[3]);
}

struct TBadPath
{
    const char* Name;
    const char* Path;     // under the test's directory
    const char* Reason;
};

void PrintTo(const TBadPath& Case, std::ostream* Stream) { *Stream << Case.Name; }

class BadPath : public testing::TestWithParam<TBadPath>
{
};

// A path that cannot be written is refused when the options are read, before
// anything is made or emptied.
TEST_P(BadPath, IsRefusedWithTheReason)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("directory")));
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("locked")));
    ASSERT_EQ(::chmod(QFile::encodeName(directory.filePath(QStringLiteral("locked"))).constData(), 0500), 0);
    if (GetParam().Reason == std::string("permission denied") && ::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const QString path = *GetParam().Path ? directory.filePath(QString::fromUtf8(GetParam().Path)) : QString();
    try {
        SinkFromTable(path);
        ADD_FAILURE() << "accepted";
    } catch (const DotTicker::OutputError& error) {
        EXPECT_EQ(std::string(error.what()), QStringLiteral("--rgb-out: cannot write '%1': %2")
                                                 .arg(path, QString::fromUtf8(GetParam().Reason)).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(RgbFileSink, BadPath, testing::Values(
    TBadPath{"Empty", "", "no path"},
    TBadPath{"Directory", "directory", "it is a directory"},
    TBadPath{"NoSuchDirectory", "missing/frames.rgb", "no such directory"},
    TBadPath{"LockedDirectory", "locked/frames.rgb", "permission denied"}));

} // namespace
