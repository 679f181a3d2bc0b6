#include "BrokerTestSupport.h"
#include "Topics.h"

namespace {

const TTopics Topics;

class BrokerConnectionTest : public BrokerTest
{
};

// A subscription the library refuses is never silent: its request's filters
// are reported, and the requests apart from it are made.
TEST_F(BrokerConnectionTest, RefusedSubscriptionsAreReported)
{
    TBrokerConnection sign(FBroker.Settings(QStringLiteral("p1-north")), QString());
    QSignalSpy refusals(&sign, &TBrokerConnection::subscriptionRefused);
    const QString own = Topics.SignSet(QStringLiteral("p1-north"));
    const QString bad = QStringLiteral("dotticker/group/platform\t1/set");
    sign.Subscribe({own});
    sign.Subscribe({bad, Topics.SignAlert(QStringLiteral("p1-north"))});
    const QString half = QStringLiteral("dotticker/group/") + QChar(0xDC00) + QStringLiteral("/set");
    sign.Subscribe({half});
    sign.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusals.size() == 3; }, 10000)) << refusals.size();
    EXPECT_EQ(refusals.at(0), QVariantList({bad, QStringLiteral("Malformed UTF-8")}));
    EXPECT_EQ(refusals.at(1), QVariantList({Topics.SignAlert(QStringLiteral("p1-north")), QStringLiteral("Malformed UTF-8")}));
    EXPECT_EQ(refusals.at(2), QVariantList({half, QStringLiteral("Malformed UTF-8")}));

    QSignalSpy messages(&sign, &TBrokerConnection::messageReceived);
    ASSERT_EQ(Publish(own, R"({"rows": 5})"), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
}

// A log says an outage once however many attempts fail in it, and its end.
TEST_F(BrokerConnectionTest, AnOutageIsSaidOnceAndItsEndToo)
{
    TBrokerConnection sign(FBroker.Settings(QStringLiteral("p1-north")), QString());
    QSignalSpy connections(&sign, &TBrokerConnection::connected);
    QSignalSpy failures(&sign, &TBrokerConnection::connectionFailed);
    QSignalSpy losses(&sign, &TBrokerConnection::connectionLost);
    QSignalSpy restorations(&sign, &TBrokerConnection::connectionRestored);
    sign.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connections.size() == 1; }, 10000));
    EXPECT_EQ(restorations.size(), 0);

    for (int outage = 1; outage <= 2; ++outage) {
        const qsizetype before = failures.size();
        FBroker.Stop();
        // The loss and an attempt after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return failures.size() >= before + 2; }, 30000)) << failures.size();
        EXPECT_EQ(losses.size(), outage);
        EXPECT_EQ(losses.last().at(0), failures.at(before).at(0));
        EXPECT_EQ(restorations.size(), outage - 1);
        const QString error = FBroker.Start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return connections.size() == outage + 1; }, 30000));
        EXPECT_EQ(restorations.size(), outage);
        EXPECT_EQ(losses.size(), outage);
    }
}

// Nothing sent: not connected, a topic MQTT does not take, a message larger
// than the broker takes (the fleet guide's limit, 1 MiB) each say so.
TEST_F(BrokerConnectionTest, PublishSaysWhyNothingWasSent)
{
    TBrokerConnection closed(FBroker.Settings(QStringLiteral("operator")), QString());
    EXPECT_EQ(closed.Publish(Topics.SignSet(QStringLiteral("p1-north")), "{}", true), 0);
    EXPECT_EQ(closed.PublishError(), QStringLiteral("not connected to the broker %1").arg(closed.Url()));

    const QString tab = QStringLiteral("dotticker/sign/p1\tnorth/set");
    EXPECT_EQ(FOperator->Publish(tab, "{}", true), 0);
    EXPECT_EQ(FOperator->PublishError().toStdString(),
              R"(cannot publish to "dotticker/sign/p1\u0009north/set": the topic holds characters MQTT does not take)");
    const QString half = QStringLiteral("dotticker/sign/p1") + QChar(0xD800) + QStringLiteral("/set");
    EXPECT_EQ(FOperator->Publish(half, "{}", true), 0);
    EXPECT_EQ(FOperator->PublishError().toStdString(),
              R"(cannot publish to "dotticker/sign/p1\uD800/set": the topic holds characters MQTT does not take)");

    const QByteArray large(1024 * 1024, 'x');
    EXPECT_EQ(FOperator->Publish(Topics.SignSet(QStringLiteral("p1-north")), large, true), 0);
    EXPECT_EQ(FOperator->PublishError().toStdString(),
              R"(cannot publish to "dotticker/sign/p1-north/set": the message, 1048576 bytes, is larger than the broker )"
              "takes (packets of at most 1048576 bytes)");

    // The next message that is sent clears the reason.
    EXPECT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"rows": 5})"), QString());
    EXPECT_EQ(FOperator->PublishError(), QString());
}

} // namespace
