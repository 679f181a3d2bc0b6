#include "PageAccess.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

// Enough work that guessing offline is slow, little enough for one login.
constexpr int HashIterations = 100000;
// A client's pause after a wrong password, in milliseconds.
constexpr qint64 LoginPause = 1000;

QByteArray RandomBytes(int Count)
{
    QByteArray bytes(Count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QByteArray TokenHash(const QByteArray& Token)
{
    return QCryptographicHash::hash(Token, QCryptographicHash::Sha256);
}

} // namespace

TPageAccess::TPageAccess(const QHostAddress& Address, bool Tls, const QByteArray& Password, TClock Clock)
    : FTls(Tls)
    , FSalt(RandomBytes(16))
    , FClock(std::move(Clock))
{
    if (!FClock) {
        FClock = [] {
            QElapsedTimer timer;
            timer.start();
            return timer.msecsSinceReference();
        };
    }
    FHosts.insert(Address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + Address.toString().toLatin1() + ']'
                                                                      : Address.toString().toLatin1());
    if (Address.isLoopback())
        FHosts += {"localhost", "127.0.0.1", "[::1]"};
    if (!Password.isEmpty())
        FPasswordHash = Hash(Password);
}

bool TPageAccess::NeedsPassword() const
{
    return !FPasswordHash.isEmpty();
}

bool TPageAccess::CheckPassword(const QByteArray& Password) const
{
    return NeedsPassword() && SameBytes(Hash(Password), FPasswordHash);
}

TPageAccess::TLogIn TPageAccess::LogIn(const QHostAddress& Address, const QByteArray& Password)
{
    const qint64 now = FClock();
    // Pauses that are over are forgotten: there are never more than the clients refused within a pause.
    FPausedUntil.removeIf([now](const auto& Pause) { return now >= Pause.value(); });
    const QByteArray client = Client(Address);
    if (FPausedUntil.contains(client))
        return TLogIn::Paused;
    if (CheckPassword(Password))
        return TLogIn::Accepted;
    // The pause runs from the refusal: on a slow or busy machine the hash alone
    // can take a second, which would leave no pause at all.
    FPausedUntil.insert(client, FClock() + LoginPause);
    return TLogIn::Refused;
}

QByteArray TPageAccess::OpenSession()
{
    const QByteArray token = RandomBytes(32).toHex();
    FSessionHashes.insert(TokenHash(token));
    return token;
}

bool TPageAccess::HasSession(const QByteArray& CookieHeader) const
{
    for (const QByteArray& cookie : CookieHeader.split(';')) {
        const QByteArray pair = cookie.trimmed();
        if (pair.startsWith("dotticker-session=") && FSessionHashes.contains(TokenHash(pair.mid(18))))
            return true;
    }
    return false;
}

QByteArray TPageAccess::SessionCookie(const QByteArray& Token) const
{
    return "dotticker-session=" + Token + "; Path=/; HttpOnly; SameSite=Strict" + (FTls ? "; Secure" : "");
}

bool TPageAccess::CheckHost(const QByteArray& Host) const
{
    // The name without its port: the port does not make a site someone else's.
    const qsizetype colon = Host.lastIndexOf(':');
    const QByteArray name = colon > Host.lastIndexOf(']') ? Host.left(colon) : Host;
    return NeedsPassword() || FHosts.contains(name.toLower());
}

bool TPageAccess::CheckOrigin(const QByteArray& Origin, const QByteArray& Host) const
{
    return !Host.isEmpty() && Origin.toLower() == (FTls ? "https://" : "http://") + Host.toLower();
}

bool TPageAccess::SameBytes(const QByteArray& First, const QByteArray& Second)
{
    if (First.size() != Second.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype index = 0; index < First.size(); ++index)
        difference |= static_cast<unsigned char>(First.at(index) ^ Second.at(index));
    return difference == 0;
}

QByteArray TPageAccess::Client(const QHostAddress& Address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = Address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QHostAddress(ipv4).toString().toLatin1();
    const Q_IPV6ADDR ipv6 = Address.toIPv6Address();
    return QByteArray(reinterpret_cast<const char*>(ipv6.c), 8).toHex() + "::/64";
}

QByteArray TPageAccess::Hash(const QByteArray& Password) const
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Password, FSalt, HashIterations, 32);
}
