#pragma once

#include "DotNetworkExport.h"
#include "FrameSink.h"

#include <QAbstractSocket>
#include <QCommandLineOption>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace DotTicker {

class OutputOptions;

/// Where an output delivers its frames: a receiver on the network, or a file.
struct OutputTarget
{
    QHostAddress host;  ///< null for a file, and for outputs that choose their own (E1.31 multicast)
    quint16 port = 0;   ///< 0 for a file
    QString path;       ///< empty for the network
};

/// Makes an output's sink for its target.
using SinkFactory = std::function<std::unique_ptr<FrameSink>(const OutputTarget& target)>;

/// \brief One kind of LED output, registered once in outputKinds(): a network
/// protocol, or a file.
///
/// A program offers every kind the same way: an option named after the kind
/// (`--sacn HOST[:PORT]`) with the kind's own options beside it, read by
/// read(), and a sink made by the factory it returns.
struct DOTNETWORK_EXPORT OutputKind
{
    /// What the output's option names.
    enum class Target {
        HostAndPort,  ///< a host, with a port or without: HOST[:PORT]
        Host,         ///< a host; the port is the protocol's, defaultPort
        Path,         ///< a file or a FIFO
    };

    QString name;                  ///< the option that asks for it, without its dashes: "sacn"
    QString title;                 ///< for people: "E1.31 (sACN)"
    /// What its option names.
    Target target = Target::HostAndPort;
    quint16 defaultPort = 0;       ///< the port of a host given without one; 0 for a file
    /// The address families it sends to, in the order a name's addresses are
    /// tried; none for a file.
    QList<QAbstractSocket::NetworkLayerProtocol> families;
    QString help;                  ///< what the option does; option() adds the port and families
    /// Its frames are wired as the mapping options say; else each frame goes
    /// row by row from the top-left dot as RGB.
    bool wired = true;
    QList<QCommandLineOption> options;  ///< its own further options
    /// Reads and checks its options, whether the output is asked for or not;
    /// returns what makes its sink when it is, else an empty function.
    /// Throws OutputError for a bad option.
    std::function<SinkFactory(const OutputOptions& options)> read;

    /// The option that asks for the output, with its value and its help.
    QCommandLineOption option() const;
    /// "HOST[:PORT]", "HOST" or "PATH".
    QString valueName() const;
    /// The families for people: "IPv4 or IPv6", "IPv4 only"; empty for a file.
    QString familiesText() const;
};

/// Every kind of output, in the order of a program's help.
DOTNETWORK_EXPORT const QList<OutputKind>& outputKinds();

/// An output a command line asks for: its kind, where it delivers, and what
/// makes its sink.
struct DOTNETWORK_EXPORT OutputRequest
{
    /// The kind asked for, one of outputKinds().
    const OutputKind* kind = nullptr;
    /// Where it delivers.
    OutputTarget target;
    /// Makes its sink, as the kind's read() returned it.
    SinkFactory makeSink;

    /// The sink, for the target.
    std::unique_ptr<FrameSink> createSink() const;
};

} // namespace DotTicker
