#include "LiveQueue.h"

#include <gtest/gtest.h>

namespace {

QStringList TakeAll(TLiveQueue& Queue)
{
    QStringList taken;
    while (!Queue.IsEmpty())
        taken.append(Queue.Take());
    return taken;
}

qsizetype Characters(qsizetype Count)
{
    return Count * qsizetype(sizeof(QChar));
}

TEST(LiveQueueTest, ASignsNewerPictureReplacesItsOlderOneWhileOtherMessagesKeepTheirPlace)
{
    TLiveQueue queue(Characters(1000));
    EXPECT_TRUE(queue.Push(QStringLiteral("state of a"), QString()));
    EXPECT_TRUE(queue.Push(QStringLiteral("picture a1"), QStringLiteral("a")));
    EXPECT_TRUE(queue.Push(QStringLiteral("picture b1"), QStringLiteral("b")));
    EXPECT_TRUE(queue.Push(QStringLiteral("set of x"), QString()));
    EXPECT_TRUE(queue.Push(QStringLiteral("picture a2"), QStringLiteral("a")));
    EXPECT_TRUE(queue.Push(QStringLiteral("state of a"), QString()));
    EXPECT_EQ(TakeAll(queue), (QStringList{QStringLiteral("state of a"), QStringLiteral("picture b1"),
                                           QStringLiteral("set of x"), QStringLiteral("picture a2"),
                                           QStringLiteral("state of a")}));
}

// However many pictures of its signs come, a slow reader costs one of each.
TEST(LiveQueueTest, PicturesOfOneSignNeverFillIt)
{
    TLiveQueue queue(Characters(100));
    for (int index = 0; index < 1000; ++index) {
        ASSERT_TRUE(queue.Push(QStringLiteral("%1").arg(index, 40, 10, QLatin1Char('0')), QStringLiteral("a")));
        ASSERT_TRUE(queue.Push(QStringLiteral("%1").arg(-index, 40, 10, QLatin1Char('0')), QStringLiteral("b")));
    }
    EXPECT_EQ(TakeAll(queue), (QStringList{QStringLiteral("%1").arg(999, 40, 10, QLatin1Char('0')),
                                           QStringLiteral("%1").arg(-999, 40, 10, QLatin1Char('0'))}));
}

// Messages that are not pictures are never dropped one by one: once more
// than the limit waits, the next message gives up on the reader.
TEST(LiveQueueTest, AReaderWithMoreThanTheLimitWaitingIsGivenUp)
{
    TLiveQueue queue(Characters(100));
    EXPECT_TRUE(queue.Push(QString(60, QLatin1Char('x')), QString()));
    EXPECT_TRUE(queue.Push(QString(40, QLatin1Char('y')), QString()));
    EXPECT_TRUE(queue.Push(QString(10, QLatin1Char('z')), QString()));
    EXPECT_FALSE(queue.Push(QStringLiteral("one more"), QString()));
    EXPECT_TRUE(queue.IsEmpty());

    // What was taken no longer waits; one message longer than the limit still goes.
    EXPECT_TRUE(queue.Push(QString(100, QLatin1Char('x')), QString()));
    EXPECT_EQ(queue.Take().size(), 100);
    EXPECT_TRUE(queue.Push(QString(500, QLatin1Char('x')), QString()));
    EXPECT_FALSE(queue.Push(QStringLiteral("one more"), QString()));
}

} // namespace
