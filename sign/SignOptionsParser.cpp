#include "SignOptionsParser.h"

#include "BrokerOptions.h"
#include "FleetError.h"
#include "CommandError.h"
#include "ConfigFile.h"
#include "ShowOptions.h"
#include "Topics.h"

#include <DotTicker/OutputOptions.h>

#include <QDateTime>
#include <QHostInfo>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <algorithm>

namespace {

// The outputs, one a line: "  --sacn     E1.31 (sACN)".
QString OutputList()
{
    QString list;
    for (const DotTicker::OutputKind& kind : DotTicker::outputKinds())
        list += QStringLiteral("  --%1 %2\n").arg(kind.name, -10).arg(kind.title);
    return list;
}

// "--sacn, --artnet, --ddp or --rgb-out"; with WiredOnly, those wired to LEDs.
QString OutputOptionNames(bool WiredOnly = false)
{
    QStringList names;
    for (const DotTicker::OutputKind& kind : DotTicker::outputKinds())
        if (kind.wired || !WiredOnly)
            names += QStringLiteral("--") + kind.name;
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// --ha-discovery alone means Home Assistant's own prefix; another is given
// as --ha-discovery=PREFIX. Throws TCommandError for one given after a space,
// which would otherwise read as a stray word.
QStringList WithDefaultPrefix(QStringList Arguments)
{
    const qsizetype end = Arguments.indexOf(QStringLiteral("--"));
    for (qsizetype index = 1; index < (end < 0 ? Arguments.size() : end); ++index) {
        if (Arguments.at(index) != QLatin1String("--ha-discovery"))
            continue;
        if (index + 1 < Arguments.size() && index + 1 != end && !Arguments.at(index + 1).startsWith(QLatin1Char('-')))
            throw TCommandError(QStringLiteral("--ha-discovery: give another prefix as --ha-discovery=%1").arg(Arguments.at(index + 1)));
        Arguments[index] = QStringLiteral("--ha-discovery=homeassistant");
    }
    return Arguments;
}

} // namespace

TSignOptionsParser::TSignOptionsParser()
    : TOptionsParser(QStringLiteral(
        "Runs a show of the LED board live: in a window, full screen, or without a\n"
        "screen, and into LED outputs, each asked for by its option:\n") + OutputList() + QStringLiteral(
        "With ") + OutputOptionNames(true) + QStringLiteral(" unlit dots are black unless --dark is given.\n"
        "A lines file is watched: when it changes, its lines become the board's\n"
        "lines and the show goes on with the line after the one on show.\n"
        "Esc, closing the window, SIGINT, SIGTERM or SIGHUP end the show; with\n"
        "--config, SIGHUP reads the file again and the show goes on with what it says."), TSignOptions())
{
    FParser.addOption(TConfigFile::Option());
    TBrokerOptions::Add(FParser);
    FParser.addOptions({
        {QStringLiteral("fullscreen"), QStringLiteral("Shows the board full screen, black around it.")},
        {QStringLiteral("headless"), QStringLiteral("No window: runs on Qt's offscreen platform and feeds only the LED outputs.")},
        {QStringLiteral("scale"), QStringLiteral("Screen pixels per picture pixel each way, 1 to 50 (default: the largest that fits the screen)."), QStringLiteral("n")},
    });
    for (const DotTicker::OutputKind& kind : DotTicker::outputKinds()) {
        FParser.addOption(kind.option());
        FParser.addOptions(kind.options);
    }
    FParser.addOptions({
        {QStringLiteral("order"), QStringLiteral("The LED strip runs along rows or columns (default rows)."), QStringLiteral("rows|columns")},
        {QStringLiteral("serpentine"), QStringLiteral("Every second row (or column) runs back the other way.")},
        {QStringLiteral("origin"), QStringLiteral("The dot the strip starts at: top-left, top-right, bottom-left or bottom-right (default top-left)."), QStringLiteral("corner")},
        {QStringLiteral("color-order"), QStringLiteral("Order of each LED's colour bytes (default rgb)."), QStringLiteral("rgb|grb|bgr")},
        {QStringLiteral("brightness"), QStringLiteral("Factor for every colour byte sent to the LEDs wired as these options say, 0 to 1 (default 1): how bright these LEDs are at --sign-brightness 100."), QStringLiteral("factor")},
        {QStringLiteral("sign-brightness"), QStringLiteral("The sign's brightness in percent, 0 to 100 (default 100), which the fleet's \"brightness\" sets: every LED output's colour bytes are multiplied by it, and by --brightness where that applies."), QStringLiteral("percent")},
        {QStringLiteral("night-from"), QStringLiteral("The night's first minute, HH:MM in --night-time-zone's local time: from then until --night-until the sign's brightness is --night-brightness."), QStringLiteral("HH:MM")},
        {QStringLiteral("night-until"), QStringLiteral("The first minute after the night, HH:MM; before --night-from, the night runs across midnight."), QStringLiteral("HH:MM")},
        {QStringLiteral("night-brightness"), QStringLiteral("The sign's brightness in percent at night, 0 to 100."), QStringLiteral("percent")},
        {QStringLiteral("night-time-zone"), QStringLiteral("The zone whose clock the night follows, such as Asia/Tokyo (default: the system's)."), QStringLiteral("zone")},
        {QStringLiteral("sign-id"), QStringLiteral("With --mqtt: the sign's name in the fleet (default: the host name)."), QStringLiteral("id")},
        {QStringLiteral("group"), QStringLiteral("With --mqtt: a group the sign belongs to; repeat for more, later groups override earlier ones."), QStringLiteral("name")},
        {QStringLiteral("ha-discovery"), QStringLiteral("With --mqtt: announces the sign to Home Assistant, and takes its commands. Alone it uses Home Assistant's discovery prefix, homeassistant; give another as --ha-discovery=PREFIX."), QStringLiteral("prefix")},
        {QStringLiteral("fps"), QStringLiteral("Most LED frames a second, 1 to 1000 (default 40): the newest picture goes out, those between are skipped. The ticks are not slowed. A link still busy with the last frame skips the next whole, and says so."), QStringLiteral("n")},
        {QStringLiteral("epoch"), QStringLiteral("Follows the clock: the show is where it would be had it started at this instant, so signs with the same lines, geometry, font and epoch show the same column at the same instant, and a restarted sign comes back in step. An ISO 8601 time with its zone (2026-12-14T09:00:00Z) or milliseconds since 1970. The show loops: not with --loops."), QStringLiteral("time")},
    });
}

TSignOptions TSignOptionsParser::Parse(const QStringList& Arguments, const QProcessEnvironment& Environment)
{
    const TConfigFile::TConfig config =
        TConfigFile::Read(FParser, WithDefaultPrefix(Arguments), Environment, {{QStringLiteral("mqtt-password"), QStringLiteral("DOTTICKER_MQTT_PASSWORD")}});
    FWarnings = config.Warnings;
    TSignOptions options;
    if (!ReadArguments(config.Arguments))
        return options;

    options.Headless = FParser.isSet(QStringLiteral("headless"));
    options.FullScreen = FParser.isSet(QStringLiteral("fullscreen"));
    if (options.Headless && options.FullScreen)
        throw TCommandError(QStringLiteral("--headless shows no window: it cannot be --fullscreen"));
    options.Scale = TShowOptions::Integer(FParser, QStringLiteral("scale"), 1, 50, options.Scale);

    options.Mapping.Order = static_cast<TDotMapping::TOrder>(
        Choice(QStringLiteral("order"), {QStringLiteral("rows"), QStringLiteral("columns")}, options.Mapping.Order));
    options.Mapping.Serpentine = FParser.isSet(QStringLiteral("serpentine"));
    options.Mapping.Origin = static_cast<TDotMapping::TCorner>(Choice(QStringLiteral("origin"),
        {QStringLiteral("top-left"), QStringLiteral("top-right"), QStringLiteral("bottom-left"), QStringLiteral("bottom-right")},
        options.Mapping.Origin));
    options.Mapping.ColorOrder = static_cast<TDotMapping::TColorOrder>(Choice(QStringLiteral("color-order"),
        {QStringLiteral("rgb"), QStringLiteral("grb"), QStringLiteral("bgr")}, options.Mapping.ColorOrder));
    options.Mapping.Brightness = Brightness();
    options.Brightness = TShowOptions::Integer(FParser, QStringLiteral("sign-brightness"), 0, 100, options.Brightness);
    options.Night = Night();
    options.FramesPerSecond = TShowOptions::Integer(FParser, QStringLiteral("fps"), 1, 1000, options.FramesPerSecond);

    static_cast<TShowSettings&>(options) = TShowOptions::Read(FParser, options);
    if (FParser.isSet(QStringLiteral("lines-file")))
        options.LinesFile = FParser.value(QStringLiteral("lines-file"));
    options.Epoch = Epoch();
    // A clock has no start to count passes from: the show in step loops.
    if (options.Epoch && FParser.isSet(QStringLiteral("loops")))
        throw TCommandError(QStringLiteral("--epoch: a show in step with the clock loops until it is ended; leave out --loops"));

    ReadOutputs(options);
    // On an LED matrix every dot is an LED: an unlit dot in teal is a lit
    // LED. Unless its colour is given, an unlit dot is black there (gaps are
    // black already). Raw RGB frames are the board's picture as it is, to
    // watch or to compare, and a screen keeps the board's own look.
    const bool feedsLeds = std::any_of(options.Outputs.cbegin(), options.Outputs.cend(),
                                       [](const DotTicker::OutputRequest& Output) { return Output.kind->wired; });
    if (feedsLeds && !FParser.isSet(QStringLiteral("dark")))
        options.DarkColor = clBlack;
    ReadFleet(options, config.Environment);

    // Last: resolving a name may take a while.
    for (DotTicker::OutputRequest& output : options.Outputs) {
        if (FParser.isSet(output.kind->name))
            output.target = Target(*output.kind);
    }
    if (options.Headless && options.Outputs.isEmpty())
        throw TCommandError(QStringLiteral("--headless needs an LED output: give %1").arg(OutputOptionNames()));
    return options;
}

QStringList TSignOptionsParser::Warnings() const
{
    return FWarnings;
}

QString TSignOptionsParser::ConfigFile() const
{
    return FParser.value(QStringLiteral("config"));
}

QStringList TSignOptionsParser::ChangedOptions(const TSignOptionsParser& Other) const
{
    QStringList names = FParser.optionNames() + Other.FParser.optionNames();
    names.removeDuplicates();
    QStringList changed;
    for (const QString& name : std::as_const(names)) {
        if (FParser.isSet(name) != Other.FParser.isSet(name) || FParser.values(name) != Other.FParser.values(name))
            changed.append(name);
    }
    return changed;
}

void TSignOptionsParser::ReadFleet(TSignOptions& Options, const QProcessEnvironment& Environment) const
{
    if (!FParser.isSet(QStringLiteral("mqtt"))) {
        for (const char* name : {"mqtt-ca", "mqtt-cert", "mqtt-key", "mqtt-user", "mqtt-password-file", "topic-prefix", "sign-id", "group", "ha-discovery"})
            if (FParser.isSet(QLatin1String(name)))
                throw TCommandError(QStringLiteral("--%1 needs --mqtt").arg(QLatin1String(name)));
        return;
    }
    try {
        Options.Broker = TBrokerOptions::Read(FParser, Environment);
        Options.TopicPrefix = TBrokerOptions::TopicPrefix(FParser);
        const TTopics topics(Options.TopicPrefix);
        Options.SignId = FParser.isSet(QStringLiteral("sign-id")) ? FParser.value(QStringLiteral("sign-id")) : QSysInfo::machineHostName();
        TTopics::CheckName(Options.SignId, QStringLiteral("sign"));
        Options.Groups = FParser.values(QStringLiteral("group"));
        for (const QString& group : Options.Groups)
            TTopics::CheckName(group, QStringLiteral("group"));
        if (FParser.isSet(QStringLiteral("ha-discovery"))) {
            Options.HomeAssistantPrefix = FParser.value(QStringLiteral("ha-discovery"));
            TTopics::CheckPrefix(Options.HomeAssistantPrefix, QStringLiteral("--ha-discovery: discovery prefix"));
        }
    } catch (const TFleetError& error) {
        throw TCommandError(QString::fromUtf8(error.what()));
    }
}

void TSignOptionsParser::ReadOutputs(TSignOptions& Options) const
{
    const DotTicker::OutputOptions outputOptions(FParser, std::max(1, Options.Width / 3) * Options.Rows);
    try {
        for (const DotTicker::OutputKind& kind : DotTicker::outputKinds()) {
            if (DotTicker::SinkFactory makeSink = kind.read(outputOptions))
                Options.Outputs.push_back({&kind, {}, std::move(makeSink)});
        }
    } catch (const DotTicker::OutputError& error) {
        throw TCommandError(QString::fromUtf8(error.what()));
    }
}

DotTicker::OutputTarget TSignOptionsParser::Target(const DotTicker::OutputKind& Kind) const
{
    using Form = DotTicker::OutputKind::Target;
    const QString& name = Kind.name;
    const QString text = FParser.value(name);
    DotTicker::OutputTarget receiver;
    if (Kind.target == Form::Path) {
        receiver.path = text;
        return receiver;
    }
    const bool takesPort = Kind.target == Form::HostAndPort;
    const bool takesIpv6 = Kind.families.contains(QAbstractSocket::IPv6Protocol);
    const QString form = takesPort ? QStringLiteral("HOST, HOST:PORT or [IPV6]:PORT") : QStringLiteral("HOST or [IPV6]");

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
            throw TCommandError(QStringLiteral("--%1: expected %2, got '%3'").arg(name, form, text));
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            throw TCommandError(QStringLiteral("--%1: expected an IPv6 address in brackets, got '%2'").arg(name, text));
        hasPort = !rest.isEmpty();
        port = rest.mid(1);
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        host = text.left(colon);
        port = text.mid(colon + 1);
        hasPort = true;
    }
    if (hasPort && !takesPort)
        throw TCommandError(QStringLiteral("--%1: expected a host without a port (%2 uses %3), got '%4'")
                               .arg(name, Kind.title).arg(Kind.defaultPort).arg(text));
    receiver.port = Kind.defaultPort;
    if (hasPort) {
        bool isNumber = false;
        const int number = port.toInt(&isNumber);
        if (!isNumber || number < 1 || number > 65535)
            throw TCommandError(QStringLiteral("--%1: expected %2 with a port from 1 to 65535, got '%3'").arg(name, form, text));
        receiver.port = static_cast<quint16>(number);
    }
    if (host.isEmpty())
        throw TCommandError(QStringLiteral("--%1: no host in '%2'").arg(name, text));

