import QtQuick.Controls
import QtQuick.Layouts
import DotTicker

ApplicationWindow {
    width: 720
    height: 180
    visible: true
    title: qsTr("DotTicker in Qt Quick")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8

        DotTicker {
            id: ticker
            objectName: "ticker"
            Layout.fillWidth: true
            Layout.fillHeight: true         // the board stays centred in the height it gets
            rows: 16
            speed: 33                       // dot columns a second
            spacing: 12                     // blank columns between the lines
            litColor: "orange"
            unlitColor: "#402c00"
            lines: [qsTr("Welcome aboard"), qsTr("Next stop: Central Station"), "電光掲示板"]
            onLineStarted: (index) => status.text = qsTr("Line %1 of %2").arg(index + 1).arg(lines.length)
            onRunningChanged: status.text = running ? qsTr("Running") : qsTr("Stopped")
        }

        RowLayout {
            Button { objectName: "start"; text: qsTr("Start"); onClicked: ticker.start() }
            Button { objectName: "stop"; text: qsTr("Stop"); onClicked: ticker.stop() }
            Button { objectName: "end"; text: qsTr("End"); onClicked: ticker.end() }
            Button { objectName: "clear"; text: qsTr("Clear"); onClicked: ticker.clear() }
            Switch {
                objectName: "running"
                text: qsTr("Running")
                checked: ticker.running
                onToggled: ticker.running = checked
            }
            Slider {
                objectName: "speed"
                from: 5; to: 100; value: ticker.speed
                onMoved: ticker.speed = value
            }
        }

        Label { id: status; objectName: "status"; text: qsTr("Stopped") }
    }
}
