#include "E131Packet.h"
#include "PacketBuilders.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

using namespace packets;

TEST(E131Packet, ReadsADataPacket)
{
    const QByteArray values = QByteArray::fromHex("ff8020102040");
    const QByteArray datagram = e131Data(7, 200, values, 9, "電光掲示板");
    const LedPacket packet = readE131Packet(datagram);
    ASSERT_EQ(packet.kind, LedPacket::Data) << packet.reason;
    EXPECT_EQ(packet.universe, 7);
    EXPECT_EQ(packet.sequence, 200);
    EXPECT_EQ(packet.syncAddress, 9);
    EXPECT_EQ(packet.cid, TestCid);
    EXPECT_EQ(packet.sourceName.toByteArray(), QByteArray("電光掲示板"));
    EXPECT_EQ(packet.data.toByteArray(), values);
}

// A name that fills its 64 bytes has no terminating zero: all 64 are its.
TEST(E131Packet, ReadsASourceNameOf64Bytes)
{
    const QByteArray name(64, 'n');
    const QByteArray datagram = e131Data(1, 0, QByteArray(3, '\0'), 0, name);
    const LedPacket packet = readE131Packet(datagram);
    ASSERT_EQ(packet.kind, LedPacket::Data) << packet.reason;
    EXPECT_EQ(packet.sourceName.toByteArray(), name);
}

TEST(E131Packet, ReadsASynchronizationPacket)
{
    const LedPacket packet = readE131Packet(e131Sync(63999, 17));
    ASSERT_EQ(packet.kind, LedPacket::Sync) << packet.reason;
    EXPECT_EQ(packet.universe, 63999);
    EXPECT_EQ(packet.sequence, 17);
    EXPECT_EQ(packet.cid, TestCid);
}

struct SpoiltPacket
{
    const char* name;
    std::function<QByteArray()> make;
    LedPacket::Kind kind;
    const char* reason;
};

void PrintTo(const SpoiltPacket& spoilt, std::ostream* stream) { *stream << spoilt.name; }

class E131Spoilt : public testing::TestWithParam<SpoiltPacket>
{
};

TEST_P(E131Spoilt, IsRefusedOrIgnoredWithItsReason)
{
    const QByteArray datagram = GetParam().make();
    const LedPacket packet = readE131Packet(datagram);
    EXPECT_EQ(packet.kind, GetParam().kind);
    EXPECT_STREQ(packet.reason, GetParam().reason);
}

