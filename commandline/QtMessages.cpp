#include "QtMessages.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program's own lines go through Qt's messages in this category.
constexpr char ProgramCategory[] = "dotticker";

const char* programName = "";
TLogStyle stderrStyle = TLogStyle::Plain;

// sd-daemon(3)'s SD_CRIT, SD_ERR, SD_WARNING, SD_INFO and SD_DEBUG.
int JournalLevel(QtMsgType Type)
{
    switch (Type) {
    case QtFatalMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtWarningMsg:
        return 4;
    case QtInfoMsg:
        return 6;
    case QtDebugMsg:
        break;
    }
    return 7;
}

void HandleMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    const bool isOwn = qstrcmp(Context.category, ProgramCategory) == 0;
    if (!isOwn && Type != QtFatalMsg)
        return;
    const QString text = isOwn ? Message : QStringLiteral("Qt: ") + Message.simplified();
    const QByteArray line = LogLine(stderrStyle, Type, QString::fromLocal8Bit(programName), text, QDateTime::currentDateTime());
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

TLogStyle StderrLogStyle()
{
    // "DEVICE:INODE" of the stream systemd connected to the journal; a
    // child whose stderr went elsewhere inherits the variable, not the stream.
    const QByteArray journal = qgetenv("JOURNAL_STREAM");
    struct stat status {};
    if (!journal.isEmpty() && ::fstat(STDERR_FILENO, &status) == 0
        && journal == QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino)))
        return TLogStyle::Journal;
    return ::isatty(STDERR_FILENO) ? TLogStyle::Timestamped : TLogStyle::Plain;
}

QByteArray LogLine(TLogStyle Style, QtMsgType Type, const QString& Program, const QString& Message, const QDateTime& Time)
{
    QByteArray text = Message.toUtf8();
    text.replace('\n', ' ');
    QByteArray line;
    if (Style == TLogStyle::Journal)
        line = '<' + QByteArray::number(JournalLevel(Type)) + '>' + text;
    else if (Style == TLogStyle::Timestamped)
        line = Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8() + Program.toUtf8() + ": " + text;
    else
        line = Program.toUtf8() + ": " + text;
    return line + '\n';
}

void InstallMessageHandler(const char* ProgramName)
{
    programName = ProgramName;
    stderrStyle = StderrLogStyle();
    qInstallMessageHandler(HandleMessage);
}

void LogMessage(QtMsgType Type, const QString& Message)
{
    const QMessageLogger logger(nullptr, 0, nullptr, ProgramCategory);
    const QByteArray text = Message.toUtf8();
    switch (Type) {
    case QtFatalMsg:
    case QtCriticalMsg:
        logger.critical("%s", text.constData());
        break;
    case QtWarningMsg:
        logger.warning("%s", text.constData());
        break;
    case QtInfoMsg:
        logger.info("%s", text.constData());
        break;
    case QtDebugMsg:
        logger.debug("%s", text.constData());
        break;
    }
}
