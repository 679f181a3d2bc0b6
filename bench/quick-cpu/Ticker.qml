import QtQuick
import DotTicker

// The board: 1,280 × 72 pixels (24 dot rows), 3 pixels a column every 9 ms,
// 333 pixels a second.
Window {
    width: 1280
    height: 72
    visible: true

    DotTicker {
        width: 1280
        rows: 24
        interval: 9
        lines: ["Next train: 12:34 Tokyo — platform 3 — 東京行き 12時34分 3番線"]
        Component.onCompleted: start()
    }
}
