#pragma once

#include "MonitorOptions.h"

#include <QCommandLineParser>
#include <QStringList>

// Turns the monitor's command line into options.
class MonitorOptionsParser
{
public:
    MonitorOptionsParser();

    // Reads the arguments, the program's name first. Throws TCommandError for
    // a bad option. After --help or --version nothing else is checked.
    MonitorOptions parse(const QStringList& arguments);

    bool wordsRequested() const;
    // The help text, or the program's name and version.
    QString words() const;

private:
    int integer(const QString& name, int minimum, int maximum, int defaultValue) const;
    int choice(const QString& name, const QStringList& choices, int defaultValue) const;

    QCommandLineParser m_parser;
};
