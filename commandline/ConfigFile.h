#pragma once

#include <QCommandLineParser>
#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program's long options kept in a file, for a program that runs for
// months under a service manager rather than from one long command line:
//
//   # the platform's sign
//   sacn = 192.0.2.10
//   line = 1番線 のりば
//   line = 10:42 普通 京都
//   headless = true
//
// One option a line as `key = value`, the key an option's long name without
// its dashes; the value runs to the end of the line, spaces around it
// dropped. A key repeated adds a value, as the option repeated does. An
// option without a value (a switch) takes `true` or `false`. Blank lines
// and lines starting with # are skipped. The file is UTF-8 of at most
// 1 MiB.
//
// What the command line gives wins: an option given there replaces all of
// the file's values of that option.
//
// A secret (a password) is no option, as a command line is there for all to
// see: the program names the keys it takes as secrets and the environment
// variable each one stands for, and the file's value goes there. A file that
// holds one and that others than its owner may read is warned about.
class TConfigFile
{
public:
    // What a program runs with: its arguments, the program's name first, and
    // its environment.
    struct TConfig
    {
        QStringList Arguments;
        QProcessEnvironment Environment;
        QStringList Warnings;   // lines for the user that do not stop the program
    };

    // The option that names the file: --config FILE.
    static QCommandLineOption Option();

    // Arguments with the options of the file that --config names put before
    // them, and Environment with the file's secrets (Secrets: key to
    // environment variable); both unchanged without --config, or when
    // Arguments do not parse (the caller's own parse says why). Parser must
    // hold every option the program takes: a key that names none of them,
    // or none of Secrets, is refused, and so is --config in the file.
    //
    // Throws TCommandError, naming the file and the line, for a file that
    // cannot be read, a line that is not `key = value`, an unknown key or a
    // switch's value that is neither true nor false. An error never quotes
    // a value: it may be a secret.
    static TConfig Read(QCommandLineParser& Parser, const QStringList& Arguments, const QProcessEnvironment& Environment,
                        const QHash<QString, QString>& Secrets);
};
