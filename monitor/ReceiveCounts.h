#pragma once

#include <QString>
#include <map>
#include <vector>

// What a monitor has received: a row of counts for each stream (a universe,
// a synchronization universe, ArtSync, or a DDP sender), and the packets it
// set aside, by reason.
class ReceiveCounts
{
public:
    struct Stream
    {
        QString name;              // "universe 1", "DDP from 127.0.0.1:40000"
        qint64 packets = 0;        // taken: in order, well formed, for the matrix
        qint64 frames = 0;         // frames shown with this stream's data in them
        qint64 outOfOrder = 0;     // dropped for a sequence number behind the newest
        qint64 lost = 0;           // sequence numbers skipped
        qint64 syncPackets = 0;
        QString lastSource;        // "127.0.0.1:40000", with E1.31's source name before it
    };

    // Adds a row after the others; returns its index.
    size_t addStream(const QString& name);
    Stream& stream(size_t index);
    const std::vector<Stream>& streams() const;

    void addRefused(const char* reason);
    void addIgnored(const char* reason);
    void addFrame(bool complete);

    qint64 frames() const;
    // Frames shown without fresh data for every LED: a packet lost, or a
    // sender that covers less than the matrix.
    qint64 incompleteFrames() const;
    qint64 refused() const;
    qint64 ignored() const;

    // One line: "120 frames (2 incomplete), 3 packets refused, 0 ignored".
    QString summary() const;
    // The table of streams, a line each under a heading, then a line each
    // for the reasons packets were refused or ignored.
    QString table() const;

private:
    std::vector<Stream> m_streams;
    std::map<QString, qint64> m_refused;
    std::map<QString, qint64> m_ignored;
    qint64 m_frames = 0;
    qint64 m_incompleteFrames = 0;
};
