#pragma once

#include <QString>
#include <stdexcept>

// A bad command-line option or an unreadable lines file. The message is one
// line for the user.
class TOptionError : public std::runtime_error
{
public:
    explicit TOptionError(const QString& Message)
        : std::runtime_error(Message.toStdString())
    {
    }
};
