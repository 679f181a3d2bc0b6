#pragma once

#include "Scene.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace DotTicker {

/// Reads a scene from its JSON file (scene.schema.json describes it), every
/// field checked for its type and range before anything is kept.
///
/// An error names the place and what is wrong, in one line:
/// `zones[1].items[0].effect: unknown effect "scrol"`.
///
/// Limits, refused before they are allocated: 1 MiB of JSON, 64 zones, 1,000
/// items a zone, 1,000 runs an item, 10,000 characters of text a run or of
/// markup; a board of at most 16,384 × 1,024 dots.
class SceneReader
{
public:
    /// The scene in \a json; nothing when it cannot be read, and errorString()
    /// says why.
    std::optional<Scene> read(const QByteArray& json);
    /// Why the last read() failed; empty after one that succeeded.
    QString errorString() const;

    static constexpr qsizetype SizeLimit = 1024 * 1024;
    static constexpr int ZoneLimit = 64;
    static constexpr int ItemLimit = 1000;
    static constexpr int RunLimit = 1000;
    static constexpr int ColumnLimit = 16384;
    static constexpr int RowLimit = 1024;

private:
    QString m_errorString;
};

} // namespace DotTicker
