#include "PageAccess.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct THostCase
{
    const char* Listen;
    const char* Host;
    bool Taken;
};

// Without a password the Host header must name the server: a page of another
// site that a name resolving here brings along is refused.
TEST(PageAccessTest, HostHeaderOfAServerWithoutPassword)
{
    const THostCase cases[] = {
        {"127.0.0.1", "127.0.0.1:8080", true},
        {"127.0.0.1", "localhost:8080", true},
        {"127.0.0.1", "LOCALHOST:8080", true},
        {"127.0.0.1", "[::1]:8080", true},
        {"127.0.0.1", "localhost", true},
        {"127.0.0.1", "rebound.example:8080", false},
        {"127.0.0.1", "localhost.rebound.example:8080", false},
        {"127.0.0.1", "", false},
        {"::1", "[::1]:8080", true},
        {"::1", "localhost:8080", true},
        {"::1", "[::2]:8080", false},
    };
    for (const THostCase& test : cases) {
        const TPageAccess access(QHostAddress(QLatin1String(test.Listen)), false, QByteArray());
        EXPECT_EQ(access.CheckHost(test.Host), test.Taken) << test.Listen << " " << test.Host;
    }
}

TEST(PageAccessTest, OriginMustBeTheServersOwnSchemeAndHost)
{
    const TPageAccess plain(QHostAddress::LocalHost, false, QByteArray());
    EXPECT_TRUE(plain.CheckOrigin("http://127.0.0.1:8080", "127.0.0.1:8080"));
    EXPECT_TRUE(plain.CheckOrigin("HTTP://LOCALHOST:8080", "localhost:8080"));
    EXPECT_FALSE(plain.CheckOrigin("https://127.0.0.1:8080", "127.0.0.1:8080"));
    EXPECT_FALSE(plain.CheckOrigin("http://127.0.0.1:9090", "127.0.0.1:8080"));
    EXPECT_FALSE(plain.CheckOrigin("http://elsewhere.example", "127.0.0.1:8080"));
    EXPECT_FALSE(plain.CheckOrigin("null", "127.0.0.1:8080"));
    EXPECT_FALSE(plain.CheckOrigin("", "127.0.0.1:8080"));
    EXPECT_FALSE(plain.CheckOrigin("http://", ""));

    const TPageAccess secure(QHostAddress(QStringLiteral("10.0.0.5")), true, "secret");
    EXPECT_TRUE(secure.CheckOrigin("https://10.0.0.5:8443", "10.0.0.5:8443"));
    EXPECT_FALSE(secure.CheckOrigin("http://10.0.0.5:8443", "10.0.0.5:8443"));
}

TEST(PageAccessTest, PasswordOpensASessionWhoseCookieIsLetIn)
{
    TPageAccess access(QHostAddress(QStringLiteral("10.0.0.5")), true, "correct horse");
    EXPECT_TRUE(access.NeedsPassword());
    EXPECT_TRUE(access.CheckPassword("correct horse"));
    for (const QByteArray& wrong : {QByteArray(), QByteArray("correct hors"), QByteArray("correct horse "),
                                    QByteArray("Correct horse")})
        EXPECT_FALSE(access.CheckPassword(wrong)) << wrong.constData();

    EXPECT_FALSE(access.HasSession(""));
    const QByteArray token = access.OpenSession();
    EXPECT_EQ(token.size(), 64);
    EXPECT_NE(access.OpenSession(), token);
    EXPECT_TRUE(access.HasSession("dotticker-session=" + token));
    EXPECT_TRUE(access.HasSession("theme=dark; dotticker-session=" + token + "; other=1"));
    EXPECT_FALSE(access.HasSession("dotticker-session=" + token.left(63)));
    EXPECT_FALSE(access.HasSession("other-session=" + token));

    const QByteArray cookie = access.SessionCookie(token);
    EXPECT_TRUE(cookie.startsWith("dotticker-session=" + token + ";"));
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    EXPECT_TRUE(cookie.contains("SameSite=Strict"));
    EXPECT_TRUE(cookie.contains("Secure"));
    // A guarded server answers to any name: a page elsewhere has no session cookie for it.
    EXPECT_TRUE(access.CheckHost("signs.example:8443"));
}

TEST(PageAccessTest, WithoutPasswordNoneIsTaken)
{
    const TPageAccess access(QHostAddress::LocalHost, false, QByteArray());
    EXPECT_FALSE(access.NeedsPassword());
    EXPECT_FALSE(access.CheckPassword(QByteArray()));
    EXPECT_FALSE(access.SessionCookie("x").contains("Secure"));
}

