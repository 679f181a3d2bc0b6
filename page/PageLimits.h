#pragma once

#include <QtGlobal>
#include <chrono>

// How much the page's server takes from a client, and for how long. The
// page itself never comes near: its requests carry a few hundred bytes of
// headers and bodies of a few KiB, and it sends nothing on its WebSocket.
// Whatever goes beyond is refused while it is read, before it is kept.
struct TPageLimits
{
    // A request's line and headers, up to and with the blank line after them: more is refused (431).
    qsizetype HeaderBytes = 16 * 1024;
    // A request's body, as its Content-Length says before it comes: more is refused (413).
    qsizetype BodyBytes = 64 * 1024;
    // From a connection's start, or a request's first byte, to the request's last (a TLS
    // handshake included): a request not whole by then is refused (408).
    std::chrono::milliseconds RequestTime{10'000};
    // How long a connection is kept open between one answer and the next request.
    std::chrono::milliseconds IdleTime{60'000};
    // Connections open at once, WebSockets included: one more is closed at once.
    int Connections = 64;
    // Of those, the ones from one client (TPageAccess::Client): one more is closed at once.
    int ConnectionsPerClient = 16;
    // What may wait in a socket's own buffer to be sent: beyond it the server reads no
    // further request from it, and hands a WebSocket no further message.
    qsizetype SendBacklogBytes = 256 * 1024;
    // Messages waiting for a slow WebSocket reader, where a sign's newer picture replaces
    // its older one: more closes the socket (the page opens a new one).
    qsizetype LiveQueueBytes = 4 * 1024 * 1024;
    // A frame or message a page sends on its WebSocket: more closes the socket.
    qsizetype LiveMessageBytes = 4 * 1024;
};
