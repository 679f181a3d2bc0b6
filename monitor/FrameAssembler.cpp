#include "FrameAssembler.h"

#include "ArtNetPacket.h"
#include "DdpPacket.h"
#include "E131Packet.h"

#include <algorithm>
#include <cstring>

namespace {

QString addressAndPort(const QHostAddress& host, quint16 port)
{
    if (host.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[%1]:%2").arg(host.toString()).arg(port);
    return QStringLiteral("%1:%2").arg(host.toString()).arg(port);
}

// A source name as sent, made safe to print: anything that would move the
// cursor or change a terminal's state becomes a replacement character.
QString printableName(QByteArrayView name)
{
    QString text = QString::fromUtf8(name);
    for (QChar& character : text) {
        if (!character.isPrint() && !character.isSurrogate())
            character = QChar::ReplacementCharacter;
    }
    return text;
}

// Sequence numbers: E1.31 0 to 255, a packet up to 19 behind the newest out of
// order; Art-Net 1 to 255 likewise (0: not used); DDP 1 to 15, up to 6 behind
// (0: not used).
SequenceCheck e131Sequence() { return SequenceCheck(0, 255, 20); }
SequenceCheck artNetSequence() { return SequenceCheck(1, 255, 20); }
SequenceCheck ddpSequence() { return SequenceCheck(1, 15, 7); }

} // namespace

FrameAssembler::FrameAssembler(Protocol protocol, int columns, int rows, const TDotMapping& mapping,
                               int firstUniverse, QObject* parent)
    : QObject(parent)
    , m_protocol(protocol)
    , m_columns(columns)
    , m_rows(rows)
    , m_firstUniverse(firstUniverse)
    , m_strip(3 * qsizetype(columns) * rows, '\0')
    , m_colorOrder(mapping.ColorOrder)
    , m_frame(columns, rows, QImage::Format_RGB32)
{
    m_frame.fill(Qt::black);
    m_stripIndexes.reserve(size_t(columns) * rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            m_stripIndexes.push_back(mapping.StripIndex(column, row, columns, rows));
    }
    if (protocol == Ddp) {
        m_covered.assign(m_strip.size(), false);
        return;
    }
    const int universes = int((m_strip.size() + ChannelsPerUniverse - 1) / ChannelsPerUniverse);
    m_universes.assign(universes, UniverseState{protocol == E131 ? e131Sequence() : artNetSequence(), QString(), false});
    for (int universe = firstUniverse; universe < firstUniverse + universes; ++universe)
        m_counts.addStream(QStringLiteral("universe %1").arg(universe));
}

void FrameAssembler::receive(QByteArrayView datagram, const QHostAddress& host, quint16 port, qint64 milliseconds)
{
    const LedPacket packet = m_protocol == E131   ? readE131Packet(datagram)
                             : m_protocol == ArtNet ? readArtNetPacket(datagram)
                                                    : readDdpPacket(datagram);
    switch (packet.kind) {
    case LedPacket::Refused:
        m_counts.addRefused(packet.reason);
        return;
    case LedPacket::Ignored:
        m_counts.addIgnored(packet.reason);
        return;
    case LedPacket::Sync:
        receiveSync(packet, host, addressAndPort(host, port), milliseconds);
        return;
    case LedPacket::Data:
        if (m_protocol == Ddp)
            receiveDdp(packet, addressAndPort(host, port));
        else
            receiveUniverse(packet, host, addressAndPort(host, port), milliseconds);
        return;
    }
}

QImage FrameAssembler::frame() const
{
    return m_frame;
}

const ReceiveCounts& FrameAssembler::counts() const
{
    return m_counts;
}

int FrameAssembler::universeCount() const
{
    return int(m_universes.size());
}

int FrameAssembler::syncAddress() const
{
    return m_syncAddress;
}

void FrameAssembler::receiveUniverse(const LedPacket& packet, const QHostAddress& host, const QString& sender,
                                     qint64 milliseconds)
{
    const qsizetype index = qsizetype(packet.universe) - m_firstUniverse;
    if (index < 0 || index >= qsizetype(m_universes.size())) {
        m_counts.addIgnored("universe outside the matrix");
        return;
    }
    UniverseState& universe = m_universes[index];
    ReceiveCounts::Stream& row = m_counts.stream(size_t(index));
    // A new source starts its own sequence.
    const QString source = m_protocol == E131 ? packet.cid.toString() : sender;
    if (source != universe.sender) {
        universe.sequence.reset();
        universe.sender = source;
    }
    // Art-Net's 0 says the sender does not number its packets.
    if ((m_protocol == E131 || packet.sequence != 0) && !checkSequence(universe.sequence, packet.sequence, row))
        return;
    ++row.packets;
    row.lastSource = m_protocol == E131 ? QStringLiteral("\"%1\" %2").arg(printableName(packet.sourceName), sender) : sender;
    if (m_protocol == E131) {
        if (packet.syncAddress != m_syncAddress)
            m_lastSync.reset();
        m_syncAddress = packet.syncAddress;
    } else {
        m_dmxHost = host;
    }

    const bool held = synchronized(milliseconds);
    // Again before the frame is whole: show what came of it.
    if (!held && universe.fresh)
        showUniverses();
    write(index * ChannelsPerUniverse, packet.data.first(std::min<qsizetype>(packet.data.size(), ChannelsPerUniverse)));
    if (!universe.fresh) {
        universe.fresh = true;
        ++m_freshUniverses;
    }
    if (!held && m_freshUniverses == int(m_universes.size()))
        showUniverses();
}

void FrameAssembler::receiveSync(const LedPacket& packet, const QHostAddress& host, const QString& sender,
                                 qint64 milliseconds)
{
    if (m_protocol == E131 && (m_syncAddress == 0 || packet.universe != m_syncAddress)) {
        m_counts.addIgnored("synchronization for a universe the data does not name");
        return;
    }
    // An ArtSync from another machine than the ArtDmx is for someone else's universes.
    if (m_protocol == ArtNet && !m_dmxHost.isNull() && !host.isEqual(m_dmxHost)) {
        m_counts.addIgnored("ArtSync from another sender than the ArtDmx");
        return;
    }
    auto found = m_syncs.find(packet.universe);
    if (found == m_syncs.end()) {
        if (m_syncs.size() == MaxSyncUniverses) {
            m_counts.addIgnored("synchronization universe after the 16th");
            return;
        }
        const QString name = m_protocol == E131 ? QStringLiteral("sync universe %1").arg(packet.universe)
                                                : QStringLiteral("ArtSync");
        found = m_syncs.insert(packet.universe, SyncState{e131Sequence(), QString(), m_counts.addStream(name)});
    }
    SyncState& sync = *found;
    ReceiveCounts::Stream& row = m_counts.stream(sync.row);
    if (m_protocol == E131) {
        const QString source = packet.cid.toString();
        if (source != sync.sender) {
            sync.sequence.reset();
            sync.sender = source;
        }
        if (!checkSequence(sync.sequence, packet.sequence, row))
            return;
    }
    ++row.syncPackets;
    row.lastSource = sender;
    m_lastSync = milliseconds;
    if (m_freshUniverses > 0)
        showUniverses();
}

void FrameAssembler::receiveDdp(const LedPacket& packet, const QString& sender)
{
    auto found = m_ddpSenders.find(sender);
    if (found == m_ddpSenders.end()) {
        if (m_ddpSenders.size() == MaxDdpSenders) {
            m_counts.addIgnored("sender after the 16th");
            return;
        }
        found = m_ddpSenders.insert(sender, DdpSender{ddpSequence(), m_counts.addStream(sender)});
    }
    ReceiveCounts::Stream& row = m_counts.stream(found->row);
    if (packet.sequence != 0 && !checkSequence(found->sequence, packet.sequence, row))
        return;
    ++row.packets;
    row.lastSource = sender;
    write(packet.offset, packet.data);
    if (packet.push) {
        ++row.frames;
        show(m_coveredCount == m_strip.size());
        std::fill(m_covered.begin(), m_covered.end(), false);
        m_coveredCount = 0;
    }
}

bool FrameAssembler::synchronized(qint64 milliseconds) const
{
    if (m_protocol == E131 && m_syncAddress == 0)
        return false;
    return m_lastSync && milliseconds - *m_lastSync <= SyncHoldMilliseconds;
}

bool FrameAssembler::checkSequence(SequenceCheck& sequence, int number, ReceiveCounts::Stream& row)
{
    const SequenceCheck::Result result = sequence.check(number);
    if (!result.inOrder) {
        ++row.outOfOrder;
        return false;
    }
    row.lost += result.lost;
    return true;
}

void FrameAssembler::write(qint64 offset, QByteArrayView data)
{
    if (offset >= m_strip.size())
        return;
    const qsizetype size = std::min<qsizetype>(data.size(), m_strip.size() - offset);
    std::memcpy(m_strip.data() + offset, data.data(), size_t(size));
    if (m_protocol != Ddp)
        return;
    for (qsizetype at = offset; at < offset + size; ++at) {
        if (!m_covered[at]) {
            m_covered[at] = true;
            ++m_coveredCount;
        }
    }
}

void FrameAssembler::showUniverses()
{
    for (size_t index = 0; index < m_universes.size(); ++index) {
        if (m_universes[index].fresh) {
            ++m_counts.stream(index).frames;
            m_universes[index].fresh = false;
        }
    }
    // Every LED is new only when every universe is.
    show(m_freshUniverses == int(m_universes.size()));
    m_freshUniverses = 0;
}

void FrameAssembler::show(bool complete)
{
    const auto* strip = reinterpret_cast<const uchar*>(m_strip.constData());
    size_t dot = 0;
    for (int row = 0; row < m_rows; ++row) {
        auto* line = reinterpret_cast<QRgb*>(m_frame.scanLine(row));
        for (int column = 0; column < m_columns; ++column) {
            const uchar* led = strip + 3 * qsizetype(m_stripIndexes[dot++]);
            switch (m_colorOrder) {
            case TDotMapping::RGB: line[column] = qRgb(led[0], led[1], led[2]); break;
            case TDotMapping::GRB: line[column] = qRgb(led[1], led[0], led[2]); break;
            case TDotMapping::BGR: line[column] = qRgb(led[2], led[1], led[0]); break;
            }
        }
    }
    m_counts.addFrame(complete);
    emit frameReady(m_frame);
}
