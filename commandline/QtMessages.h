#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// How a program's log lines look on stderr.
enum class TLogStyle
{
    Plain,         // "dotticker-sign: message", for a pipe or a file a script reads
    Timestamped,   // the local time first, for a person at a terminal
    Journal,       // "<4>message": journald takes the level from the prefix
};

// The style for this process's stderr: Journal when it is the journal's
// stream (JOURNAL_STREAM names its device and inode), Timestamped when it is
// a terminal, else Plain.
TLogStyle StderrLogStyle();

// One line of the log, its line break included: Message's own line breaks
// become spaces. In the journal the level is sd-daemon's prefix: <3> for
// an error (QtCriticalMsg), <4> a warning, <6> news (QtInfoMsg), <7> debug,
// <2> for a fatal error.
QByteArray LogLine(TLogStyle Style, QtMsgType Type, const QString& Program, const QString& Message,
                   const QDateTime& Time);

// Installs the program's message handler: the program's own lines (those
// of LogMessage()) go to stderr in StderrLogStyle(), and Qt's own messages
// (a warning about an unset runtime directory, say) are dropped, so that
// stderr holds only the program's lines; a fatal one, which ends the
// program, is still said. Call it before the application object is made.
void InstallMessageHandler(const char* ProgramName);

// One line of the program's log at a level: QtCriticalMsg for an error,
// QtWarningMsg for a problem it goes on after, QtInfoMsg for news.
void LogMessage(QtMsgType Type, const QString& Message);
