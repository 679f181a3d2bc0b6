#pragma once

#include <QByteArray>
#include <QCommandLineParser>

// The JSON messages of `set` and `alert`, built from their options and
// checked by the same reader the signs use. Each throws TFleetError for an
// option whose value has the wrong form or is out of range.
class TSetMessage
{
public:
    // Adds the options of a sign's state and of an alert.
    static void Add(QCommandLineParser& Parser);
    // A sign's state: --line/--text, --lit, --unlit, --gap, --interval/--speed,
    // --rows, --looping, --running, --epoch, --chain-offset, --font.
    static QByteArray State(const QCommandLineParser& Parser);
    // An alert: --line/--text, --lit, --unlit, --gap, --interval/--speed, --seconds.
    static QByteArray Alert(const QCommandLineParser& Parser);
    // The options State() reads and those Alert() reads.
    static QStringList StateOptions();
    static QStringList AlertOptions();
};
