#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

// Linked in, in a static build; else found as any installed QML module.
#ifdef DOTTICKER_STATIC_QML_MODULE
Q_IMPORT_QML_PLUGIN(DotTickerPlugin)
#endif

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/TickerExample/Main.qml")));
    return app.exec();
}
