#include "SignOptionsParser.h"

#include "BrokerOptions.h"
#include "FleetError.h"
#include "CommandError.h"
#include "ShowOptions.h"
#include "Topics.h"

#include <DotTicker/ArtNetSink.h>
#include <DotTicker/DdpSink.h>
#include <DotTicker/E131Sink.h>

#include <QDateTime>
#include <QHostInfo>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <algorithm>

TSignOptionsParser::TSignOptionsParser()
    : TOptionsParser(QStringLiteral(
        "Runs a show of the LED board live: in a window, full screen, or without a\n"
        "screen, and on LED matrices over the network (E1.31/sACN, Art-Net, DDP).\n"
        "A lines file is watched: when it changes, its lines become the board's\n"
        "lines and the show goes on with the line after the one on show.\n"
        "Esc, closing the window, SIGINT, SIGTERM or SIGHUP end the show."), TSignOptions())
{
    TBrokerOptions::Add(FParser);
    FParser.addOptions({
        {QStringLiteral("fullscreen"), QStringLiteral("Shows the board full screen, black around it.")},
        {QStringLiteral("headless"), QStringLiteral("No window: runs on Qt's offscreen platform and feeds only the LED outputs.")},
        {QStringLiteral("scale"), QStringLiteral("Screen pixels per picture pixel each way, 1 to 50 (default: the largest that fits the screen)."), QStringLiteral("n")},
        {QStringLiteral("sacn"), QStringLiteral("Sends E1.31 (sACN) to HOST, port 5568 unless given; an IPv6 address with a port in brackets: [::1]:5568."), QStringLiteral("HOST[:PORT]")},
        {QStringLiteral("multicast"), QStringLiteral("Sends E1.31 to each universe's multicast group, 239.255.<high>.<low>, instead of to a host.")},
        {QStringLiteral("sacn-universe"), QStringLiteral("First E1.31 universe, 1 to 63999 (default 1); 170 LEDs a universe."), QStringLiteral("n")},
        {QStringLiteral("priority"), QStringLiteral("E1.31 priority, 0 to 200 (default 100)."), QStringLiteral("n")},
        {QStringLiteral("source-name"), QStringLiteral("E1.31 source name, cut to 63 bytes (default dotticker-sign). With the machine's id it makes the source's CID, the same run after run."), QStringLiteral("name")},
        {QStringLiteral("sacn-sync"), QStringLiteral("E1.31 synchronization universe, 1 to 63999, one the picture does not use: a synchronization packet follows each frame, so receivers that honour it show all its universes at once."), QStringLiteral("n")},
        {QStringLiteral("artnet"), QStringLiteral("Sends Art-Net ArtDmx to HOST (IPv4), port 6454."), QStringLiteral("HOST")},
        {QStringLiteral("artnet-universe"), QStringLiteral("First Art-Net port address, 0 to 32767 (default 0); 170 LEDs a universe."), QStringLiteral("n")},
        {QStringLiteral("artnet-sync"), QStringLiteral("An ArtSync follows each frame's ArtDmx packets, broadcast on the host's network, so receivers that honour it show all its universes at once.")},
        {QStringLiteral("ddp"), QStringLiteral("Sends DDP to HOST, port 4048 unless given; an IPv6 address with a port in brackets: [::1]:4048."), QStringLiteral("HOST[:PORT]")},
        {QStringLiteral("order"), QStringLiteral("The LED strip runs along rows or columns (default rows)."), QStringLiteral("rows|columns")},
        {QStringLiteral("serpentine"), QStringLiteral("Every second row (or column) runs back the other way.")},
        {QStringLiteral("origin"), QStringLiteral("The dot the strip starts at: top-left, top-right, bottom-left or bottom-right (default top-left)."), QStringLiteral("corner")},
        {QStringLiteral("color-order"), QStringLiteral("Order of each LED's colour bytes (default rgb)."), QStringLiteral("rgb|grb|bgr")},
        {QStringLiteral("brightness"), QStringLiteral("Factor for every colour byte sent, 0 to 1 (default 1)."), QStringLiteral("factor")},
        {QStringLiteral("sign-id"), QStringLiteral("With --mqtt: the sign's name in the fleet (default: the host name)."), QStringLiteral("id")},
        {QStringLiteral("group"), QStringLiteral("With --mqtt: a group the sign belongs to; repeat for more, later groups override earlier ones."), QStringLiteral("name")},
        {QStringLiteral("fps"), QStringLiteral("Most LED frames a second, 1 to 1000 (default 40): the newest picture goes out, those between are skipped. The ticks are not slowed. A link still busy with the last frame skips the next whole, and says so."), QStringLiteral("n")},
        {QStringLiteral("epoch"), QStringLiteral("Follows the clock: the show is where it would be had it started at this instant, so signs with the same lines, geometry, font and epoch show the same column at the same instant, and a restarted sign comes back in step. An ISO 8601 time with its zone (2026-12-14T09:00:00Z) or milliseconds since 1970. The show loops: not with --loops."), QStringLiteral("time")},
    });
}

