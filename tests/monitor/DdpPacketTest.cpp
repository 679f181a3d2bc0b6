#include "DdpPacket.h"
#include "PacketBuilders.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace packets;

TEST(DdpPacket, ReadsData)
{
    const QByteArray data = QByteArray::fromHex("ff8020102040");
    const QByteArray datagram = ddp(0xFFFFFFF0, data, true, 15);
    const LedPacket packet = readDdpPacket(datagram);
    ASSERT_EQ(packet.kind, LedPacket::Data) << packet.reason;
    EXPECT_EQ(packet.offset, 0xFFFFFFF0);
    EXPECT_TRUE(packet.push);
    EXPECT_EQ(packet.sequence, 15);
    EXPECT_EQ(packet.data.toByteArray(), data);
    EXPECT_FALSE(readDdpPacket(ddp(0, data, false)).push);
}

// With the timecode flag four bytes of time follow the header; the data after them.
TEST(DdpPacket, SkipsTheTimecode)
{
    QByteArray datagram = ddp(30, QByteArray::fromHex("010203"), false);
    datagram[0] = char(datagram[0] | 0x10);
    datagram.insert(10, QByteArray("\x00\x00\x12\x34", 4));
    const LedPacket packet = readDdpPacket(datagram);
    ASSERT_EQ(packet.kind, LedPacket::Data) << packet.reason;
    EXPECT_EQ(packet.offset, 30);
    EXPECT_EQ(packet.data.toByteArray(), QByteArray::fromHex("010203"));
}

// Data types taken as RGB of 8 bits, and destinations that mean the display.
TEST(DdpPacket, TakesRgbOfOldSendersAndForAllDevices)
{
    for (const auto& [at, value] : std::initializer_list<std::pair<int, char>>{{2, 0x00}, {2, 0x01}, {3, char(0xFF)}}) {
        QByteArray datagram = ddp(0, QByteArray(3, '\x10'), true);
        datagram[at] = value;
        EXPECT_EQ(readDdpPacket(datagram).kind, LedPacket::Data) << "byte " << at << " = " << int(value);
    }
}

struct SpoiltDdp
{
    const char* name;
    QByteArray datagram;
    LedPacket::Kind kind;
    const char* reason;
};

void PrintTo(const SpoiltDdp& spoilt, std::ostream* stream) { *stream << spoilt.name; }

class DdpSpoilt : public testing::TestWithParam<SpoiltDdp>
{
};

TEST_P(DdpSpoilt, IsRefusedOrIgnoredWithItsReason)
{
    const LedPacket packet = readDdpPacket(GetParam().datagram);
    EXPECT_EQ(packet.kind, GetParam().kind);
    EXPECT_STREQ(packet.reason, GetParam().reason);
}

namespace {

QByteArray changed(QByteArray packet, qsizetype at, char value)
{
    packet[at] = value;
    return packet;
}

const QByteArray Data = ddp(0, QByteArray(6, '\x10'), true, 1);

} // namespace

INSTANTIATE_TEST_SUITE_P(DdpPacket, DdpSpoilt, testing::Values(
    SpoiltDdp{"Empty", QByteArray(), LedPacket::Refused, "shorter than the header"},
    SpoiltDdp{"CutInTheHeader", Data.first(9), LedPacket::Refused, "shorter than the header"},
    SpoiltDdp{"Version0", changed(Data, 0, 0x01), LedPacket::Refused, "not DDP version 1"},
    SpoiltDdp{"Version2", changed(Data, 0, char(0x81)), LedPacket::Refused, "not DDP version 1"},
    SpoiltDdp{"TimecodeCut", changed(Data.first(12), 0, 0x51), LedPacket::Refused, "shorter than the header"},
    SpoiltDdp{"Destination0", changed(Data, 3, 0), LedPacket::Refused, "destination 0, reserved"},
    SpoiltDdp{"LengthPastTheEnd", changed(Data, 9, 7), LedPacket::Refused, "data length past the packet's end"},
    SpoiltDdp{"Query", changed(Data, 0, 0x42), LedPacket::Ignored, "query or reply"},
    SpoiltDdp{"Reply", changed(Data, 0, 0x45), LedPacket::Ignored, "query or reply"},
    SpoiltDdp{"Storage", changed(Data, 0, 0x49), LedPacket::Ignored, "storage"},
    SpoiltDdp{"JsonStatus", changed(Data, 3, char(251)), LedPacket::Ignored, "destination other than the display"},
    SpoiltDdp{"CustomDevice", changed(Data, 3, 2), LedPacket::Ignored, "destination other than the display"},
    SpoiltDdp{"Rgbw", changed(Data, 2, 0x1B), LedPacket::Ignored, "data type other than RGB, 8 bits"},
    SpoiltDdp{"Rgb16", changed(Data, 2, 0x0C), LedPacket::Ignored, "data type other than RGB, 8 bits"}
));

TEST(DdpPacket, EveryCutPacketIsRefused)
{
    const QByteArray whole = ddp(0, QByteArray(1440, '\x7F'), true, 3);
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_EQ(readDdpPacket(whole.first(size)).kind, LedPacket::Refused) << size << " of " << whole.size();
}
