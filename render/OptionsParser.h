#pragma once

#include "RenderOptions.h"

#include <QCommandLineParser>
#include <QStringList>

// Turns the command line into render options.
class TOptionsParser
{
public:
    TOptionsParser();

    // Reads the arguments, the program's name first, and the lines file if one
    // is named. Throws TRenderError for a bad option or an unreadable file.
    // After --help or --list-fonts nothing else is checked.
    TRenderOptions Parse(const QStringList& Arguments);
    bool HelpRequested() const;
    QString HelpText() const;
    bool FontListRequested() const;

private:
    QCommandLineParser FParser;
};
