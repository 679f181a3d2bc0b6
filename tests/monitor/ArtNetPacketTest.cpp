#include "ArtNetPacket.h"
#include "PacketBuilders.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

using namespace packets;

TEST(ArtNetPacket, ReadsArtDmx)
{
    const QByteArray channels = QByteArray::fromHex("ff80201020");  // odd: taken as sent
    const QByteArray datagram = artDmx(0x7FFF, 255, channels);
    const LedPacket packet = readArtNetPacket(datagram);
    ASSERT_EQ(packet.kind, LedPacket::Data) << packet.reason;
    EXPECT_EQ(packet.universe, 0x7FFF);
    EXPECT_EQ(packet.sequence, 255);
    EXPECT_EQ(packet.data.toByteArray(), channels);
}

// Bytes after the channels that Length gives are not channels.
TEST(ArtNetPacket, TakesTheChannelsLengthGives)
{
    const QByteArray datagram = artDmx(3, 0, QByteArray(4, '\x11')) + QByteArray(6, '\x22');
    const LedPacket packet = readArtNetPacket(datagram);
    ASSERT_EQ(packet.kind, LedPacket::Data) << packet.reason;
    EXPECT_EQ(packet.data.toByteArray(), QByteArray(4, '\x11'));
}

TEST(ArtNetPacket, ReadsArtSync)
{
    EXPECT_EQ(readArtNetPacket(artSync()).kind, LedPacket::Sync);
}

struct SpoiltArtNet
{
    const char* name;
    QByteArray datagram;
    LedPacket::Kind kind;
    const char* reason;
};

void PrintTo(const SpoiltArtNet& spoilt, std::ostream* stream) { *stream << spoilt.name; }

class ArtNetSpoilt : public testing::TestWithParam<SpoiltArtNet>
{
};

TEST_P(ArtNetSpoilt, IsRefusedOrIgnoredWithItsReason)
{
    const LedPacket packet = readArtNetPacket(GetParam().datagram);
    EXPECT_EQ(packet.kind, GetParam().kind);
    EXPECT_STREQ(packet.reason, GetParam().reason);
}

namespace {

QByteArray changed(QByteArray packet, qsizetype at, char value)
{
    packet[at] = value;
    return packet;
}

const QByteArray Dmx = artDmx(1, 1, QByteArray(6, '\x10'));

} // namespace

INSTANTIATE_TEST_SUITE_P(ArtNetPacket, ArtNetSpoilt, testing::Values(
    SpoiltArtNet{"Empty", QByteArray(), LedPacket::Refused, "shorter than the header"},
    SpoiltArtNet{"IdOnly", QByteArray("Art-Net\0", 8), LedPacket::Refused, "shorter than the header"},
    SpoiltArtNet{"Id", changed(Dmx, 0, 'a'), LedPacket::Refused, "not Art-Net (no Art-Net identifier)"},
    SpoiltArtNet{"IdWithoutItsZero", changed(Dmx, 7, ' '), LedPacket::Refused, "not Art-Net (no Art-Net identifier)"},
    SpoiltArtNet{"ArtPoll", QByteArray("Art-Net\0\x00\x20\x00\x0e\x00\x00", 14), LedPacket::Ignored,
                 "Art-Net packet other than ArtDmx and ArtSync"},
    SpoiltArtNet{"OpCodeBytesSwapped", changed(changed(Dmx, 8, 0x50), 9, 0x00), LedPacket::Ignored,
                 "Art-Net packet other than ArtDmx and ArtSync"},
    SpoiltArtNet{"ArtDmxCutInItsHeader", Dmx.first(17), LedPacket::Refused, "shorter than the header"},
    SpoiltArtNet{"ArtSyncCut", artSync().first(13), LedPacket::Refused, "shorter than the header"},
    SpoiltArtNet{"ProtocolVersion13", changed(Dmx, 11, 13), LedPacket::Refused, "protocol version below 14"},
    SpoiltArtNet{"ArtSyncVersion13", changed(artSync(), 11, 13), LedPacket::Refused, "protocol version below 14"},
    SpoiltArtNet{"NetAbove127", changed(Dmx, 15, char(0x80)), LedPacket::Refused, "Net above 127"},
    SpoiltArtNet{"Length0", changed(Dmx, 17, 0), LedPacket::Refused, "Length outside 1 to 512"},
    SpoiltArtNet{"Length513", artDmx(1, 1, QByteArray(513, '\0')), LedPacket::Refused, "Length outside 1 to 512"},
    SpoiltArtNet{"LengthPastTheEnd", changed(Dmx, 17, 7), LedPacket::Refused, "Length past the packet's end"}
));

TEST(ArtNetPacket, EveryCutPacketIsRefused)
{
    for (const QByteArray& whole : {artDmx(0x1234, 9, QByteArray(512, '\x7F')), artSync()}) {
        for (qsizetype size = 0; size < whole.size(); ++size)
            EXPECT_EQ(readArtNetPacket(whole.first(size)).kind, LedPacket::Refused) << size << " of " << whole.size();
    }
}
