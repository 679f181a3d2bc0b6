#include "ClassicScene.h"

namespace DotTicker {

Scene classicScene(const QStringList& lines, QSize board, int interval, int spacing)
{
    Scene scene;
    scene.board = board;
    SceneZone zone;
    zone.area = QRect(QPoint(0, 0), board);
    zone.marqueeSpacing = spacing;
    for (const QString& line : lines) {
        SceneItem item;
        if (!line.isEmpty())
            item.runs.append(SceneRun{SceneRun::Kind::Text, line, {}, {}});
        item.interval = interval;
        zone.items.append(item);
    }
    scene.zones.append(zone);
    return scene;
}

} // namespace DotTicker
