#pragma once

#include "DotNetworkExport.h"

#include <QCommandLineParser>
#include <QString>
#include <stdexcept>

namespace DotTicker {

/// A bad option of an output. The message is one line for the user.
class DOTNETWORK_EXPORT OutputError : public std::runtime_error
{
public:
    /// An error that says \a message.
    explicit OutputError(const QString& message);
};

/// \brief What an output kind reads its options from: the command line a
/// program has parsed, and the size of the frames the output will get.
class DOTNETWORK_EXPORT OutputOptions
{
public:
    /// \a leds is the number of LEDs a frame: the board's columns × rows.
    OutputOptions(const QCommandLineParser& parser, int leds);

    /// Whether the command line gives option \a name.
    bool isSet(const QString& name) const;
    /// The value option \a name gives; empty when it is not given.
    QString value(const QString& name) const;
    /// The whole number an option gives, from \a minimum to \a maximum;
    /// \a defaultValue when it is not given. Throws OutputError.
    int integer(const QString& name, int minimum, int maximum, int defaultValue) const;
    /// The number of LEDs a frame.
    int leds() const;

private:
    const QCommandLineParser& m_parser;
    int m_leds;
};

} // namespace DotTicker
