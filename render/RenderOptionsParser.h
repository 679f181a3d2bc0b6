#pragma once

#include "OptionsParser.h"
#include "RenderOptions.h"

#include <QStringList>

// Turns the renderer's command line into render options.
class TRenderOptionsParser : public TOptionsParser
{
public:
    TRenderOptionsParser();

    // Reads the arguments, the program's name first, and the lines file if one
    // is named. Throws TCommandError for a bad option or an unreadable file.
    // After --help, --version or --list-fonts nothing else is checked.
    TRenderOptions Parse(const QStringList& Arguments);
};
