#include "CommandError.h"
#include "SignOptionsParser.h"

#include <QNetworkDatagram>
#include <QTemporaryFile>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

TSignOptions Parse(const QStringList& Options)
{
    TSignOptionsParser parser;
    return parser.Parse(QStringList {QStringLiteral("dotticker-sign"), QStringLiteral("--line"), QStringLiteral("A")} + Options);
}

// The output of the given name (sacn, artnet, ddp) the options ask for; none if not asked for.
const DotTicker::OutputRequest* Output(const TSignOptions& Options, const QString& Name)
{
    for (const DotTicker::OutputRequest& output : Options.Outputs) {
        if (output.kind->name == Name)
            return &output;
    }
    return nullptr;
}

struct TReceiverCase
{
    const char* Name;
    QStringList Options;
    QString Host;     // of the one receiver given
    quint16 Port;
};

void PrintTo(const TReceiverCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class Receiver : public testing::TestWithParam<TReceiverCase>
{
};

// IPv4 and IPv6 hosts, bare or in the usual brackets with a port.
TEST_P(Receiver, IsHostAndPort)
{
    const TSignOptions options = Parse(GetParam().Options);
    ASSERT_EQ(options.Outputs.size(), 1);
    const DotTicker::OutputRequest& output = options.Outputs.first();
    EXPECT_EQ(QStringLiteral("--") + output.kind->name, GetParam().Options.first());
    EXPECT_EQ(output.target.host, QHostAddress(GetParam().Host)) << output.target.host.toString().toStdString();
    EXPECT_EQ(output.target.port, GetParam().Port);
}

INSTANTIATE_TEST_SUITE_P(SignOptionsParser, Receiver, testing::Values(
    TReceiverCase{"Ipv4", {"--sacn", "10.0.0.2"}, "10.0.0.2", 5568},
    TReceiverCase{"Ipv4WithPort", {"--sacn", "10.0.0.2:6000"}, "10.0.0.2", 6000},
    TReceiverCase{"Ipv6Bare", {"--sacn", "::1"}, "::1", 5568},
    TReceiverCase{"Ipv6InBrackets", {"--sacn", "[::1]"}, "::1", 5568},
    TReceiverCase{"Ipv6InBracketsWithPort", {"--sacn", "[::1]:5569"}, "::1", 5569},
    TReceiverCase{"DdpIpv6WithPort", {"--ddp", "[fd00::2]:4049"}, "fd00::2", 4049},
    TReceiverCase{"DdpLinkLocalWithScope", {"--ddp", "[fe80::1%lo]:4048"}, "fe80::1%lo", 4048},
    TReceiverCase{"NameIpv4First", {"--ddp", "localhost"}, "127.0.0.1", 4048},
    TReceiverCase{"ArtNetIpv4", {"--artnet", "10.0.0.3"}, "10.0.0.3", 6454}));

struct TBadOptions
{
    const char* Name;
    QStringList Options;
    const char* Message;  // part of it
};

void PrintTo(const TBadOptions& Case, std::ostream* Stream) { *Stream << Case.Name; }

class BadOptions : public testing::TestWithParam<TBadOptions>
{
};

TEST_P(BadOptions, AreRefusedWithAClearMessage)
{
    try {
        Parse(GetParam().Options);
        ADD_FAILURE() << "accepted";
    } catch (const TCommandError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().Message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(SignOptionsParser, BadOptions, testing::Values(
    TBadOptions{"NoClosingBracket", {"--sacn", "[::1"}, "--sacn: expected HOST, HOST:PORT or [IPV6]:PORT, got '[::1'"},
    TBadOptions{"NoColonAfterBracket", {"--sacn", "[::1]5568"}, "got '[::1]5568'"},
    TBadOptions{"EmptyPortAfterBracket", {"--ddp", "[::1]:"}, "with a port from 1 to 65535"},
    TBadOptions{"PortTooLarge", {"--ddp", "[::1]:70000"}, "with a port from 1 to 65535"},
    TBadOptions{"Ipv4InBrackets", {"--sacn", "[10.0.0.2]:5568"}, "expected an IPv6 address in brackets"},
    TBadOptions{"NameInBrackets", {"--sacn", "[localhost]"}, "expected an IPv6 address in brackets"},
    TBadOptions{"NoHost", {"--sacn", ":5568"}, "no host in ':5568'"},
    TBadOptions{"LinkLocalWithoutInterface", {"--ddp", "fe80::1"}, "--ddp: a link-local address needs its interface"},
    TBadOptions{"ArtNetIpv6", {"--artnet", "::1"}, "Art-Net runs over IPv4 only"},
    TBadOptions{"ArtNetIpv6WithPort", {"--artnet", "[::1]:6454"}, "without a port"},
    TBadOptions{"ArtNetPort", {"--artnet", "10.0.0.3:6454"}, "without a port"},
    TBadOptions{"SyncUniverseCarriesThePicture", {"--sacn", "10.0.0.2", "--sacn-universe", "5", "--sacn-sync", "5"},
                "--sacn-sync: universe 5 carries the picture"},
    TBadOptions{"SyncUniverseOutOfRange", {"--sacn", "10.0.0.2", "--sacn-sync", "64000"}, "--sacn-sync"},
    TBadOptions{"SyncWithoutE131", {"--ddp", "10.0.0.2", "--sacn-sync", "100"}, "--sacn-sync needs an E1.31 output"},
    TBadOptions{"ArtSyncWithoutArtNet", {"--sacn", "10.0.0.2", "--artnet-sync"}, "--artnet-sync needs an Art-Net output"},
    TBadOptions{"EpochWithoutZone", {"--epoch", "2026-12-14T09:00:00"}, "--epoch: expected an ISO 8601 time with its zone"},
    TBadOptions{"EpochDateOnly", {"--epoch", "2026-12-14"}, "got '2026-12-14'"},
    TBadOptions{"EpochWords", {"--epoch", "tomorrow"}, "or milliseconds since 1970"},
    TBadOptions{"EpochNegative", {"--epoch", "-1"}, "got '-1'"},
    TBadOptions{"EpochPastTheYear9999", {"--epoch", "253402300800000"}, "from 1970 to 9999"},
    TBadOptions{"EpochEmpty", {"--epoch", ""}, "got ''"},
    TBadOptions{"EpochWithLoops", {"--epoch", "0", "--loops", "2"}, "leave out --loops"},
    TBadOptions{"ChainOffsetNegative", {"--chain-offset", "-1"}, "--chain-offset: expected a whole number from 0 to 1000000"},
    TBadOptions{"ChainOffsetTooLarge", {"--chain-offset", "1000001"}, "--chain-offset"},
    TBadOptions{"ColumnsAndWidth", {"--columns", "64", "--width", "192"}, "--columns and --width both give the board's width: give one of them"},
    TBadOptions{"NoColumns", {"--columns", "0"}, "--columns: expected a whole number from 1 to 1000, got '0'"},
    TBadOptions{"TooManyColumns", {"--columns", "1001"}, "--columns: expected a whole number from 1 to 1000, got '1001'"},
    TBadOptions{"SpacingNegative", {"--spacing", "-1"}, "--spacing: expected a whole number from 0 to 1000, got '-1'"},
    TBadOptions{"SignBrightnessAboveFull", {"--sign-brightness", "101"}, "--sign-brightness: expected a whole number from 0 to 100, got '101'"},
    TBadOptions{"SignBrightnessAFactor", {"--sign-brightness", "0.5"}, "--sign-brightness: expected a whole number from 0 to 100, got '0.5'"},
    TBadOptions{"HomeAssistantWithoutBroker", {"--ha-discovery"}, "--ha-discovery needs --mqtt"},
    TBadOptions{"HomeAssistantPrefixWithWildcard", {"--mqtt", "mqtt://127.0.0.1", "--ha-discovery=home/#"},
                "--ha-discovery: discovery prefix \"home/#\""},
    TBadOptions{"HomeAssistantPrefixAfterASpace", {"--mqtt", "mqtt://127.0.0.1", "--ha-discovery", "station/ha"},
                "--ha-discovery: give another prefix as --ha-discovery=station/ha"},
    TBadOptions{"HomeAssistantPrefixEmpty", {"--mqtt", "mqtt://127.0.0.1", "--ha-discovery="}, "--ha-discovery: discovery prefix"}));

// --ha-discovery takes its prefix only after =, so that alone it can mean
// Home Assistant's own and never swallow the next option.
TEST(SignOptionsParser, HomeAssistantDiscoveryPrefix)
{
    const QStringList fleet = {QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1"), QStringLiteral("--sign-id"), QStringLiteral("p1")};
    EXPECT_EQ(Parse(fleet).HomeAssistantPrefix, QString());
    EXPECT_EQ(Parse(fleet + QStringList{QStringLiteral("--ha-discovery")}).HomeAssistantPrefix, QStringLiteral("homeassistant"));
    EXPECT_EQ(Parse(QStringList{QStringLiteral("--ha-discovery")} + fleet).HomeAssistantPrefix, QStringLiteral("homeassistant"));
    EXPECT_EQ(Parse(fleet + QStringList{QStringLiteral("--ha-discovery=station/ha")}).HomeAssistantPrefix, QStringLiteral("station/ha"));

    // In a config file the prefix is the key's value; alone on the command line it still means the default.
    QTemporaryFile config;
    ASSERT_TRUE(config.open());
    config.write("mqtt = mqtt://127.0.0.1\nsign-id = p1\nha-discovery = station/ha\n");
    config.flush();
    const QStringList withConfig = {QStringLiteral("--config"), config.fileName()};
    EXPECT_EQ(Parse(withConfig).HomeAssistantPrefix, QStringLiteral("station/ha"));
    EXPECT_EQ(Parse(withConfig + QStringList{QStringLiteral("--ha-discovery")}).HomeAssistantPrefix, QStringLiteral("homeassistant"));
}

// The packets the sink of an output sends for a frame of one LED to Receiver,
// a socket on the loopback interface.
std::vector<QByteArray> FramePackets(const DotTicker::OutputRequest& Output, QUdpSocket& Receiver)
{
    DotTicker::OutputRequest toReceiver = Output;
    toReceiver.target = {QHostAddress::LocalHost, Receiver.localPort(), QString()};
    const std::unique_ptr<DotTicker::FrameSink> sink = toReceiver.createSink();
    sink->send(QByteArray(3, '\x7f'));
    std::vector<QByteArray> packets;
    // The frame's packets come at once; then 100 ms for any that should not.
    while (Receiver.hasPendingDatagrams() || Receiver.waitForReadyRead(packets.empty() ? 2000 : 100))
        packets.push_back(Receiver.receiveDatagram().data());
    return packets;
}

// The synchronization options reach the sinks: E1.31 data packets name the
// synchronization universe, and an ArtSync follows the ArtDmx packets.
TEST(SignOptionsParser, SynchronizationOptions)
{
    const auto e131SyncAddress = [](const QStringList& Options) {
        QUdpSocket receiver;
        EXPECT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
        const std::vector<QByteArray> packets = FramePackets(*Output(Parse(Options), QStringLiteral("sacn")), receiver);
        return packets.empty() || packets[0].size() < 126 ? -1 : uchar(packets[0][109]) << 8 | uchar(packets[0][110]);
    };
    EXPECT_EQ(e131SyncAddress({"--sacn", "10.0.0.2"}), 0);
    EXPECT_EQ(e131SyncAddress({"--sacn", "10.0.0.2", "--sacn-sync", "1000"}), 1000);
    ASSERT_NE(Output(Parse({"--multicast", "--sacn-sync", "63999"}), QStringLiteral("sacn")), nullptr);

    // Art-Net's port is fixed: the test's alone while it runs, or the test is skipped.
    QUdpSocket artNetReceiver;
    if (!artNetReceiver.bind(QHostAddress::LocalHost, 6454, QAbstractSocket::DontShareAddress))
        GTEST_SKIP() << "Art-Net's port 6454 is taken on this machine";
    const auto artNetOpCodes = [&](const QStringList& Options) {
        QList<int> opCodes;
        for (const QByteArray& packet : FramePackets(*Output(Parse(Options), QStringLiteral("artnet")), artNetReceiver))
            opCodes += uchar(packet[9]) << 8 | uchar(packet[8]);
        return opCodes;
    };
    EXPECT_EQ(artNetOpCodes({"--artnet", "127.0.0.1"}), QList<int>({0x5000}));
    EXPECT_EQ(artNetOpCodes({"--artnet", "127.0.0.1", "--artnet-sync"}), QList<int>({0x5000, 0x5200}));
}

// The same instant however it is written; the chain offset in dot columns.
TEST(SignOptionsParser, EpochAndChainOffset)
{
    constexpr qint64 nine = 1797238800000;   // 2026-12-14T09:00:00Z
    EXPECT_EQ(Parse({}).Epoch, std::nullopt);
    EXPECT_EQ(Parse({"--epoch", "2026-12-14T09:00:00Z"}).Epoch, nine);
    EXPECT_EQ(Parse({"--epoch", "2026-12-14T18:00:00+09:00"}).Epoch, nine);
    EXPECT_EQ(Parse({"--epoch", "2026-12-14T09:00:00.250Z"}).Epoch, nine + 250);
    EXPECT_EQ(Parse({"--epoch", "1797238800000"}).Epoch, nine);
    EXPECT_EQ(Parse({"--epoch", "0"}).Epoch, 0);
    EXPECT_EQ(Parse({}).ChainOffset, 0);
    EXPECT_EQ(Parse({"--chain-offset", "64", "--epoch", "0"}).ChainOffset, 64);
    EXPECT_EQ(Parse({"--chain-offset", "1000000"}).ChainOffset, 1000000);
}

// LEDs light every dot: with an output wired to LEDs an unlit dot is black
// unless its colour is given. A screen and raw RGB frames keep the board's
// own look; the lit colour and the gaps are the same everywhere.
TEST(SignOptionsParser, UnlitDotsAreBlackOnLeds)
{
    const struct {
        QStringList Options;
        TColor Dark;
    } cases[] = {
        {{}, clTeal},
        {{"--rgb-out", "/tmp/frames.rgb"}, clTeal},
        {{"--ddp", "127.0.0.1"}, clBlack},
        {{"--sacn", "127.0.0.1"}, clBlack},
        {{"--artnet", "127.0.0.1"}, clBlack},
        {{"--rgb-out", "/tmp/frames.rgb", "--ddp", "127.0.0.1"}, clBlack},
        {{"--ddp", "127.0.0.1", "--dark", "#102030"}, 0x302010},   // $00BBGGRR
        {{"--dark", "#102030"}, 0x302010},
    };
    for (const auto& test : cases) {
        const TSignOptions options = Parse(test.Options);
        EXPECT_EQ(options.DarkColor, test.Dark) << test.Options.join(' ').toStdString();
        EXPECT_EQ(options.LightColor, clLime) << test.Options.join(' ').toStdString();
        EXPECT_EQ(options.BackColor, clBlack) << test.Options.join(' ').toStdString();
    }
}

// The board's width in dot columns or in pixels, three a column.
TEST(SignOptionsParser, ColumnsOrWidth)
{
    const struct {
        QStringList Options;
        int Width;
    } cases[] = {{{}, 300}, {{"--columns", "64"}, 192}, {{"--width", "64"}, 64}, {{"--columns", "1000"}, 3000}};
    for (const auto& test : cases) {
        const TSignOptions options = Parse(test.Options);
        EXPECT_EQ(options.Width, test.Width) << test.Options.join(' ').toStdString();
    }
}

// The sign's brightness in percent, beside the wiring's factor.
TEST(SignOptionsParser, SignBrightness)
{
    EXPECT_EQ(Parse({}).Brightness, 100);
    EXPECT_EQ(Parse({"--sign-brightness", "0"}).Brightness, 0);
    const TSignOptions options = Parse({"--sign-brightness", "40", "--brightness", "0.5"});
    EXPECT_EQ(options.Brightness, 40);
    EXPECT_EQ(options.Mapping.Brightness, 0.5);
}

} // namespace
