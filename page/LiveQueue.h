#pragma once

#include <QList>
#include <QString>

// The messages waiting to go to one page's WebSocket. A sign's new picture
// replaces the one of it still waiting (a page shows only the newest) and
// goes to the end; every other message keeps its place and is never
// dropped, so when more than LimitBytes already wait as another comes, the
// queue gives up on the reader as a whole. It holds at most LimitBytes and
// one message more.
class TLiveQueue
{
public:
    explicit TLiveQueue(qsizetype LimitBytes);

    // Adds Text; PictureOf: the sign whose picture it is, empty for any other
    // message. False, and the queue emptied, when more than the limit waits.
    bool Push(const QString& Text, const QString& PictureOf);
    bool IsEmpty() const;
    // The oldest message; the queue must not be empty.
    QString Take();

private:
    struct TWaiting
    {
        QString Text;
        QString PictureOf;
    };

    qsizetype FLimitBytes;
    QList<TWaiting> FWaiting;
    qsizetype FBytes = 0;
};
