#pragma once

#include "Scene.h"

#include <QStringList>

namespace DotTicker {

/// The classic show as a scene: one zone of the whole \a board, a marquee
/// whose items are the \a lines as they are (braces included), a dot column
/// every \a interval milliseconds, \a spacing blank columns after each line,
/// in the classic show's colours and font. Played from the epoch, it shows
/// the dots of a looping show sought to as many ticks.
Scene classicScene(const QStringList& lines, QSize board, int interval, int spacing);

} // namespace DotTicker
