#include "BrokerSettings.h"

QString TBrokerSettings::Url() const
{
    const QString host = Host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(Host) : Host;
    return QStringLiteral("%1://%2:%3").arg(Tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), host).arg(Port);
}
