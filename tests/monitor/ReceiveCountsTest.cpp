#include "ReceiveCounts.h"

#include <gtest/gtest.h>

// Names left-aligned, numbers right-aligned under their headings, the last
// source after them; then the packets set aside by reason.
TEST(ReceiveCounts, PrintsATable)
{
    ReceiveCounts counts;
    ReceiveCounts::Stream& first = counts.stream(counts.addStream(QStringLiteral("universe 1")));
    first.packets = 1234;
    first.frames = 1200;
    first.lost = 3;
    first.lastSource = QStringLiteral("\"sign\" 127.0.0.1:5000");
    ReceiveCounts::Stream& sync = counts.stream(counts.addStream(QStringLiteral("sync universe 9")));
    sync.syncPackets = 1200;
    sync.outOfOrder = 12;
    counts.addFrame(true);
    counts.addFrame(false);
    counts.addRefused("shorter than the header");
    counts.addRefused("shorter than the header");
    counts.addRefused("not ACN");
    counts.addIgnored("stream terminated");

    EXPECT_EQ(counts.table().toStdString(),
              "                 packets  frames  out of order  lost  sync  last source\n"
              "universe 1          1234    1200             0     3     0  \"sign\" 127.0.0.1:5000\n"
              "sync universe 9        0       0            12     0  1200\n"
              "3 refused: 1 not ACN, 2 shorter than the header\n"
              "1 ignored: 1 stream terminated\n");
    EXPECT_EQ(counts.summary(), QStringLiteral("2 frames (1 incomplete), 3 packets refused, 1 ignored"));
}