// A wrong password pauses only the client who gave it, for a second; the
// right password from any other client is taken at once.
TEST(PageAccessTest, AWrongPasswordPausesOnlyItsClient)
{
    qint64 now = 5000;
    TPageAccess access(QHostAddress(QStringLiteral("10.0.0.5")), false, "right", [&now] { return now; });
    const QHostAddress guesser(QStringLiteral("192.0.2.7"));
    const QHostAddress operatorsAddress(QStringLiteral("192.0.2.8"));
    using TLogIn = TPageAccess::TLogIn;

    EXPECT_EQ(access.LogIn(guesser, "wrong"), TLogIn::Refused);
    EXPECT_EQ(access.LogIn(guesser, "right"), TLogIn::Paused);
    EXPECT_EQ(access.LogIn(operatorsAddress, "right"), TLogIn::Accepted);
    EXPECT_EQ(access.LogIn(operatorsAddress, "wrong"), TLogIn::Refused);
    now += 999;
    EXPECT_EQ(access.LogIn(guesser, "right"), TLogIn::Paused);
    now += 1;
    EXPECT_EQ(access.LogIn(guesser, "right"), TLogIn::Accepted);
    EXPECT_EQ(access.LogIn(operatorsAddress, "right"), TLogIn::Accepted);
    // A paused try does not lengthen the pause.
    EXPECT_EQ(access.LogIn(guesser, "wrong"), TLogIn::Refused);
    now += 500;
    EXPECT_EQ(access.LogIn(guesser, "wrong"), TLogIn::Paused);
    now += 500;
    EXPECT_EQ(access.LogIn(guesser, "right"), TLogIn::Accepted);
}

// The pause runs from the refusal, not from when the password came: the
// hash of a wrong password takes a while (a second on a busy machine) and must
// not use up the pause. Here time runs for real while the hash is worked out,
// then stops 2 ms past a pause from when the password came: far less than the
// hash of 100,000 rounds takes, so the pause from the refusal still holds.
TEST(PageAccessTest, APauseRunsFromTheRefusal)
{
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<qint64> stopped;
    TPageAccess access(QHostAddress(QStringLiteral("10.0.0.5")), false, "right",
                       [&] { return stopped ? *stopped : elapsed.elapsed(); });
    const QHostAddress guesser(QStringLiteral("192.0.2.7"));

    const qint64 came = elapsed.elapsed();
    EXPECT_EQ(access.LogIn(guesser, "wrong"), TPageAccess::TLogIn::Refused);
    stopped = came + 1000 + 2;
    EXPECT_EQ(access.LogIn(guesser, "right"), TPageAccess::TLogIn::Paused);
}

// One host cannot escape its pause by changing its address within its /64.
TEST(PageAccessTest, AClientIsAnAddressOrAnIpv6Network)
{
    const struct
    {
        const char* First;
        const char* Second;
        bool Same;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7", true},
        {"192.0.2.7", "::ffff:192.0.2.7", true},
        {"192.0.2.7", "192.0.2.8", false},
        {"2001:db8::1", "2001:db8::ffff:1", true},
        {"2001:db8::1", "2001:db8:0:1::1", false},
        {"::1", "::2", true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TPageAccess::Client(QHostAddress(QLatin1String(test.First)))
                      == TPageAccess::Client(QHostAddress(QLatin1String(test.Second))),
                  test.Same)
            << test.First << " " << test.Second;
    }

    qint64 now = 0;
    TPageAccess access(QHostAddress(QStringLiteral("2001:db8::5")), false, "right", [&now] { return now; });
    EXPECT_EQ(access.LogIn(QHostAddress(QStringLiteral("2001:db8:1::1")), "wrong"), TPageAccess::TLogIn::Refused);
    EXPECT_EQ(access.LogIn(QHostAddress(QStringLiteral("2001:db8:1::2")), "right"), TPageAccess::TLogIn::Paused);
    EXPECT_EQ(access.LogIn(QHostAddress(QStringLiteral("2001:db8:2::1")), "right"), TPageAccess::TLogIn::Accepted);
}

TEST(PageAccessTest, SameBytes)
{
    EXPECT_TRUE(TPageAccess::SameBytes("", ""));
    EXPECT_TRUE(TPageAccess::SameBytes("abc", "abc"));
    EXPECT_FALSE(TPageAccess::SameBytes("abc", "abd"));
    EXPECT_FALSE(TPageAccess::SameBytes("abc", "ab"));
    EXPECT_FALSE(TPageAccess::SameBytes(QByteArray("a\0b", 3), QByteArray("a\0c", 3)));
}

} // namespace
