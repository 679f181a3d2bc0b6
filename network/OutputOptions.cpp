#include "OutputOptions.h"

namespace DotTicker {

OutputError::OutputError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

OutputOptions::OutputOptions(const QCommandLineParser& parser, int leds)
    : m_parser(parser)
    , m_leds(leds)
{
}

bool OutputOptions::isSet(const QString& name) const
{
    return m_parser.isSet(name);
}

QString OutputOptions::value(const QString& name) const
{
    return m_parser.value(name);
}

int OutputOptions::integer(const QString& name, int minimum, int maximum, int defaultValue) const
{
    if (!m_parser.isSet(name))
        return defaultValue;
    const QString text = m_parser.value(name);
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < minimum || value > maximum)
        throw OutputError(QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                              .arg(name).arg(minimum).arg(maximum).arg(text));
    return value;
}

int OutputOptions::leds() const
{
    return m_leds;
}

} // namespace DotTicker
