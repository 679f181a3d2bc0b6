#include "OutputKind.h"

namespace DotTicker {

// Each is defined beside its sink.
OutputKind e131OutputKind();
OutputKind artNetOutputKind();
OutputKind ddpOutputKind();
OutputKind rgbFileOutputKind();

const QList<OutputKind>& outputKinds()
{
    // One line an output, in the order of the help.
    static const QList<OutputKind> kinds {
        e131OutputKind(),
        artNetOutputKind(),
        ddpOutputKind(),
        rgbFileOutputKind(),
    };
    return kinds;
}

QCommandLineOption OutputKind::option() const
{
    QString text = help;
    if (target == Target::HostAndPort)
        text += QStringLiteral(" Port %1 unless given; %2.").arg(defaultPort).arg(familiesText());
    else if (target == Target::Host)
        text += QStringLiteral(" Port %1; %2.").arg(defaultPort).arg(familiesText());
    if (target == Target::HostAndPort && families.contains(QAbstractSocket::IPv6Protocol))
        text += QStringLiteral(" An IPv6 address with a port goes in brackets: [::1]:%1.").arg(defaultPort);
    return QCommandLineOption(name, text, valueName());
}

QString OutputKind::valueName() const
{
    switch (target) {
    case Target::HostAndPort: return QStringLiteral("HOST[:PORT]");
    case Target::Host: return QStringLiteral("HOST");
    case Target::Path: return QStringLiteral("PATH");
    }
    return QString();
}

QString OutputKind::familiesText() const
{
    QStringList names;
    for (const QAbstractSocket::NetworkLayerProtocol family : families)
        names += family == QAbstractSocket::IPv6Protocol ? QStringLiteral("IPv6") : QStringLiteral("IPv4");
    if (names.size() == 1)
        return names.first() + QStringLiteral(" only");
    return names.join(QStringLiteral(" or "));
}

std::unique_ptr<FrameSink> OutputRequest::createSink() const
{
    return makeSink(target);
}

} // namespace DotTicker
