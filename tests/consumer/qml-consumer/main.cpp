#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <cstdio>
#include <memory>

// Creates a board from `import DotTicker`, runs a line feed and prints what
// it shows; status 1 when the module cannot be loaded.
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import DotTicker\nDotTicker { width: 30; rows: 5; lines: [\"A\", \"B\"] }", QUrl());
    std::unique_ptr<QObject> board(component.create());
    if (!board) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QMetaObject::invokeMethod(board.get(), "start");
    std::printf("rows %d running %d height %g\n", board->property("rows").toInt(),
                board->property("running").toBool(), qobject_cast<QQuickItem*>(board.get())->implicitHeight());
    return 0;
}
