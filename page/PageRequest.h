#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <utility>

// A request to the page's server, read whole within its limits.
struct TPageRequest
{
    QByteArray Method;      // as sent: GET, POST…
    QByteArray Path;        // the target up to its query, as sent
    QList<std::pair<QByteArray, QByteArray>> Headers;   // names in lower case, values without the spaces around them
    QByteArray Body;
    QHostAddress Peer;      // the address the request came from

    // The value of the header Name (in lower case); empty when it is not there.
    QByteArray Header(const QByteArray& Name) const
    {
        for (const auto& [name, value] : Headers) {
            if (name == Name)
                return value;
        }
        return QByteArray();
    }
};