    // Only the families the output sends to; of a name's addresses, those
    // of the first family it has.
    if (receiver.host.setAddress(host)) {
        if (!Kind.families.contains(receiver.host.protocol()))
            throw TCommandError(QStringLiteral("--%1: %2 runs over %3, got '%4'").arg(name, Kind.title, Kind.familiesText(), text));
        // Every interface has such an address: the system cannot choose.
        if (receiver.host.protocol() == QAbstractSocket::IPv6Protocol && receiver.host.isLinkLocal()
            && receiver.host.scopeId().isEmpty())
            throw TCommandError(QStringLiteral("--%1: a link-local address needs its interface, as in fe80::1%eth0, got '%2'").arg(name, text));
        return receiver;
    }
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QAbstractSocket::NetworkLayerProtocol family : Kind.families) {
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == family) {
                receiver.host = address;
                return receiver;
            }
        }
    }
    const QString reason = info.error() != QHostInfo::NoError ? info.errorString()
                           : takesIpv6                        ? QStringLiteral("no address")
                                                              : QStringLiteral("no IPv4 address");
    throw TCommandError(QStringLiteral("--%1: cannot resolve host '%2': %3").arg(name, host, reason));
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

std::optional<TNightSchedule> TSignOptionsParser::Night() const
{
    const QStringList needed = {QStringLiteral("night-from"), QStringLiteral("night-until"), QStringLiteral("night-brightness")};
    const bool anySet = std::any_of(needed.cbegin(), needed.cend(), [this](const QString& Name) { return FParser.isSet(Name); })
                        || FParser.isSet(QStringLiteral("night-time-zone"));
    if (!anySet)
        return std::nullopt;
    for (const QString& name : needed)
        if (!FParser.isSet(name))
            throw TCommandError(QStringLiteral("--%1 missing: a night needs --night-from, --night-until and --night-brightness").arg(name));
    try {
        return TNightSchedule::FromText(FParser.value(needed[0]), FParser.value(needed[1]), FParser.value(needed[2]),
                                        FParser.value(QStringLiteral("night-time-zone")), QStringLiteral("--night-"));
    } catch (const TFleetError& error) {
        throw TCommandError(QString::fromUtf8(error.what()));
    }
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
