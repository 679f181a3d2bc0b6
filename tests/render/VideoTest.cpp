#include "RenderTestSupport.h"

#include <QStandardPaths>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

const QStringList Show = {"--line", "電光", "--line", "TEST", "--rows", "12", "--width", "90",
                          "--light", "#FF8020", "--dark", "#102040", "--back", "#C0C0C0"};

// The renderer's environment: no screen, and a runtime directory so that
// Qt prints no warning.
QProcessEnvironment RenderEnvironment()
{
    static const QTemporaryDir runtimeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    return environment;
}

// The output of a program, or empty with a failure when it did not end well.
QByteArray Output(const QString& Program, const QStringList& Arguments)
{
    QProcess process;
    process.start(Program, Arguments);
    process.waitForFinished(60000);
    EXPECT_TRUE(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << Program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Y, Cb and Cr planes of a picture as BT.601 in limited range, rounded in
// 8-bit fixed point the way video tools do.
QByteArray YuvPlanes(const QImage& Picture)
{
    const QImage picture = Picture.convertToFormat(QImage::Format_RGB32);
    const qsizetype area = qsizetype(picture.width()) * picture.height();
    QByteArray planes(3 * area, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb rgb = picture.pixel(x, y);
            const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
            const qsizetype at = qsizetype(y) * picture.width() + x;
            planes[at] = char(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            planes[area + at] = char(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            planes[2 * area + at] = char(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
    return planes;
}

// The show as a YUV4MPEG2 stream on standard output, piped into ffmpeg and
// stored losslessly (FFV1), decodes back to the renderer's PNG frames: the
// exact Y, Cb and Cr of every pixel, and RGB within the rounding of the
// conversion; at the show's frame rate, frame for frame.
TEST(Video, StreamThroughFfmpegKeepsEveryFrame)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    ASSERT_FALSE(ffmpeg.isEmpty() || ffprobe.isEmpty()) << "ffmpeg is missing: scripts/install-deps.sh installs it";
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("show.mkv"));

    // 30 ms a tick: 100 frames in 3 seconds.
    const TProgramRun frames = RunRenderProgram(Show + QStringList{"--interval", "30", "-o", dir.filePath("frame.png")});
    ASSERT_EQ(frames.ExitCode, 0) << frames.Errors.toStdString();
    const std::vector<QImage> pictures = LoadPngFrames(dir.path(), QStringLiteral("frame"));
    ASSERT_GT(pictures.size(), 40u);

    QProcess render;
    QProcess encode;
    render.setProcessEnvironment(RenderEnvironment());
    render.setStandardOutputProcess(&encode);
    encode.start(ffmpeg, {"-v", "error", "-f", "yuv4mpegpipe", "-i", "-", "-c:v", "ffv1", "-y", video});
    render.start(QStringLiteral(RENDER_PROGRAM), Show + QStringList{"--interval", "30", "-o", "-"});
    ASSERT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    ASSERT_TRUE(encode.waitForFinished(60000));
    ASSERT_EQ(encode.exitCode(), 0) << encode.readAllStandardError().toStdString();

    const QString stream = QString::fromLatin1(Output(ffprobe, {"-v", "error", "-select_streams", "v:0",
        "-show_entries", "stream=width,height,pix_fmt,r_frame_rate", "-of", "default=noprint_wrappers=1", video}));
    const QSize size = pictures.front().size();
    EXPECT_TRUE(stream.contains(QStringLiteral("width=%1\n").arg(size.width()))) << stream.toStdString();
    EXPECT_TRUE(stream.contains(QStringLiteral("height=%1\n").arg(size.height()))) << stream.toStdString();
    EXPECT_TRUE(stream.contains(QStringLiteral("pix_fmt=yuv444p\n"))) << stream.toStdString();
    EXPECT_TRUE(stream.contains(QStringLiteral("r_frame_rate=100/3\n"))) << stream.toStdString();

    const qsizetype area = qsizetype(size.width()) * size.height();
    const QByteArray yuv = Output(ffmpeg, {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "yuv444p", "-"});
    const QByteArray rgb = Output(ffmpeg, {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(yuv.size(), qsizetype(pictures.size()) * 3 * area);
    ASSERT_EQ(rgb.size(), qsizetype(pictures.size()) * 3 * area);
    for (size_t number = 0; number < pictures.size(); ++number) {
        const QImage& picture = pictures[number];
        EXPECT_EQ(yuv.mid(qsizetype(number) * 3 * area, 3 * area), YuvPlanes(picture)) << "frame " << number + 1;
        int worst = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected = picture.pixel(x, y);
                const auto* decoded = reinterpret_cast<const uchar*>(rgb.constData()) + qsizetype(number) * 3 * area
                                      + 3 * (qsizetype(y) * size.width() + x);
                worst = std::max({worst, std::abs(decoded[0] - qRed(expected)), std::abs(decoded[1] - qGreen(expected)),
                                  std::abs(decoded[2] - qBlue(expected))});
            }
        }
        EXPECT_LE(worst, 3) << "frame " << number + 1 << ": a colour decoded that far from the picture's";
    }
}

// A .y4m output file holds the same stream as standard output.
TEST(Video, FileHoldsTheStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.y4m"));
    const TProgramRun toFile = RunRenderProgram({"--line", "A", "--width", "30", "--interval", "40", "-o", path});
    ASSERT_EQ(toFile.ExitCode, 0) << toFile.Errors.toStdString();
    const QByteArray file = ReadFile(path);
    EXPECT_TRUE(file.startsWith("YUV4MPEG2 W30 H33 F25:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\nFRAME\n"));

    QProcess render;
    render.setProcessEnvironment(RenderEnvironment());
    render.start(QStringLiteral(RENDER_PROGRAM), {"--line", "A", "--width", "30", "--interval", "40", "-o", "-"});
    ASSERT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.readAllStandardOutput(), file);
}

} // namespace
