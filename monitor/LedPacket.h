#pragma once

#include <QByteArrayView>
#include <QUuid>

// One datagram read as a packet of an LED protocol: colour bytes for a
// universe or for a place on the strip, a synchronization, or something the
// matrix has no use for. Data views the datagram: it lives as long as that.
struct LedPacket
{
    enum Kind {
        Data,     // colour bytes to show
        Sync,     // shows the colour bytes held since the last one
        Ignored,  // well formed, but not for the matrix (another opcode, a query)
        Refused   // malformed: reason says how
    };

    Kind kind = Refused;
    // Why it was ignored or refused, a few words that group packets in the counts.
    const char* reason = "";
    // E1.31: the universe, or a synchronization packet's synchronization
    // address; Art-Net: the 15-bit port address. DDP has none.
    int universe = 0;
    // The sender's sequence number; 0 where the protocol says "not used" (Art-Net, DDP).
    int sequence = 0;
    // E1.31 data: the universe whose synchronization packets show it, 0 for none.
    int syncAddress = 0;
    // DDP: the place of the first byte on the strip, in bytes.
    qint64 offset = 0;
    // DDP: the last packet of a frame.
    bool push = false;
    // E1.31: the source's component identifier and its name, as sent (UTF-8, up to 64 bytes).
    QUuid cid;
    QByteArrayView sourceName;
    // The colour bytes: E1.31 and Art-Net from the first channel on, DDP from offset on.
    QByteArrayView data;

    static LedPacket refused(const char* why)
    {
        LedPacket packet;
        packet.reason = why;
        return packet;
    }
    static LedPacket ignored(const char* why)
    {
        LedPacket packet;
        packet.kind = Ignored;
        packet.reason = why;
        return packet;
    }
};
