#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <functional>

// Who may use the page. On a loopback address no password is needed, but
// every request must name this server in its Host header, so a page of
// another site that a name resolving to 127.0.0.1 brings here is refused.
// Elsewhere a password opens a session: the password is kept only as a
// salted PBKDF2 hash and compared in constant time, and a session is a
// random token in a cookie, of which only a hash is kept. A request that
// changes something, and the WebSocket, must also come from the page's own
// origin.
//
// Guessing the password is slowed for the client who guesses, never for
// everyone: after a wrong password no password from that client is tried
// for a second from the refusal. A pause for everyone would let anyone who
// sends wrong passwords keep the operator out; this way the operator's right
// password is taken at once from any other client. A client is one address,
// or an IPv6 address's /64 network (what one host usually has), so that a
// host cannot guess from a fresh address each time.
class TPageAccess
{
public:
    // Milliseconds on a clock that only goes forward.
    using TClock = std::function<qint64()>;
    enum class TLogIn { Accepted, Refused, Paused };

    // Password empty: no password is asked for. It is hashed at once; the
    // caller's copy is the caller's to wipe. Clock: the pauses' clock (a monotonic one by default).
    TPageAccess(const QHostAddress& Address, bool Tls, const QByteArray& Password, TClock Clock = TClock());

    bool NeedsPassword() const;
    // Whether Password is the one given; the hash is compared in constant time.
    bool CheckPassword(const QByteArray& Password) const;
    // A password given by the client at Address: Paused, not tried, while that client's pause lasts.
    TLogIn LogIn(const QHostAddress& Address, const QByteArray& Password);
    // A new session's token for the cookie.
    QByteArray OpenSession();
    // Whether a request's Cookie header holds an open session's token.
    bool HasSession(const QByteArray& CookieHeader) const;
    // The Set-Cookie value of a session's token: HttpOnly, SameSite=Strict, Secure over HTTPS.
    QByteArray SessionCookie(const QByteArray& Token) const;

    // Whether a request's Host header names this server (always true when a
    // password guards it: a page elsewhere has no session cookie for it).
    bool CheckHost(const QByteArray& Host) const;
    // Whether a request's Origin header is this server's own: the scheme it
    // serves and the host the request was sent to.
    bool CheckOrigin(const QByteArray& Origin, const QByteArray& Host) const;

    // Two byte strings compared in a time that depends only on their lengths.
    static bool SameBytes(const QByteArray& First, const QByteArray& Second);
    // Who a connection comes from, as limits count it: an IPv4 address (also
    // one mapped into IPv6), or the /64 network of an IPv6 address.
    static QByteArray Client(const QHostAddress& Address);

private:
    QByteArray Hash(const QByteArray& Password) const;

    bool FTls;
    QSet<QByteArray> FHosts;        // the host names a server without a password answers to
    QByteArray FSalt;
    QByteArray FPasswordHash;       // empty: no password
    QSet<QByteArray> FSessionHashes;
    TClock FClock;
    QHash<QByteArray, qint64> FPausedUntil;     // by Client(): no password of that client's is tried before
};