namespace {

// A valid data packet of three values with one field changed.
QByteArray data(const std::function<void(QByteArray&)>& change)
{
    QByteArray packet = e131Data(1, 1, QByteArray(3, '\x10'));
    change(packet);
    return packet;
}

QByteArray sync(const std::function<void(QByteArray&)>& change)
{
    QByteArray packet = e131Sync(9, 1);
    change(packet);
    return packet;
}

// Every PDU length made to fit a packet whose size was changed.
void fitLengths(QByteArray& packet)
{
    put16(packet, 16, 0x7000 | int(packet.size() - 16));
    put16(packet, 38, 0x7000 | int(packet.size() - 38));
    if (packet.size() > 116)
        put16(packet, 115, 0x7000 | int(packet.size() - 115));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(E131Packet, E131Spoilt, testing::Values(
    SpoiltPacket{"Empty", [] { return QByteArray(); }, LedPacket::Refused, "shorter than the root layer"},
    SpoiltPacket{"CutInTheRootLayer", [] { return data([](QByteArray& p) { p.truncate(30); }); },
                 LedPacket::Refused, "shorter than the root layer"},
    SpoiltPacket{"PreambleSize", [] { return data([](QByteArray& p) { put16(p, 0, 0x0011); }); },
                 LedPacket::Refused, "not ACN (no ASC-E1.17 identifier)"},
    SpoiltPacket{"PostambleSize", [] { return data([](QByteArray& p) { put16(p, 2, 1); }); },
                 LedPacket::Refused, "not ACN (no ASC-E1.17 identifier)"},
    SpoiltPacket{"Identifier", [] { return data([](QByteArray& p) { p[8] = '8'; }); },
                 LedPacket::Refused, "not ACN (no ASC-E1.17 identifier)"},
    SpoiltPacket{"RootLengthOneShort", [] { return data([](QByteArray& p) { put16(p, 16, 0x7000 | int(p.size() - 17)); }); },
                 LedPacket::Refused, "PDU length not the packet's"},
    SpoiltPacket{"RootFlags", [] { return data([](QByteArray& p) { put16(p, 16, 0x6000 | int(p.size() - 16)); }); },
                 LedPacket::Refused, "PDU length not the packet's"},
    SpoiltPacket{"OneByteMore", [] { return data([](QByteArray& p) { p += '\0'; }); },
                 LedPacket::Refused, "PDU length not the packet's"},
    SpoiltPacket{"RootVector", [] { return data([](QByteArray& p) { put32(p, 18, 5); }); },
                 LedPacket::Refused, "unknown root vector"},
    SpoiltPacket{"FramingVector", [] { return data([](QByteArray& p) { put32(p, 40, 3); }); },
                 LedPacket::Refused, "unknown framing vector"},
    SpoiltPacket{"FramingLength", [] { return data([](QByteArray& p) { put16(p, 38, 0x7000 | 80); }); },
                 LedPacket::Refused, "PDU length not the packet's"},
    SpoiltPacket{"DmpLength", [] { return data([](QByteArray& p) { put16(p, 115, 0x7000 | 200); }); },
                 LedPacket::Refused, "PDU length not the packet's"},
    SpoiltPacket{"CutBeforeTheStartCode", [] { return data([](QByteArray& p) { p.truncate(120); fitLengths(p); }); },
                 LedPacket::Refused, "data packet shorter than its header"},
    SpoiltPacket{"DmpVector", [] { return data([](QByteArray& p) { p[117] = 1; }); },
                 LedPacket::Refused, "DMP layer not a set of slots from 0"},
    SpoiltPacket{"AddressAndDataType", [] { return data([](QByteArray& p) { p[118] = char(0xA0); }); },
                 LedPacket::Refused, "DMP layer not a set of slots from 0"},
    SpoiltPacket{"FirstPropertyAddress", [] { return data([](QByteArray& p) { put16(p, 119, 1); }); },
                 LedPacket::Refused, "DMP layer not a set of slots from 0"},
    SpoiltPacket{"AddressIncrement", [] { return data([](QByteArray& p) { put16(p, 121, 2); }); },
                 LedPacket::Refused, "DMP layer not a set of slots from 0"},
    SpoiltPacket{"PropertyValueCountTooHigh", [] { return data([](QByteArray& p) { put16(p, 123, 513); }); },
                 LedPacket::Refused, "property value count not the packet's"},
    SpoiltPacket{"PropertyValueCountZero", [] { return data([](QByteArray& p) { put16(p, 123, 0); }); },
                 LedPacket::Refused, "property value count not the packet's"},
    SpoiltPacket{"Slots513", [] { return e131Data(1, 1, QByteArray(513, '\0')); },
                 LedPacket::Refused, "more than 512 slots"},
    SpoiltPacket{"Priority201", [] { return data([](QByteArray& p) { p[108] = char(201); }); },
                 LedPacket::Refused, "priority above 200"},
    SpoiltPacket{"Universe0", [] { return data([](QByteArray& p) { put16(p, 113, 0); }); },
                 LedPacket::Refused, "universe outside 1 to 63999"},
    SpoiltPacket{"Universe64000", [] { return data([](QByteArray& p) { put16(p, 113, 64000); }); },
                 LedPacket::Refused, "universe outside 1 to 63999"},
    SpoiltPacket{"SyncAddress64000", [] { return data([](QByteArray& p) { put16(p, 109, 64000); }); },
                 LedPacket::Refused, "synchronization address above 63999"},
    SpoiltPacket{"StreamTerminated", [] { return data([](QByteArray& p) { p[112] = char(0x40); }); },
                 LedPacket::Ignored, "stream terminated"},
    SpoiltPacket{"StartCodeNotZero", [] { return data([](QByteArray& p) { p[125] = char(0xDD); }); },
                 LedPacket::Ignored, "start code other than 0"},
    SpoiltPacket{"SyncOf50Bytes", [] { return sync([](QByteArray& p) { p += '\0'; fitLengths(p); }); },
                 LedPacket::Refused, "synchronization packet not 49 bytes"},
    SpoiltPacket{"SyncFramingLength", [] { return sync([](QByteArray& p) { put16(p, 38, 0x7000 | 12); }); },
                 LedPacket::Refused, "PDU length not the packet's"},
    SpoiltPacket{"SyncAddress0", [] { return sync([](QByteArray& p) { put16(p, 45, 0); }); },
                 LedPacket::Refused, "synchronization address outside 1 to 63999"},
    SpoiltPacket{"UniverseDiscovery", [] { return sync([](QByteArray& p) { put32(p, 40, 2); }); },
                 LedPacket::Ignored, "universe discovery"},
    SpoiltPacket{"ExtendedFramingVector", [] { return sync([](QByteArray& p) { put32(p, 40, 7); }); },
                 LedPacket::Refused, "unknown framing vector"}
));

// Cut anywhere, a packet is refused: no read passes the datagram's end
// (AddressSanitizer watches this test in the sanitizer build).
TEST(E131Packet, EveryCutPacketIsRefused)
{
    for (const QByteArray& whole : {e131Data(1, 1, QByteArray(512, '\x7F'), 5), e131Sync(5, 1)}) {
        for (qsizetype size = 0; size < whole.size(); ++size) {
            const QByteArray cut = whole.first(size);
            EXPECT_EQ(readE131Packet(cut).kind, LedPacket::Refused) << size << " of " << whole.size() << " bytes";
        }
    }
}
