#pragma once

#include <QString>
#include <stdexcept>

// A failure that ends a command-line program: a bad option, unreadable input,
// unwritable output. The message is one line for the user.
class TCommandError : public std::runtime_error
{
public:
    explicit TCommandError(const QString& Message)
        : std::runtime_error(Message.toStdString())
    {
    }
};
