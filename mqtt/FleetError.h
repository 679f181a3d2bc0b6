#pragma once

#include <QString>
#include <stdexcept>

// A message, option or setting of the fleet that cannot be used. The message
// is one line for the user and never holds a secret.
class TFleetError : public std::runtime_error
{
public:
    explicit TFleetError(const QString& Message)
        : std::runtime_error(Message.toStdString())
    {
    }
};
