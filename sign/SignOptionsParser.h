#pragma once

#include "OptionsParser.h"
#include "SignOptions.h"

#include <QProcessEnvironment>
#include <QStringList>

// Turns the live sign's command line into options. Host names are resolved
// here, so a receiver that does not exist ends the program before it starts.
class TSignOptionsParser : public TOptionsParser
{
public:
    TSignOptionsParser();

    // Reads the arguments, the program's name first, and the options of the
    // file --config names (see TConfigFile: the command line wins; the
    // file's mqtt-password stands for DOTTICKER_MQTT_PASSWORD). Throws
    // TCommandError for a bad option or line of the file, a host that does
    // not resolve or an unreadable lines file. After --help, --version or
    // --list-fonts nothing else is checked.
    TSignOptions Parse(const QStringList& Arguments,
                       const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment());
    // What the last Parse() found worth a warning: a config file with a
    // password that others may read.
    QStringList Warnings() const;
    // The file --config names; empty without it.
    QString ConfigFile() const;
    // The options whose values differ between the last Parse() of this
    // parser and of Other, by their long names.
    QStringList ChangedOptions(const TSignOptionsParser& Other) const;

private:
    // The outputs asked for, their own options read and checked.
    void ReadOutputs(TSignOptions& Options) const;
    // Where an output asked for delivers: its host resolved, or its path.
    DotTicker::OutputTarget Target(const DotTicker::OutputKind& Kind) const;
    // The broker and the sign's place in the fleet, with --mqtt.
    void ReadFleet(TSignOptions& Options, const QProcessEnvironment& Environment) const;
    int Choice(const QString& Name, const QStringList& Choices, int Default) const;
    // The instant of --epoch in milliseconds since 1970; none without it.
    std::optional<qint64> Epoch() const;
    double Brightness() const;
    // The night of --night-from, --night-until, --night-brightness and
    // --night-time-zone; none without them.
    std::optional<TNightSchedule> Night() const;

    QStringList FWarnings;
};
