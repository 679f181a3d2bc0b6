#include "ReceiveCounts.h"

#include <QStringList>
#include <algorithm>
#include <numeric>

namespace {

qint64 sum(const std::map<QString, qint64>& counts)
{
    return std::accumulate(counts.begin(), counts.end(), qint64(0),
                           [](qint64 total, const auto& entry) { return total + entry.second; });
}

QString reasons(const QString& what, const std::map<QString, qint64>& counts)
{
    QStringList parts;
    for (const auto& [reason, count] : counts)
        parts << QStringLiteral("%1 %2").arg(count).arg(reason);
    if (parts.isEmpty())
        return QStringLiteral("0 %1\n").arg(what);
    return QStringLiteral("%1 %2: %3\n").arg(sum(counts)).arg(what, parts.join(QStringLiteral(", ")));
}

} // namespace

size_t ReceiveCounts::addStream(const QString& name)
{
    Stream stream;
    stream.name = name;
    m_streams.push_back(stream);
    return m_streams.size() - 1;
}

ReceiveCounts::Stream& ReceiveCounts::stream(size_t index)
{
    return m_streams.at(index);
}

const std::vector<ReceiveCounts::Stream>& ReceiveCounts::streams() const
{
    return m_streams;
}

void ReceiveCounts::addRefused(const char* reason)
{
    ++m_refused[QString::fromLatin1(reason)];
}

void ReceiveCounts::addIgnored(const char* reason)
{
    ++m_ignored[QString::fromLatin1(reason)];
}

void ReceiveCounts::addFrame(bool complete)
{
    ++m_frames;
    if (!complete)
        ++m_incompleteFrames;
}

qint64 ReceiveCounts::frames() const
{
    return m_frames;
}

qint64 ReceiveCounts::incompleteFrames() const
{
    return m_incompleteFrames;
}

qint64 ReceiveCounts::refused() const
{
    return sum(m_refused);
}

qint64 ReceiveCounts::ignored() const
{
    return sum(m_ignored);
}

QString ReceiveCounts::summary() const
{
    return QStringLiteral("%1 frames (%2 incomplete), %3 packets refused, %4 ignored")
        .arg(m_frames).arg(m_incompleteFrames).arg(refused()).arg(ignored());
}

QString ReceiveCounts::table() const
{
    const QStringList heading = {QString(), QStringLiteral("packets"), QStringLiteral("frames"),
                                 QStringLiteral("out of order"), QStringLiteral("lost"), QStringLiteral("sync")};
    std::vector<QStringList> rows = {heading};
    for (const Stream& stream : m_streams) {
        rows.push_back({stream.name, QString::number(stream.packets), QString::number(stream.frames),
                        QString::number(stream.outOfOrder), QString::number(stream.lost),
                        QString::number(stream.syncPackets)});
    }
    // The name's column left-aligned, the numbers right-aligned, the last source after them.
    std::vector<qsizetype> widths(heading.size(), 0);
    for (const QStringList& row : rows) {
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    QString text;
    for (size_t index = 0; index < rows.size(); ++index) {
        QString line = rows[index][0].leftJustified(widths[0]);
        for (qsizetype column = 1; column < rows[index].size(); ++column)
            line += QStringLiteral("  ") + rows[index][column].rightJustified(widths[column]);
        line += QStringLiteral("  ") + (index == 0 ? QStringLiteral("last source") : m_streams[index - 1].lastSource);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    text += reasons(QStringLiteral("refused"), m_refused);
    text += reasons(QStringLiteral("ignored"), m_ignored);
    return text;
}
