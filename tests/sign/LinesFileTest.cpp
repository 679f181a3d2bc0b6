#include "Sign.h"
#include "Timer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

bool WriteLines(const QString& Path, const QByteArray& Contents)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Contents) == Contents.size();
}

QStringList BoardLines(TDotTicker& Board)
{
    QStringList lines;
    for (int index = 0; index < Board.ShowStrings().Count(); ++index)
        lines << Board.ShowStrings().Strings(index);
    return lines;
}

// A headless sign without LED outputs on a watched lines file. The board's
// ticks are driven by hand.
class LinesFile : public testing::Test
{
protected:
    void SetUp() override
    {
        FPath = FDirectory.filePath(QStringLiteral("lines.txt"));
        ASSERT_TRUE(WriteLines(FPath, "A\nBB\nC\n"));
        TSignOptions options;
        options.Lines = {"A", "BB", "C"};
        options.LinesFile = FPath;
        options.Headless = true;
        options.Rows = 11;
        options.Width = 30;
        options.Interval = 655350;  // the timer never fires by itself
        FSign = std::make_unique<TSign>(options);
        FWarnings = std::make_unique<QSignalSpy>(FSign.get(), &TSign::warning);
        FSign->Board().OnLineNext = [this](TObject*, int Index) { FLinesStarted.push_back(Index); };
        FSign->Start();
    }

    TDotTicker& Board() { return FSign->Board(); }

    void Tick()
    {
        Board().findChild<TTimer*>()->Fire();
    }

    // Ticks until the next line feed.
    void TickToNextLine()
    {
        const size_t started = FLinesStarted.size();
        for (int tick = 0; tick < 1000 && FLinesStarted.size() == started; ++tick)
            Tick();
        ASSERT_GT(FLinesStarted.size(), started);
    }

    QTemporaryDir FDirectory;
    QString FPath;
    std::unique_ptr<TSign> FSign;
    std::unique_ptr<QSignalSpy> FWarnings;
    std::vector<int> FLinesStarted;
};

// New lines take the board's own list in place, as the demonstration
// window's register button does: ShowIndex and ShowCount keep their values,
// and the show goes on with the line after the one on show.
TEST_F(LinesFile, ChangedFileGoesOnAfterTheLineOnShow)
{
    TickToNextLine();
    TickToNextLine();
    ASSERT_EQ(Board().ShowIndex(), 1);

    ASSERT_TRUE(WriteLines(FPath, "W\nX\nY\nZ\n"));
    QTRY_COMPARE_WITH_TIMEOUT(BoardLines(Board()), QStringList({"W", "X", "Y", "Z"}), 5000);
    EXPECT_EQ(Board().ShowIndex(), 1);
    EXPECT_EQ(Board().ShowCount(), 3);

    TickToNextLine();
    EXPECT_EQ(FLinesStarted.back(), 2);
    TickToNextLine();
    EXPECT_EQ(FLinesStarted.back(), 3) << "the fourth new line is shown too";
    EXPECT_EQ(FWarnings->count(), 0);
}

// An editor that saves by writing a new file and renaming it over the old.
TEST_F(LinesFile, ReplacedFileIsReadAndStillWatched)
{
    for (const QByteArray& contents : {QByteArray("P\nQ\n"), QByteArray("R\n")}) {
        const QString saved = FDirectory.filePath(QStringLiteral("lines.txt.new"));
        ASSERT_TRUE(WriteLines(saved, contents));
        // Atomic, as editors do it: the name never goes missing.
        ASSERT_EQ(std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(FPath).constData()), 0);
        QStringList expected = QString::fromUtf8(contents).split(QLatin1Char('\n'));
        expected.removeLast();
        QTRY_COMPARE_WITH_TIMEOUT(BoardLines(Board()), expected, 5000);
    }
    EXPECT_EQ(FWarnings->count(), 0);
}

// A file that vanishes or cannot be read keeps the current lines and is
// reported once; when it comes back its lines are taken, and a second loss
// is reported again.
TEST_F(LinesFile, VanishedOrBadFileKeepsTheLines)
{
    ASSERT_TRUE(QFile::remove(FPath));
    QTRY_COMPARE_WITH_TIMEOUT(FWarnings->count(), 1, 5000);
    EXPECT_TRUE(FWarnings->at(0).at(0).toString().contains(FPath));
    EXPECT_EQ(BoardLines(Board()), QStringList({"A", "BB", "C"}));

    ASSERT_TRUE(WriteLines(FPath, "caf\xe9\n"));  // not UTF-8
    QTest::qWait(300);
    EXPECT_EQ(FWarnings->count(), 1) << "said once until the file can be read again";
    EXPECT_EQ(BoardLines(Board()), QStringList({"A", "BB", "C"}));

    ASSERT_TRUE(WriteLines(FPath, "back\n"));
    QTRY_COMPARE_WITH_TIMEOUT(BoardLines(Board()), QStringList({"back"}), 5000);

    ASSERT_TRUE(WriteLines(FPath, ""));  // no lines
    QTRY_COMPARE_WITH_TIMEOUT(FWarnings->count(), 2, 5000);
    EXPECT_EQ(BoardLines(Board()), QStringList({"back"}));
}

} // namespace
