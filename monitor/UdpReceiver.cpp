#include "UdpReceiver.h"

#include "CommandError.h"

#include <DotTicker/E131Sink.h>

#include <QNetworkDatagram>
#include <QTimer>
#include <QVariant>

namespace {

constexpr int ReceiveBufferSize = 4 << 20;
constexpr int DatagramsAtATime = 1000;
constexpr int DrainLimit = 1 << 16;

QString protocolName(FrameAssembler::Protocol protocol)
{
    switch (protocol) {
    case FrameAssembler::E131: return QStringLiteral("E1.31");
    case FrameAssembler::ArtNet: return QStringLiteral("Art-Net");
    case FrameAssembler::Ddp: return QStringLiteral("DDP");
    }
    return QString();
}

} // namespace

UdpReceiver::UdpReceiver(const MonitorOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_assembler(options.protocol, options.columns, options.rows, options.mapping, options.universe)
{
    m_started.start();
    m_clock = [this] { return m_started.elapsed(); };
    connect(&m_assembler, &FrameAssembler::frameReady, this, &UdpReceiver::frameReady);
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpReceiver::readPending);
}

void UdpReceiver::start()
{
    // Another program on the same unicast port would take datagrams meant for
    // this one: the port is shared only for multicast, as receivers of a group do.
    const auto mode = m_options.multicast ? QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint
                                          : QAbstractSocket::DontShareAddress;
    if (!m_socket.bind(m_options.address, m_options.port, mode))
        throw TCommandError(QStringLiteral("cannot listen on %1: %2").arg(description(), m_socket.errorString()));
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(ReceiveBufferSize));
    if (!m_options.multicast)
        return;
    if (!m_options.interfaceName.isEmpty()) {
        m_interface = QNetworkInterface::interfaceFromName(m_options.interfaceName);
        if (!m_interface.isValid())
            throw TCommandError(QStringLiteral("--interface: no network interface '%1'").arg(m_options.interfaceName));
    }
    for (int universe = m_options.universe; universe < m_options.universe + m_assembler.universeCount(); ++universe) {
        if (!join(universe))
            throw TCommandError(QStringLiteral("cannot join the multicast group %1 of universe %2: %3")
                                   .arg(TE131Sink::MulticastGroup(universe).toString()).arg(universe)
                                   .arg(m_socket.errorString()));
    }
}

QString UdpReceiver::description() const
{
    const bool bound = m_socket.state() == QAbstractSocket::BoundState;
    const quint16 port = bound ? m_socket.localPort() : m_options.port;
    const QString address = m_options.address.protocol() == QAbstractSocket::IPv6Protocol
                                ? QStringLiteral("[%1]:%2").arg(m_options.address.toString()).arg(port)
                                : QStringLiteral("%1:%2").arg(m_options.address.toString()).arg(port);
    QString text = QStringLiteral("%1 on %2").arg(protocolName(m_options.protocol), address);
    if (m_options.protocol != FrameAssembler::Ddp) {
        const int last = m_options.universe + m_assembler.universeCount() - 1;
        text += last == m_options.universe ? QStringLiteral(", universe %1").arg(last)
                                           : QStringLiteral(", universes %1 to %2").arg(m_options.universe).arg(last);
    }
    if (m_options.multicast)
        text += QStringLiteral(", multicast");
    return text;
}

quint16 UdpReceiver::port() const
{
    return m_socket.localPort();
}

FrameAssembler& UdpReceiver::assembler()
{
    return m_assembler;
}

void UdpReceiver::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 UdpReceiver::now() const
{
    return m_clock();
}

void UdpReceiver::drain()
{
    read(DrainLimit);
}

void UdpReceiver::readPending()
{
    m_readScheduled = false;
    // The rest after the other events: a flood is read in turns with them.
    if (read(DatagramsAtATime) && !m_readScheduled) {
        m_readScheduled = true;
        QTimer::singleShot(0, this, &UdpReceiver::readPending);
    }
}

bool UdpReceiver::read(int limit)
{
    for (int count = 0; count < limit; ++count) {
        if (!m_socket.hasPendingDatagrams())
            return false;
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        if (!datagram.isValid())
            return false;
        m_assembler.receive(datagram.data(), datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()), now());
        if (m_options.multicast && m_assembler.syncAddress() != 0 && !m_joined.contains(m_assembler.syncAddress())
            && m_joined.size() < m_assembler.universeCount() + FrameAssembler::MaxSyncUniverses) {
            const int universe = m_assembler.syncAddress();
            if (!join(universe))
                emit warning(QStringLiteral("cannot join the multicast group %1 of synchronization universe %2: %3")
                                 .arg(TE131Sink::MulticastGroup(universe).toString()).arg(universe)
                                 .arg(m_socket.errorString()));
        }
    }
    return m_socket.hasPendingDatagrams();
}

bool UdpReceiver::join(int universe)
{
    // Tried once: a group that cannot be joined is not asked for again.
    m_joined.insert(universe);
    const QHostAddress group = TE131Sink::MulticastGroup(universe);
    return m_interface.isValid() ? m_socket.joinMulticastGroup(group, m_interface) : m_socket.joinMulticastGroup(group);
}
