#include "QtMessages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "DEVICE:INODE" of what Descriptor is open on, as systemd puts it in JOURNAL_STREAM.
QByteArray DeviceAndInode(int Descriptor)
{
    struct stat status {};
    EXPECT_EQ(::fstat(Descriptor, &status), 0);
    return QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino));
}

TEST(Log, LinesCarryTheirLevelOrTheirTime)
{
    const QDateTime time(QDate(2026, 12, 15), QTime(4, 5, 6, 78));
    struct TCase
    {
        TLogStyle Style;
        QtMsgType Type;
        QByteArray Line;
    };
    const TCase cases[] = {
        {TLogStyle::Journal, QtCriticalMsg, "<3>cannot read lines.txt\n"},
        {TLogStyle::Journal, QtWarningMsg, "<4>cannot read lines.txt\n"},
        {TLogStyle::Journal, QtInfoMsg, "<6>cannot read lines.txt\n"},
        {TLogStyle::Journal, QtDebugMsg, "<7>cannot read lines.txt\n"},
        {TLogStyle::Journal, QtFatalMsg, "<2>cannot read lines.txt\n"},
        {TLogStyle::Timestamped, QtWarningMsg, "2026-12-15 04:05:06.078 dotticker-sign: cannot read lines.txt\n"},
        {TLogStyle::Plain, QtCriticalMsg, "dotticker-sign: cannot read lines.txt\n"},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(LogLine(test.Style, test.Type, QStringLiteral("dotticker-sign"), QStringLiteral("cannot read lines.txt"), time), test.Line);
    // One message, one line: the journal would take a second line as a message of its own, without its level.
    EXPECT_EQ(LogLine(TLogStyle::Journal, QtWarningMsg, QStringLiteral("dotticker-sign"), QStringLiteral("two\nlines"), time),
              QByteArray("<4>two lines\n"));
}

TEST(Log, TheJournalIsKnownByItsStream)
{
    const QByteArray earlier = qgetenv("JOURNAL_STREAM");
    qputenv("JOURNAL_STREAM", DeviceAndInode(STDERR_FILENO));
    EXPECT_EQ(StderrLogStyle(), TLogStyle::Journal);
    // Inherited by a child whose stderr goes elsewhere: not the journal.
    qputenv("JOURNAL_STREAM", DeviceAndInode(STDERR_FILENO) + '1');
    EXPECT_NE(StderrLogStyle(), TLogStyle::Journal);
    qputenv("JOURNAL_STREAM", "");
    EXPECT_NE(StderrLogStyle(), TLogStyle::Journal);
    qputenv("JOURNAL_STREAM", earlier);
}

// The sign's own lines go through the handler: an error with its level,
// when its stderr is the stream JOURNAL_STREAM names (here a file), and
// Qt's own messages not at all.
TEST(Log, TheSignWritesForTheJournal)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("stderr"));
    QFile errors(path);
    ASSERT_TRUE(errors.open(QIODevice::WriteOnly));
    QProcess sign;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("JOURNAL_STREAM"), QString::fromLatin1(DeviceAndInode(errors.handle())));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));   // Qt warns about it: that is dropped
    sign.setProcessEnvironment(environment);
    sign.setStandardErrorFile(path, QIODevice::Append);
    sign.start(QStringLiteral(SIGN_PROGRAM), {QStringLiteral("--headless"), QStringLiteral("--rows"), QStringLiteral("0")});
    ASSERT_TRUE(sign.waitForFinished(30000));
    EXPECT_EQ(sign.exitCode(), 2);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("<3>--rows: ")) << text.toStdString();
    EXPECT_EQ(text.count('\n'), 1) << text.toStdString();
}

} // namespace
