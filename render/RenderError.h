#pragma once

#include <QString>
#include <stdexcept>

// A failure that ends the render: bad options, unreadable input, unwritable
// output. The message is one line for the user.
class TRenderError : public std::runtime_error
{
public:
    explicit TRenderError(const QString& Message)
        : std::runtime_error(Message.toStdString())
    {
    }
};
