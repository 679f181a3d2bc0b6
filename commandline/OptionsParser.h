#pragma once

#include "ShowSettings.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The start that every program's option parser shares: --help, --version,
// --list-fonts and the show options, and the reading of the command line up
// to the options of the program's own.
class TOptionsParser
{
public:
    bool HelpRequested() const;
    bool VersionRequested() const;
    bool FontListRequested() const;
    // What --help, --version or --list-fonts asks to be printed: the help
    // text, the program's name and version, or the dot faces found.
    QString WordsRequested() const;

protected:
    // Options described by Description, with the show options' defaults.
    TOptionsParser(const QString& Description, const TShowSettings& Defaults);

    // Parses Arguments, the program's name first. Throws TCommandError for a
    // bad option or a word that is no option. False when words are asked for
    // (--help, --version, --list-fonts): nothing else is checked then.
    bool ReadArguments(const QStringList& Arguments);

    QCommandLineParser FParser;
};
