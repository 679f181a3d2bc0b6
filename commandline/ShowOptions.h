#pragma once

#include "ShowSettings.h"

#include <QCommandLineParser>
#include <QStringList>

// The command-line options of a show: --line, --lines-file, --rows, --width,
// --interval, --light, --dark, --back, --loops, --font, --list-fonts and
// --chain-offset.
// Errors throw TCommandError.
class TShowOptions
{
public:
    // Adds the options to Parser; the help names the defaults of Defaults. A
    // Defaults.Loops of 0 means the show loops until it is ended.
    static void Add(QCommandLineParser& Parser, const TShowSettings& Defaults);
    // Reads the options from a parser that has parsed the command line, and
    // the lines file if one is named. What is not given keeps its default.
    static TShowSettings Read(const QCommandLineParser& Parser, const TShowSettings& Defaults);

    // The lines of a UTF-8 text file: one per text line, a final line break
    // adds none, a byte order mark and carriage returns are dropped. A file
    // larger than 16 MiB (read no further) or with a line longer than
    // 1,000,000 characters is an error, and so is a path that names anything
    // but a regular file (a FIFO, a device, a directory): it is found out at
    // once, never waited on.
    static QStringList ReadLinesFile(const QString& Path);

    // The value of a whole-number option, Default when it is not given.
    static int Integer(const QCommandLineParser& Parser, const QString& Name, int Minimum, int Maximum, int Default);
    // The value of a colour option given as #RRGGBB, Default when it is not given.
    static TColor Color(const QCommandLineParser& Parser, const QString& Name, TColor Default);

    // The value of --font: a font file (a path with a '/') that Qt can read
    // (see TFontFile::Read for the files refused), an installed dot face's
    // name, or a family that Qt knows; Default when it is not given.
    static QString Font(const QCommandLineParser& Parser, const QString& Default);
    // Whether --list-fonts was given: the program then prints FontList() and ends.
    static bool FontListRequested(const QCommandLineParser& Parser);
    // The installed dot faces, one a line after a line of headings: name,
    // pixel size (the rows it fills), weight, the scripts it draws (see
    // TDotFace::Scripts; "-" for none of them) and the file or family it
    // comes from.
    static QString FontList();
};
