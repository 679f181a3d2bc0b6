#pragma once

#include <QList>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace DotTicker {

/// How an item comes onto its zone, or leaves it.
enum class SceneEffect {
    ScrollLeft,   ///< moves in from the right, out to the left: the classic motion
    ScrollRight,  ///< moves in from the left, out to the right
    ScrollUp,     ///< moves in from below, out at the top
    ScrollDown,   ///< moves in from above, out at the bottom
    Print,        ///< appears, or goes, at once
    Wipe,         ///< uncovered, or covered, a column at a time from the left
    Blink,        ///< blinks on and off, then stays, or goes
    Fade,         ///< brightens from unlit, or dims to it
    Auto,         ///< stands when it fits the zone, scrolls left when it does not
    Pages,        ///< a zone's width at a time, each standing for the pause
};

/// Where an item stands within its zone when it fits.
enum class SceneAlignment { Left, Center, Right };

/// A piece of an item's text drawn alike: literal text or a field filled in
/// when the frame is drawn, in one lit colour and one font.
struct SceneRun
{
    enum class Kind {
        Text,     ///< text holds the characters
        Time,     ///< the scene's time of day; text holds a Qt time format
        Date,     ///< the scene's date; text holds a Qt date format
        Minutes,  ///< whole minutes left until an instant; text holds it (ISO 8601)
        Topic,    ///< the latest value of a topic; text holds its name
    };
    Kind kind = Kind::Text;
    QString text;
    /// The zone's lit colour when not set.
    std::optional<QRgb> litColor;
    /// The zone's font when empty.
    QString font;

    friend bool operator==(const SceneRun&, const SceneRun&) = default;
};

/// One entry of a zone's programme.
struct SceneItem
{
    QList<SceneRun> runs;
    SceneAlignment alignment = SceneAlignment::Left;
    SceneEffect effectIn = SceneEffect::ScrollLeft;
    SceneEffect effectOut = SceneEffect::ScrollLeft;
    /// Milliseconds per step of an effect: a dot column or row of a scroll.
    int interval = 100;
    /// Milliseconds the item stands between its effects.
    int pause = 0;
    /// Times the item plays before the next one.
    int repeat = 1;
    /// Milliseconds since 1970 (UTC) from which, and until which, the item
    /// plays; outside that window the programme passes it by.
    std::optional<qint64> from;
    std::optional<qint64> until;

    friend bool operator==(const SceneItem&, const SceneItem&) = default;
};

/// A rectangle of the board's dots playing its own programme.
struct SceneZone
{
    /// In dots: the left column and top row on the board, and the size.
    QRect area;
    /// A font family or dot face, or a font file's path; the board's font when empty.
    QString font;
    QRgb litColor = qRgb(0x00, 0xFF, 0x00);
    QRgb unlitColor = qRgb(0x00, 0x80, 0x80);
    QRgb gapColor = qRgb(0x00, 0x00, 0x00);
    /// Played in order, and again from the first after the last.
    QList<SceneItem> items;
    /// When set, the zone is a marquee, as the classic show is: its items
    /// scroll in from the right one after another as one ribbon, each
    /// followed by this many blank columns (an empty item is one blank
    /// column), a column every item's interval; the items' alignment,
    /// effects and pause are not used then.
    std::optional<int> marqueeSpacing;

    friend bool operator==(const SceneZone&, const SceneZone&) = default;
};

/// What a board shows: zones of dots, each with its programme. Every frame
/// is a function of the scene and the time.
struct Scene
{
    /// The board in dots.
    QSize board;
    /// The zone of the time and date fields.
    QTimeZone timeZone = QTimeZone::utc();
    /// Seconds after which a topic's value is stale, and what marks it then.
    int staleAfter = 300;
    QString staleMark = QStringLiteral("?");
    QList<SceneZone> zones;

    friend bool operator==(const Scene&, const Scene&) = default;
};

} // namespace DotTicker
