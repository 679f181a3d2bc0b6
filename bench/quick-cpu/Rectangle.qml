import QtQuick

// The least a scene that covers the window each frame costs: a Rectangle as
// large as the window, nudged by a NumberAnimation so that every frame is
// drawn anew.
Window {
    width: 1280
    height: 72
    visible: true

    Rectangle {
        width: 1280
        height: 72
        color: "black"

        NumberAnimation on x {
            from: 0
            to: 1
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
