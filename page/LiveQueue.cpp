#include "LiveQueue.h"

#include <algorithm>

namespace {

qsizetype Size(const QString& Text)
{
    return Text.size() * qsizetype(sizeof(QChar));
}

} // namespace

TLiveQueue::TLiveQueue(qsizetype LimitBytes)
    : FLimitBytes(LimitBytes)
{
}

bool TLiveQueue::Push(const QString& Text, const QString& PictureOf)
{
    if (!PictureOf.isEmpty()) {
        const auto older = std::find_if(FWaiting.begin(), FWaiting.end(),
                                        [&PictureOf](const TWaiting& Waiting) { return Waiting.PictureOf == PictureOf; });
        if (older != FWaiting.end()) {
            FBytes -= Size(older->Text);
            FWaiting.erase(older);
        }
    }
    if (FBytes > FLimitBytes) {
        FWaiting.clear();
        FBytes = 0;
        return false;
    }
    FWaiting.append(TWaiting{Text, PictureOf});
    FBytes += Size(Text);
    return true;
}

bool TLiveQueue::IsEmpty() const
{
    return FWaiting.isEmpty();
}

QString TLiveQueue::Take()
{
    const TWaiting oldest = FWaiting.takeFirst();
    FBytes -= Size(oldest.Text);
    return oldest.Text;
}
