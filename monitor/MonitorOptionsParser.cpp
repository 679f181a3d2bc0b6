#include "MonitorOptionsParser.h"

#include "CommandError.h"

#include <DotTicker/ArtNetSink.h>
#include <DotTicker/DdpSink.h>
#include <DotTicker/DotTickerVersion.h>
#include <DotTicker/E131Sink.h>

#include <QCoreApplication>
#include <climits>

namespace {

constexpr int MaxSide = 4096;               // LEDs a row or a column
constexpr qint64 MaxLeds = 1 << 20;
constexpr int MaxPictureSide = 16384;       // pixels of a written frame
constexpr int MaxTimeout = 86400;           // seconds

} // namespace

MonitorOptionsParser::MonitorOptionsParser()
{
    m_parser.setApplicationDescription(QStringLiteral(
        "Receives the LED frames a sign sends, E1.31 (sACN), Art-Net or DDP, and shows\n"
        "what a matrix of the given size and wiring would show: in a window, or as PNG\n"
        "frames or a GIF. Counts packets, frames, sequence errors, losses and\n"
        "synchronization packets for each universe (or DDP sender), and prints them at\n"
        "the end. Esc, closing the window, SIGINT, SIGTERM or SIGHUP end it."));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOptions({
        {QStringLiteral("protocol"), QStringLiteral("What to receive: sacn (E1.31), artnet (ArtDmx and ArtSync) or ddp."), QStringLiteral("sacn|artnet|ddp")},
        {QStringLiteral("address"), QStringLiteral("The address to listen on (default 127.0.0.1; 0.0.0.0 or :: for every interface)."), QStringLiteral("address")},
        {QStringLiteral("port"), QStringLiteral("The UDP port (default the protocol's: 5568, 6454 or 4048); 0 for any free port, which is printed."), QStringLiteral("n")},
        {QStringLiteral("multicast"), QStringLiteral("E1.31: joins each universe's multicast group, 239.255.<high>.<low>, and the synchronization universe's, listening on every IPv4 address.")},
        {QStringLiteral("interface"), QStringLiteral("With --multicast: the network interface to join the groups on (default: the one the system routes them to)."), QStringLiteral("name")},
        {QStringLiteral("universe"), QStringLiteral("The matrix's first universe: E1.31 1 to 63999 (default 1), Art-Net port address 0 to 32767 (default 0); 170 LEDs a universe."), QStringLiteral("n")},
        {QStringLiteral("columns"), QStringLiteral("LED columns of the matrix, 1 to 4096 (default 100)."), QStringLiteral("n")},
        {QStringLiteral("rows"), QStringLiteral("LED rows of the matrix, 1 to 4096 (default 11); at most 1,048,576 LEDs in all."), QStringLiteral("n")},
        {QStringLiteral("order"), QStringLiteral("The LED strip runs along rows or columns (default rows)."), QStringLiteral("rows|columns")},
        {QStringLiteral("serpentine"), QStringLiteral("Every second row (or column) runs back the other way.")},
        {QStringLiteral("origin"), QStringLiteral("The LED the strip starts at: top-left, top-right, bottom-left or bottom-right (default top-left)."), QStringLiteral("corner")},
        {QStringLiteral("color-order"), QStringLiteral("Order of each LED's colour bytes (default rgb)."), QStringLiteral("rgb|grb|bgr")},
        {QStringLiteral("shape"), QStringLiteral("Each LED drawn as a round or a square dot (default round)."), QStringLiteral("round|square")},
        {QStringLiteral("dot-size"), QStringLiteral("Pixels a LED each way, 1 to 64 (default 10): of the written frames, and of the window as it opens."), QStringLiteral("n")},
        {QStringLiteral("headless"), QStringLiteral("No window: only the counts, and the frames of --output.")},
        {QStringLiteral("output"), QStringLiteral("Writes the frames, without a window: NAME.png as NAME-0001.png, NAME-0002.png, …, or NAME.gif, each frame on show until the next came."), QStringLiteral("file")},
        {QStringLiteral("frames"), QStringLiteral("Ends after this many frames."), QStringLiteral("n")},
        {QStringLiteral("timeout"), QStringLiteral("Ends after this many seconds, 1 to 86400; with --frames, fewer frames by then is a failure (exit status 1)."), QStringLiteral("seconds")},
    });
}

