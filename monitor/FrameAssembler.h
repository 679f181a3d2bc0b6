#pragma once

#include "LedPacket.h"
#include "ReceiveCounts.h"
#include "SequenceCheck.h"

#include <DotTicker/DotMapping.h>

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <optional>
#include <vector>

// Turns the datagrams of one LED protocol into the frames that a matrix of
// columns × rows LEDs, wired as a mapping says, would show, and counts what
// came. It only reads: the network is someone else's.
//
// The strip holds three colour bytes an LED. E1.31 and Art-Net carry 510 of
// them (170 LEDs) a universe, from the first universe on; DDP carries them at
// any place of the strip. A frame is shown
// - for DDP, at a packet with the push flag;
// - for E1.31 and Art-Net, once every universe of the matrix has come since
//   the last frame; and when a universe comes again before that, the frame
//   so far is shown first, counted as incomplete;
// - while the sender synchronizes (an E1.31 synchronization packet for the
//   universe its data names, or an ArtSync, within the last four seconds),
//   at the synchronization packet instead: the universes are held until then.
// Data beyond the matrix is left out, as the LEDs that would show it are
// missing; a frame that did not bring every LED of the matrix anew counts as
// incomplete.
//
// A packet whose sequence number is behind the newest of its stream is
// dropped; numbers skipped count as lost. The counts have a row for each
// universe of the matrix, for the synchronization universe, and for each DDP
// sender (at most 16; packets from more are ignored).
class FrameAssembler : public QObject
{
    Q_OBJECT

public:
    enum Protocol { E131, ArtNet, Ddp };

    // Columns and Rows at least 1; FirstUniverse is E1.31's (1 to 63999) or
    // Art-Net's port address (0 to 32767), unused for DDP.
    FrameAssembler(Protocol protocol, int columns, int rows, const TDotMapping& mapping, int firstUniverse,
                   QObject* parent = nullptr);

    // Reads one datagram from Host:Port that arrived at Milliseconds on a
    // steady clock; may show a frame.
    void receive(QByteArrayView datagram, const QHostAddress& host, quint16 port, qint64 milliseconds);

    // The last frame shown: one pixel a LED, columns × rows; black before the first.
    QImage frame() const;
    const ReceiveCounts& counts() const;
    int universeCount() const;
    // E1.31: the synchronization universe the newest data packet named, 0 for none.
    int syncAddress() const;

    static constexpr int ChannelsPerUniverse = 510;
    static constexpr int MaxSyncUniverses = 16;
    static constexpr int MaxDdpSenders = 16;
    static constexpr qint64 SyncHoldMilliseconds = 4000;

signals:
    // A frame was shown; it is frame() from now on.
    void frameReady(const QImage& frame);

private:
    // Universe k (counted from the first) has row k of the counts.
    struct UniverseState
    {
        SequenceCheck sequence;
        QString sender;   // the source: E1.31's CID, or an address and port
        bool fresh = false;
    };
    struct SyncState
    {
        SequenceCheck sequence;
        QString sender;
        size_t row;
    };
    struct DdpSender
    {
        SequenceCheck sequence;
        size_t row;
    };

    void receiveUniverse(const LedPacket& packet, const QHostAddress& host, const QString& sender, qint64 milliseconds);
    void receiveSync(const LedPacket& packet, const QHostAddress& host, const QString& sender, qint64 milliseconds);
    void receiveDdp(const LedPacket& packet, const QString& sender);
    bool synchronized(qint64 milliseconds) const;
    // Takes a packet's sequence number into a stream's row; false when it is out of order.
    bool checkSequence(SequenceCheck& sequence, int number, ReceiveCounts::Stream& row);
    void write(qint64 offset, QByteArrayView data);
    void showUniverses();
    void show(bool complete);

    Protocol m_protocol;
    int m_columns;
    int m_rows;
    int m_firstUniverse;
    QByteArray m_strip;
    std::vector<int> m_stripIndexes;    // of each dot, row by row
    TDotMapping::TColorOrder m_colorOrder;
    QImage m_frame;
    ReceiveCounts m_counts;

    std::vector<UniverseState> m_universes;
    int m_freshUniverses = 0;
    int m_syncAddress = 0;
    std::optional<qint64> m_lastSync;
    QHash<int, SyncState> m_syncs;      // by E1.31 synchronization universe; Art-Net's ArtSync under 0
    QHostAddress m_dmxHost;             // Art-Net: the sender of the newest ArtDmx

    QHash<QString, DdpSender> m_ddpSenders;
    std::vector<bool> m_covered;        // DDP: the strip's bytes written since the last push
    qsizetype m_coveredCount = 0;
};
