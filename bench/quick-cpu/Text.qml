import QtQuick

// What a Qt Quick developer would write instead: a Text in a clipped
// Rectangle moved by a NumberAnimation at 333 pixels a second.
Window {
    width: 1280
    height: 72
    visible: true

    Rectangle {
        anchors.fill: parent
        color: "black"
        clip: true

        Text {
            id: line
            y: 4
            color: "lime"
            font.pixelSize: 56
            text: "Next train: 12:34 Tokyo — platform 3 — 東京行き 12時34分 3番線"

            NumberAnimation on x {
                from: 1280
                to: -line.width
                duration: (1280 + line.width) / 333 * 1000
                loops: Animation.Infinite
            }
        }
    }
}
