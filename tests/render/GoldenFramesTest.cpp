#include "RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The expected frames in golden/ were written by
//   dotticker-render --line 電光 --line A1 --rows 12 --width 36
//       --light '#FF0000' --dark '#800000' --back '#808080' -o golden/frame.png
// and checked by eye: two lines enter at the right edge, one dot column per
// frame, and blank columns leave the board empty at the end.
const QStringList GoldenShow = {"--line", "電光", "--line", "A1", "--rows", "12", "--width", "36",
                                "--light", "#FF0000", "--dark", "#800000", "--back", "#808080"};

TEST(GoldenFrames, RendererWritesTheExpectedFrames)
{
    const std::vector<QImage> expected = LoadPngFrames(QStringLiteral(GOLDEN_DIR), QStringLiteral("frame"));
    ASSERT_GT(expected.size(), 40u);  // the lines' columns and 13 blank ones
    QTemporaryDir dir;

    const TProgramRun run = RunRenderProgram(GoldenShow + QStringList{"-o", dir.filePath("frame.png")});

    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const std::vector<QImage> frames = LoadPngFrames(dir.path(), QStringLiteral("frame"));
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        ASSERT_EQ(frames[frame].size(), expected[frame].size()) << "frame " << frame + 1;
        for (int y = 0; y < frames[frame].height(); ++y)
            for (int x = 0; x < frames[frame].width(); ++x)
                ASSERT_EQ(frames[frame].pixel(x, y), expected[frame].pixel(x, y))
                    << "frame " << frame + 1 << " at " << x << ", " << y;
    }
}

} // namespace