TSignOptions TSignOptionsParser::Parse(const QStringList& Arguments)
{
    TSignOptions options;
    if (!ReadArguments(Arguments))
        return options;

    options.Headless = FParser.isSet(QStringLiteral("headless"));
    options.FullScreen = FParser.isSet(QStringLiteral("fullscreen"));
    if (options.Headless && options.FullScreen)
        throw TCommandError(QStringLiteral("--headless shows no window: it cannot be --fullscreen"));
    options.Scale = TShowOptions::Integer(FParser, QStringLiteral("scale"), 1, 50, options.Scale);

    options.Multicast = FParser.isSet(QStringLiteral("multicast"));
    if (options.Multicast && FParser.isSet(QStringLiteral("sacn")))
        throw TCommandError(QStringLiteral("give --sacn HOST or --multicast, not both"));
    options.E131Universe = TShowOptions::Integer(FParser, QStringLiteral("sacn-universe"), 1, 63999, options.E131Universe);
    options.Priority = TShowOptions::Integer(FParser, QStringLiteral("priority"), 0, 200, options.Priority);
    if (FParser.isSet(QStringLiteral("source-name")))
        options.SourceName = FParser.value(QStringLiteral("source-name"));
    options.E131SyncUniverse = TShowOptions::Integer(FParser, QStringLiteral("sacn-sync"), 1, 63999, options.E131SyncUniverse);
    if (options.E131SyncUniverse != 0 && !FParser.isSet(QStringLiteral("sacn")) && !options.Multicast)
        throw TCommandError(QStringLiteral("--sacn-sync needs an E1.31 output: give --sacn HOST or --multicast"));
    options.ArtNetUniverse = TShowOptions::Integer(FParser, QStringLiteral("artnet-universe"), 0, 32767, options.ArtNetUniverse);
    options.ArtNetSync = FParser.isSet(QStringLiteral("artnet-sync"));
    if (options.ArtNetSync && !FParser.isSet(QStringLiteral("artnet")))
        throw TCommandError(QStringLiteral("--artnet-sync needs an Art-Net output: give --artnet HOST"));

    options.Mapping.Order = static_cast<TDotMapping::TOrder>(
        Choice(QStringLiteral("order"), {QStringLiteral("rows"), QStringLiteral("columns")}, options.Mapping.Order));
    options.Mapping.Serpentine = FParser.isSet(QStringLiteral("serpentine"));
    options.Mapping.Origin = static_cast<TDotMapping::TCorner>(Choice(QStringLiteral("origin"),
        {QStringLiteral("top-left"), QStringLiteral("top-right"), QStringLiteral("bottom-left"), QStringLiteral("bottom-right")},
        options.Mapping.Origin));
    options.Mapping.ColorOrder = static_cast<TDotMapping::TColorOrder>(Choice(QStringLiteral("color-order"),
        {QStringLiteral("rgb"), QStringLiteral("grb"), QStringLiteral("bgr")}, options.Mapping.ColorOrder));
    options.Mapping.Brightness = Brightness();
    options.FramesPerSecond = TShowOptions::Integer(FParser, QStringLiteral("fps"), 1, 1000, options.FramesPerSecond);

    static_cast<TShowSettings&>(options) = TShowOptions::Read(FParser, options);
    if (FParser.isSet(QStringLiteral("lines-file")))
        options.LinesFile = FParser.value(QStringLiteral("lines-file"));
    options.Epoch = Epoch();
    // A clock has no start to count passes from: the show in step loops.
    if (options.Epoch && FParser.isSet(QStringLiteral("loops")))
        throw TCommandError(QStringLiteral("--epoch: a show in step with the clock loops until it is ended; leave out --loops"));

    // Every dot's universe must exist: 170 LEDs a universe.
    const int dots = std::max(1, options.Width / 3) * options.Rows;
    const int universes = (dots + 169) / 170;
    if (options.E131Universe + universes - 1 > 63999)
        throw TCommandError(QStringLiteral("--sacn-universe: %1 universes from %2 pass the last, 63999")
                               .arg(universes).arg(options.E131Universe));
    if (options.E131SyncUniverse >= options.E131Universe && options.E131SyncUniverse < options.E131Universe + universes)
        throw TCommandError(QStringLiteral("--sacn-sync: universe %1 carries the picture (universes %2 to %3); give one it does not use")
                               .arg(options.E131SyncUniverse).arg(options.E131Universe).arg(options.E131Universe + universes - 1));
    if (options.ArtNetUniverse + universes - 1 > 32767)
        throw TCommandError(QStringLiteral("--artnet-universe: %1 universes from %2 pass the last, 32767")
                               .arg(universes).arg(options.ArtNetUniverse));

    ReadFleet(options);

    // Last: resolving a name may take a while.
    options.E131 = Receiver(QStringLiteral("sacn"), TE131Sink::DefaultPort);
    options.ArtNet = Receiver(QStringLiteral("artnet"), TArtNetSink::Port);
    options.Ddp = Receiver(QStringLiteral("ddp"), TDdpSink::DefaultPort);
    if (options.Headless && options.E131.Host.isNull() && !options.Multicast && options.ArtNet.Host.isNull()
        && options.Ddp.Host.isNull())
        throw TCommandError(QStringLiteral("--headless needs an LED output: give --sacn, --multicast, --artnet or --ddp"));
    return options;
}

