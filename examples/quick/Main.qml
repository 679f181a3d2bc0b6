import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import DotTicker

ApplicationWindow {
    width: 600
    height: 160
    visible: true
    title: qsTr("DotTicker in Qt Quick")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8

        DotTicker {
            id: ticker
            objectName: "ticker"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            rows: 16
            interval: 30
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
            Slider {
                objectName: "speed"
                from: 1; to: 200; value: ticker.interval
                onMoved: ticker.interval = value
            }
        }

        Label { id: status; objectName: "status"; text: qsTr("Stopped") }
    }
}