MonitorOptions MonitorOptionsParser::parse(const QStringList& arguments)
{
    MonitorOptions options;
    if (!m_parser.parse(arguments))
        throw TCommandError(m_parser.errorText());
    if (wordsRequested())
        return options;
    if (!m_parser.positionalArguments().isEmpty())
        throw TCommandError(QStringLiteral("unexpected argument '%1'").arg(m_parser.positionalArguments().first()));

    if (!m_parser.isSet(QStringLiteral("protocol")))
        throw TCommandError(QStringLiteral("give the protocol to receive: --protocol sacn, artnet or ddp"));
    options.protocol = static_cast<FrameAssembler::Protocol>(choice(QStringLiteral("protocol"),
        {QStringLiteral("sacn"), QStringLiteral("artnet"), QStringLiteral("ddp")}, 0));
    const bool e131 = options.protocol == FrameAssembler::E131;
    const bool artNet = options.protocol == FrameAssembler::ArtNet;

    options.multicast = m_parser.isSet(QStringLiteral("multicast"));
    if (options.multicast && !e131)
        throw TCommandError(QStringLiteral("--multicast is for E1.31: give --protocol sacn"));
    if (m_parser.isSet(QStringLiteral("interface"))) {
        if (!options.multicast)
            throw TCommandError(QStringLiteral("--interface names where multicast groups are joined: it needs --multicast"));
        options.interfaceName = m_parser.value(QStringLiteral("interface"));
    }
    if (options.multicast) {
        if (m_parser.isSet(QStringLiteral("address")))
            throw TCommandError(QStringLiteral("--multicast listens on every IPv4 address: leave out --address"));
        options.address = QHostAddress(QHostAddress::AnyIPv4);
    }
    if (m_parser.isSet(QStringLiteral("address"))) {
        const QString text = m_parser.value(QStringLiteral("address"));
        if (!options.address.setAddress(text))
            throw TCommandError(QStringLiteral("--address: expected an IPv4 or IPv6 address, got '%1'").arg(text));
        if (artNet && options.address.protocol() != QAbstractSocket::IPv4Protocol)
            throw TCommandError(QStringLiteral("--address: Art-Net runs over IPv4 only, got '%1'").arg(text));
    }
    const int standardPort = e131 ? TE131Sink::DefaultPort : artNet ? TArtNetSink::Port : TDdpSink::DefaultPort;
    options.port = static_cast<quint16>(integer(QStringLiteral("port"), 0, 65535, standardPort));

    options.columns = integer(QStringLiteral("columns"), 1, MaxSide, options.columns);
    options.rows = integer(QStringLiteral("rows"), 1, MaxSide, options.rows);
    const qint64 leds = qint64(options.columns) * options.rows;
    if (leds > MaxLeds)
        throw TCommandError(QStringLiteral("--columns %1 --rows %2 make %3 LEDs, more than 1,048,576")
                               .arg(options.columns).arg(options.rows).arg(leds));

    const int universes = int((3 * leds + FrameAssembler::ChannelsPerUniverse - 1) / FrameAssembler::ChannelsPerUniverse);
    if (e131) {
        options.universe = integer(QStringLiteral("universe"), 1, 63999, 1);
        if (options.universe + universes - 1 > 63999)
            throw TCommandError(QStringLiteral("--universe: %1 universes from %2 pass the last, 63999")
                                   .arg(universes).arg(options.universe));
    } else if (artNet) {
        options.universe = integer(QStringLiteral("universe"), 0, 32767, 0);
        if (options.universe + universes - 1 > 32767)
            throw TCommandError(QStringLiteral("--universe: %1 universes from %2 pass the last, 32767")
                                   .arg(universes).arg(options.universe));
    } else if (m_parser.isSet(QStringLiteral("universe"))) {
        throw TCommandError(QStringLiteral("--universe: DDP has no universes"));
    }

    options.mapping.Order = static_cast<TDotMapping::TOrder>(
        choice(QStringLiteral("order"), {QStringLiteral("rows"), QStringLiteral("columns")}, options.mapping.Order));
    options.mapping.Serpentine = m_parser.isSet(QStringLiteral("serpentine"));
    options.mapping.Origin = static_cast<TDotMapping::TCorner>(choice(QStringLiteral("origin"),
        {QStringLiteral("top-left"), QStringLiteral("top-right"), QStringLiteral("bottom-left"), QStringLiteral("bottom-right")},
        options.mapping.Origin));
    options.mapping.ColorOrder = static_cast<TDotMapping::TColorOrder>(choice(QStringLiteral("color-order"),
        {QStringLiteral("rgb"), QStringLiteral("grb"), QStringLiteral("bgr")}, options.mapping.ColorOrder));

    options.shape = static_cast<DotShape>(choice(QStringLiteral("shape"), {QStringLiteral("round"), QStringLiteral("square")},
                                                 int(options.shape)));
    options.dotSize = integer(QStringLiteral("dot-size"), 1, 64, options.dotSize);
    options.headless = m_parser.isSet(QStringLiteral("headless"));
    if (m_parser.isSet(QStringLiteral("output"))) {
        options.outputPath = m_parser.value(QStringLiteral("output"));
        options.headless = true;
        const QString lower = options.outputPath.toLower();
        if (!lower.endsWith(QStringLiteral(".png")) && !lower.endsWith(QStringLiteral(".gif")))
            throw TCommandError(QStringLiteral("--output: expected a name ending in .png or .gif, got '%1'").arg(options.outputPath));
        if (qint64(options.columns) * options.dotSize > MaxPictureSide || qint64(options.rows) * options.dotSize > MaxPictureSide)
            throw TCommandError(QStringLiteral("--dot-size %1: frames of %2 × %3 pixels pass 16384 pixels a side")
                                   .arg(options.dotSize).arg(qint64(options.columns) * options.dotSize)
                                   .arg(qint64(options.rows) * options.dotSize));
    }
    options.frameLimit = integer(QStringLiteral("frames"), 1, INT_MAX, 0);
    options.timeout = integer(QStringLiteral("timeout"), 1, MaxTimeout, 0);
    return options;
}

bool MonitorOptionsParser::wordsRequested() const
{
    return m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("version"));
}

QString MonitorOptionsParser::words() const
{
    if (m_parser.isSet(QStringLiteral("help")))
        return m_parser.helpText();
    return QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QStringLiteral(DOTTICKER_VERSION_STRING));
}

int MonitorOptionsParser::integer(const QString& name, int minimum, int maximum, int defaultValue) const
{
    if (!m_parser.isSet(name))
        return defaultValue;
    const QString text = m_parser.value(name);
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < minimum || value > maximum)
        throw TCommandError(QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                               .arg(name).arg(minimum).arg(maximum).arg(text));
    return value;
}

int MonitorOptionsParser::choice(const QString& name, const QStringList& choices, int defaultValue) const
{
    if (!m_parser.isSet(name))
        return defaultValue;
    const QString text = m_parser.value(name);
    const qsizetype index = choices.indexOf(text.toLower());
    if (index < 0)
        throw TCommandError(QStringLiteral("--%1: expected one of %2, got '%3'").arg(name, choices.join(QStringLiteral(", ")), text));
    return int(index);
}