void TSignOptionsParser::ReadFleet(TSignOptions& Options) const
{
    if (!FParser.isSet(QStringLiteral("mqtt"))) {
        for (const char* name : {"mqtt-ca", "mqtt-cert", "mqtt-key", "mqtt-user", "mqtt-password-file", "topic-prefix", "sign-id", "group"})
            if (FParser.isSet(QLatin1String(name)))
                throw TCommandError(QStringLiteral("--%1 needs --mqtt").arg(QLatin1String(name)));
        return;
    }
    try {
        Options.Broker = TBrokerOptions::Read(FParser, QProcessEnvironment::systemEnvironment());
        Options.TopicPrefix = TBrokerOptions::TopicPrefix(FParser);
        const TTopics topics(Options.TopicPrefix);
        Options.SignId = FParser.isSet(QStringLiteral("sign-id")) ? FParser.value(QStringLiteral("sign-id")) : QSysInfo::machineHostName();
        TTopics::CheckName(Options.SignId, QStringLiteral("sign"));
        Options.Groups = FParser.values(QStringLiteral("group"));
        for (const QString& group : Options.Groups)
            TTopics::CheckName(group, QStringLiteral("group"));
    } catch (const TFleetError& error) {
        throw TCommandError(QString::fromUtf8(error.what()));
    }
}

