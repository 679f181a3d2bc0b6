#include "CommandError.h"
#include "MonitorOptionsParser.h"

#include <gtest/gtest.h>

namespace {

MonitorOptions parse(QStringList arguments)
{
    arguments.prepend(QStringLiteral("dotticker-monitor"));
    return MonitorOptionsParser().parse(arguments);
}

} // namespace

TEST(MonitorOptionsParser, GivesEachProtocolItsPortAndFirstUniverse)
{
    const MonitorOptions e131 = parse({QStringLiteral("--protocol"), QStringLiteral("sacn")});
    EXPECT_EQ(e131.protocol, FrameAssembler::E131);
    EXPECT_EQ(e131.port, 5568);
    EXPECT_EQ(e131.universe, 1);
    EXPECT_EQ(e131.address, QHostAddress(QHostAddress::LocalHost));
    const MonitorOptions artNet = parse({QStringLiteral("--protocol"), QStringLiteral("artnet")});
    EXPECT_EQ(artNet.port, 6454);
    EXPECT_EQ(artNet.universe, 0);
    const MonitorOptions ddp = parse({QStringLiteral("--protocol"), QStringLiteral("DDP")});
    EXPECT_EQ(ddp.protocol, FrameAssembler::Ddp);
    EXPECT_EQ(ddp.port, 4048);
    EXPECT_EQ(ddp.columns, 100);
    EXPECT_EQ(ddp.rows, 11);
    EXPECT_FALSE(ddp.headless);
}

TEST(MonitorOptionsParser, ReadsEveryOption)
{
    const MonitorOptions options = parse(QStringLiteral(
        "--protocol sacn --multicast --interface lo --universe 63990 --columns 64 --rows 16 --order columns "
        "--serpentine --origin bottom-right --color-order grb --shape square --dot-size 3 --output seen.gif "
        "--frames 5 --timeout 30 --port 0").split(QLatin1Char(' ')));
    EXPECT_EQ(options.address, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(options.port, 0);
    EXPECT_TRUE(options.multicast);
    EXPECT_EQ(options.interfaceName, QStringLiteral("lo"));
    EXPECT_EQ(options.universe, 63990);
    EXPECT_EQ(options.columns, 64);
    EXPECT_EQ(options.rows, 16);
    EXPECT_EQ(options.mapping.Order, TDotMapping::ColumnMajor);
    EXPECT_TRUE(options.mapping.Serpentine);
    EXPECT_EQ(options.mapping.Origin, TDotMapping::BottomRight);
    EXPECT_EQ(options.mapping.ColorOrder, TDotMapping::GRB);
    EXPECT_EQ(options.shape, DotShape::Square);
    EXPECT_EQ(options.dotSize, 3);
    EXPECT_EQ(options.outputPath, QStringLiteral("seen.gif"));
    EXPECT_TRUE(options.headless) << "--output shows no window";
    EXPECT_EQ(options.frameLimit, 5);
    EXPECT_EQ(options.timeout, 30);

    const MonitorOptions ipv6 = parse(QStringLiteral("--protocol ddp --address ::1 --headless").split(QLatin1Char(' ')));
    EXPECT_EQ(ipv6.address, QHostAddress(QHostAddress::LocalHostIPv6));
    EXPECT_TRUE(ipv6.headless);
}

struct BadCommand
{
    const char* arguments;
    const char* message;
};

void PrintTo(const BadCommand& command, std::ostream* stream) { *stream << command.arguments; }

class MonitorOptionsParserBad : public testing::TestWithParam<BadCommand>
{
};

TEST_P(MonitorOptionsParserBad, SaysWhatIsWrong)
{
    const QStringList arguments = QString::fromUtf8(GetParam().arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    try {
        parse(arguments);
        FAIL() << "accepted";
    } catch (const TCommandError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(MonitorOptionsParser, MonitorOptionsParserBad, testing::Values(
    BadCommand{"", "give the protocol to receive: --protocol sacn, artnet or ddp"},
    BadCommand{"--protocol e131", "--protocol: expected one of sacn, artnet, ddp, got 'e131'"},
    BadCommand{"--protocol ddp extra", "unexpected argument 'extra'"},
    BadCommand{"--protocol ddp --no-such-option", "Unknown option 'no-such-option'."},
    BadCommand{"--protocol ddp --multicast", "--multicast is for E1.31: give --protocol sacn"},
    BadCommand{"--protocol sacn --interface lo", "--interface names where multicast groups are joined: it needs --multicast"},
    BadCommand{"--protocol sacn --multicast --address 127.0.0.1", "--multicast listens on every IPv4 address: leave out --address"},
    BadCommand{"--protocol ddp --address localhost", "--address: expected an IPv4 or IPv6 address, got 'localhost'"},
    BadCommand{"--protocol artnet --address ::1", "--address: Art-Net runs over IPv4 only, got '::1'"},
    BadCommand{"--protocol ddp --port 65536", "--port: expected a whole number from 0 to 65535, got '65536'"},
    BadCommand{"--protocol ddp --port -1", "--port: expected a whole number from 0 to 65535, got '-1'"},
    BadCommand{"--protocol ddp --columns 0", "--columns: expected a whole number from 1 to 4096, got '0'"},
    BadCommand{"--protocol ddp --rows 4097", "--rows: expected a whole number from 1 to 4096, got '4097'"},
    BadCommand{"--protocol ddp --columns 4096 --rows 257", "--columns 4096 --rows 257 make 1052672 LEDs, more than 1,048,576"},
    BadCommand{"--protocol sacn --universe 0", "--universe: expected a whole number from 1 to 63999, got '0'"},
    BadCommand{"--protocol sacn --universe 63999 --columns 171 --rows 1", "--universe: 2 universes from 63999 pass the last, 63999"},
    BadCommand{"--protocol artnet --universe 32767 --columns 171 --rows 1", "--universe: 2 universes from 32767 pass the last, 32767"},
    BadCommand{"--protocol ddp --universe 1", "--universe: DDP has no universes"},
    BadCommand{"--protocol ddp --origin middle", "--origin: expected one of top-left, top-right, bottom-left, bottom-right, got 'middle'"},
    BadCommand{"--protocol ddp --color-order rbg", "--color-order: expected one of rgb, grb, bgr, got 'rbg'"},
    BadCommand{"--protocol ddp --shape star", "--shape: expected one of round, square, got 'star'"},
    BadCommand{"--protocol ddp --dot-size 65", "--dot-size: expected a whole number from 1 to 64, got '65'"},
    BadCommand{"--protocol ddp --output seen.jpg", "--output: expected a name ending in .png or .gif, got 'seen.jpg'"},
    BadCommand{"--protocol ddp --output seen.png --columns 4096 --rows 1 --dot-size 5",
               "--dot-size 5: frames of 20480 × 5 pixels pass 16384 pixels a side"},
    BadCommand{"--protocol ddp --frames 0", "--frames: expected a whole number from 1 to 2147483647, got '0'"},
    BadCommand{"--protocol ddp --timeout 86401", "--timeout: expected a whole number from 1 to 86400, got '86401'"}
));

// After --help or --version nothing else is checked: the words are printed.
TEST(MonitorOptionsParser, AnswersHelpAndVersionAlone)
{
    for (const char* words : {"--help", "--version"}) {
        MonitorOptionsParser parser;
        EXPECT_NO_THROW(parser.parse({QStringLiteral("dotticker-monitor"), QLatin1String(words), QStringLiteral("--frames"),
                                      QStringLiteral("0")}));
        EXPECT_TRUE(parser.wordsRequested());
        EXPECT_FALSE(parser.words().isEmpty());
    }
}
