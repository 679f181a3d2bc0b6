#include "Sign.h"


#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

bool WriteLines(const QString& Path, const QByteArray& Contents)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Contents) == Contents.size();
}

QStringList BoardLines(const DotTicker::OffscreenShow& Board)
{
    return Board.lines();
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
        Start();
    }

    // Starts the sign on FPath, which holds A, BB and C.
    void Start()
    {
        TSignOptions options;
        options.Lines = {"A", "BB", "C"};
        options.LinesFile = FPath;
        options.Headless = true;
        options.Rows = 11;
        options.Width = 30;
        options.Interval = 655350;  // the timer never fires by itself
        FSign = std::make_unique<TSign>(options);
        FWarnings = std::make_unique<QSignalSpy>(FSign.get(), &TSign::warning);
        QObject::connect(&FSign->Board(), &DotTicker::OffscreenShow::lineStarted,
                         [this](int Index) { FLinesStarted.push_back(Index); });
        FSign->Start();
    }

    DotTicker::OffscreenShow& Board() { return FSign->Board(); }

    // Waits, handling events, for the board to hold Expected: the watcher
    // takes a change within 1.5 s; 30 s leave room for a busy machine.
    testing::AssertionResult LinesBecome(const QStringList& Expected)
    {
        if (QTest::qWaitFor([&] { return BoardLines(Board()) == Expected; }, 30000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "after 30 s the board holds " << BoardLines(Board()).join('|').toStdString()
                                           << ", not " << Expected.join('|').toStdString();
    }

    // Waits, handling events, for Count warnings in all (30 s at most, as above).
    testing::AssertionResult WarningsBecome(int Count)
    {
        if (QTest::qWaitFor([&] { return FWarnings->count() == Count; }, 30000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "after 30 s " << FWarnings->count() << " warnings, not " << Count;
    }

    void Tick()
    {
        Board().tick();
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
// window's register button does: the line on show keeps its index, and the
// show goes on with the line after it.
TEST_F(LinesFile, ChangedFileGoesOnAfterTheLineOnShow)
{
    TickToNextLine();
    TickToNextLine();
    ASSERT_EQ(Board().currentLine(), 1);

    ASSERT_TRUE(WriteLines(FPath, "W\nX\nY\nZ\n"));
    ASSERT_TRUE(LinesBecome(QStringList({"W", "X", "Y", "Z"})));
    EXPECT_EQ(Board().currentLine(), 1);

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
        ASSERT_TRUE(LinesBecome(expected));
    }
    EXPECT_EQ(FWarnings->count(), 0);
}

// A file that vanishes or cannot be read keeps the current lines and is
// reported once; when it comes back its lines are taken, and a second loss
// is reported again.
TEST_F(LinesFile, VanishedOrBadFileKeepsTheLines)
{
    ASSERT_TRUE(QFile::remove(FPath));
    ASSERT_TRUE(WarningsBecome(1));
    EXPECT_TRUE(FWarnings->at(0).at(0).toString().contains(FPath));
    EXPECT_EQ(BoardLines(Board()), QStringList({"A", "BB", "C"}));

    ASSERT_TRUE(WriteLines(FPath, "caf\xe9\n"));  // not UTF-8
    QTest::qWait(300);
    EXPECT_EQ(FWarnings->count(), 1) << "said once until the file can be read again";
    EXPECT_EQ(BoardLines(Board()), QStringList({"A", "BB", "C"}));

    ASSERT_TRUE(WriteLines(FPath, "back\n"));
    ASSERT_TRUE(LinesBecome(QStringList({"back"})));

    ASSERT_TRUE(WriteLines(FPath, ""));  // no lines
    ASSERT_TRUE(WarningsBecome(2));
    EXPECT_EQ(BoardLines(Board()), QStringList({"back"}));
}

// Another process holds the old file open (as tail -f does), so the file
// replaced by rename lives on: in-place writes to the new file are still
// followed.
TEST_F(LinesFile, WritesAfterAReplaceAreFollowedWhileTheOldFileIsHeldOpen)
{
    QFile old(FPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QString saved = FDirectory.filePath(QStringLiteral("lines.txt.new"));
    ASSERT_TRUE(WriteLines(saved, "P\n"));
    ASSERT_EQ(std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(FPath).constData()), 0);
    ASSERT_TRUE(LinesBecome(QStringList({"P"})));

    for (const char* contents : {"Q\n", "R\n"}) {
        ASSERT_TRUE(WriteLines(FPath, contents));
        ASSERT_TRUE(LinesBecome(QStringList({QString::fromLatin1(contents).trimmed()})));
    }
    EXPECT_EQ(FWarnings->count(), 0);
}

// A writer that rewrites the file hundreds of times a second does not hold
// its text back: the board takes a newer text while the rewrites go on, and
// the last text once they stop. Each rewrite comes just before the events
// are handled, so the watcher never sees the writer pause, however long the
// machine keeps the test from running; the 30 s are only a bound (the
// watcher reads half a second after the first rewrite).
// A reload that names another lines file shows its lines at once and
// watches it, and no longer the old one.
TEST_F(LinesFile, AReloadMovesTheWatchToTheNewFile)
{
    const QString other = FDirectory.filePath(QStringLiteral("other.txt"));
    ASSERT_TRUE(WriteLines(other, "X\nY\n"));
    TSignOptions options;
    options.Lines = {"X", "Y"};
    options.LinesFile = other;
    options.Headless = true;
    options.Rows = 11;
    options.Width = 30;
    options.Interval = 655350;
    FSign->Reload(options);
    EXPECT_EQ(BoardLines(Board()), (QStringList{"X", "Y"}));

    ASSERT_TRUE(WriteLines(FPath, "OLD\n"));
    ASSERT_TRUE(WriteLines(other, "NEW\n"));
    EXPECT_TRUE(LinesBecome({"NEW"}));
    EXPECT_EQ(FWarnings->count(), 0);
}

TEST_F(LinesFile, RapidRewritesAreTakenWhileTheyGoOn)
{
    const QStringList initial = BoardLines(Board());
    int written = 0;
    const auto rewrite = [&] {
        QThread::msleep(3);  // about 300 rewrites a second
        const bool done = WriteLines(FPath, QByteArray::number(++written) + '\n');
        QCoreApplication::processEvents();
        return done;
    };
    QElapsedTimer storm;
    storm.start();
    while (BoardLines(Board()) == initial && !storm.hasExpired(30000))
        ASSERT_TRUE(rewrite());
    ASSERT_NE(BoardLines(Board()), initial) << "no rewrite was taken during " << written << " rewrites in 30 s";
    for (int more = 0; more < 100; ++more)
        ASSERT_TRUE(rewrite());
    ASSERT_TRUE(LinesBecome(QStringList({QString::number(written)})));
    EXPECT_EQ(FWarnings->count(), 0);
}

// The lines file reached through a symbolic link: the file that the link
// names is deleted and made again with new text.
struct TLinkedFile
{
    const char* Name;
    const char* Link;         // made in the test's directory
    const char* LinkTarget;
    const char* Path;         // the --lines-file path, in the test's directory
};

void PrintTo(const TLinkedFile& Case, std::ostream* Stream) { *Stream << Case.Name; }

class LinkedLinesFile : public LinesFile, public testing::WithParamInterface<TLinkedFile>
{
protected:
    void SetUp() override
    {
        const TLinkedFile& layout = GetParam();
        ASSERT_TRUE(QDir(FDirectory.path()).mkpath(QStringLiteral("target")));
        ASSERT_TRUE(QDir(FDirectory.path()).mkpath(QStringLiteral("watched")));
        FTarget = FDirectory.filePath(QStringLiteral("target/lines.txt"));
        ASSERT_TRUE(WriteLines(FTarget, "A\nBB\nC\n"));
        ASSERT_EQ(::symlink(layout.LinkTarget, QFile::encodeName(FDirectory.filePath(layout.Link)).constData()), 0);
        FPath = FDirectory.filePath(layout.Path);
        Start();
    }

    QString FTarget;
};

TEST_P(LinkedLinesFile, TargetMadeAgainIsFollowed)
{
    ASSERT_TRUE(QFile::remove(FTarget));
    ASSERT_TRUE(WarningsBecome(1));

    ASSERT_TRUE(WriteLines(FTarget, "new\n"));
    ASSERT_TRUE(LinesBecome(QStringList({"new"})));
    ASSERT_TRUE(WriteLines(FTarget, "newer\n"));
    ASSERT_TRUE(LinesBecome(QStringList({"newer"})));
    EXPECT_EQ(FWarnings->count(), 1);
}

// The link on the way is pointed at another directory. Where the link sits
// in a directory that is not watched (the directory link's case) no
// file-system event tells of it, and the once-a-second check finds it.
TEST_P(LinkedLinesFile, ALinkPointedElsewhereIsFollowed)
{
    ASSERT_TRUE(QDir(FDirectory.path()).mkpath(QStringLiteral("other")));
    ASSERT_TRUE(WriteLines(FDirectory.filePath(QStringLiteral("other/lines.txt")), "other\n"));
    const TLinkedFile& layout = GetParam();
    const QString otherTarget = QString::fromLatin1(layout.LinkTarget).replace(QStringLiteral("target"), QStringLiteral("other"));
    const QByteArray newLink = QFile::encodeName(FDirectory.filePath(QStringLiteral("link.new")));
    ASSERT_EQ(::symlink(QFile::encodeName(otherTarget).constData(), newLink.constData()), 0);
    // In one step, as ln -sfn does it with a rename.
    ASSERT_EQ(std::rename(newLink.constData(), QFile::encodeName(FDirectory.filePath(layout.Link)).constData()), 0);

    ASSERT_TRUE(LinesBecome(QStringList({"other"})));
    EXPECT_EQ(FWarnings->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(LinesFile, LinkedLinesFile, testing::Values(
    TLinkedFile{"FileLinkIntoAnotherDirectory", "watched/lines.txt", "../target/lines.txt", "watched/lines.txt"},
    TLinkedFile{"DirectoryLink", "link", "target", "link/lines.txt"}));

} // namespace