TLedReceiver TSignOptionsParser::Receiver(const QString& Name, quint16 DefaultPort) const
{
    TLedReceiver receiver;
    if (!FParser.isSet(Name))
        return receiver;
    const QString text = FParser.value(Name);
    const bool isArtNet = Name == QStringLiteral("artnet");
    const QString form = isArtNet ? QStringLiteral("HOST or [IPV6]") : QStringLiteral("HOST, HOST:PORT or [IPV6]:PORT");

    // HOST, HOST:PORT, an IPv6 address alone (two colons or more), or one
    // in brackets with or without a port.
    QString host = text;
    QString port;
    bool hasPort = false;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        const QString rest = close < 0 ? QString() : text.mid(close + 1);
        host = text.mid(1, close - 1);
        if (close < 0 || (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))))
            throw TCommandError(QStringLiteral("--%1: expected %2, got '%3'").arg(Name, form, text));
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            throw TCommandError(QStringLiteral("--%1: expected an IPv6 address in brackets, got '%2'").arg(Name, text));
        hasPort = !rest.isEmpty();
        port = rest.mid(1);
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        host = text.left(colon);
        port = text.mid(colon + 1);
        hasPort = true;
    }
    if (hasPort && isArtNet)
        throw TCommandError(QStringLiteral("--artnet: expected a host without a port (Art-Net uses 6454), got '%1'").arg(text));
    receiver.Port = DefaultPort;
    if (hasPort) {
        bool isNumber = false;
        const int number = port.toInt(&isNumber);
        if (!isNumber || number < 1 || number > 65535)
            throw TCommandError(QStringLiteral("--%1: expected %2 with a port from 1 to 65535, got '%3'").arg(Name, form, text));
        receiver.Port = static_cast<quint16>(number);
    }
    if (host.isEmpty())
        throw TCommandError(QStringLiteral("--%1: no host in '%2'").arg(Name, text));

    // Art-Net runs over IPv4 only; E1.31 and DDP take either, IPv4 first
    // for a name that has both.
    if (receiver.Host.setAddress(host)) {
        if (isArtNet && receiver.Host.protocol() != QAbstractSocket::IPv4Protocol)
            throw TCommandError(QStringLiteral("--artnet: Art-Net runs over IPv4 only, got '%1'").arg(text));
        // Every interface has such an address: the system cannot choose.
        if (receiver.Host.protocol() == QAbstractSocket::IPv6Protocol && receiver.Host.isLinkLocal()
            && receiver.Host.scopeId().isEmpty())
            throw TCommandError(QStringLiteral("--%1: a link-local address needs its interface, as in fe80::1%eth0, got '%2'").arg(Name, text));
        return receiver;
    }
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QAbstractSocket::NetworkLayerProtocol protocol : {QAbstractSocket::IPv4Protocol, QAbstractSocket::IPv6Protocol}) {
        if (isArtNet && protocol == QAbstractSocket::IPv6Protocol)
            break;
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == protocol) {
                receiver.Host = address;
                return receiver;
            }
        }
    }
    const QString reason = info.error() != QHostInfo::NoError ? info.errorString()
                           : isArtNet                          ? QStringLiteral("no IPv4 address")
                                                               : QStringLiteral("no address");
    throw TCommandError(QStringLiteral("--%1: cannot resolve host '%2': %3").arg(Name, host, reason));
}

int TSignOptionsParser::Choice(const QString& Name, const QStringList& Choices, int Default) const
{
    if (!FParser.isSet(Name))
        return Default;
    const QString text = FParser.value(Name);
    const qsizetype index = Choices.indexOf(text.toLower());
    if (index < 0)
        throw TCommandError(QStringLiteral("--%1: expected one of %2, got '%3'").arg(Name, Choices.join(QStringLiteral(", ")), text));
    return static_cast<int>(index);
}

std::optional<qint64> TSignOptionsParser::Epoch() const
{
    if (!FParser.isSet(QStringLiteral("epoch")))
        return std::nullopt;
    // Up to the last millisecond of the year 9999, the last ISO 8601 writes in four digits.
    constexpr qint64 latest = 253402300799999;
    const QString text = FParser.value(QStringLiteral("epoch"));
    bool isNumber = false;
    qint64 milliseconds = text.toLongLong(&isNumber);
    if (!isNumber) {
        const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        // A time without its zone would mean another instant on each sign.
        if (time.isValid() && time.timeSpec() != Qt::LocalTime) {
            isNumber = true;
            milliseconds = time.toMSecsSinceEpoch();
        }
    }
    if (!isNumber || milliseconds < 0 || milliseconds > latest)
        throw TCommandError(QStringLiteral("--epoch: expected an ISO 8601 time with its zone, such as 2026-12-14T09:00:00Z, "
                                          "or milliseconds since 1970, from 1970 to 9999; got '%1'").arg(text));
    return milliseconds;
}

double TSignOptionsParser::Brightness() const
{
    if (!FParser.isSet(QStringLiteral("brightness")))
        return 1.0;
    const QString text = FParser.value(QStringLiteral("brightness"));
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (!isNumber || !(value >= 0.0 && value <= 1.0))
        throw TCommandError(QStringLiteral("--brightness: expected a number from 0 to 1, got '%1'").arg(text));
    return value;
}
