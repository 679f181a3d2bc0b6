// Runs one QML scene of the Qt Quick CPU comparison (quick-cpu.sh): the board
// item or a Text moved by an animation, loaded from the file named first.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

// Linked in, in a static build; else found in the build tree's QML modules.
#ifdef DOTTICKER_STATIC_QML_MODULE
Q_IMPORT_QML_PLUGIN(DotTickerPlugin)
#endif

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QQmlApplicationEngine engine;
#ifdef DOTTICKER_QML_IMPORT_PATH
    engine.addImportPath(QStringLiteral(DOTTICKER_QML_IMPORT_PATH));
#endif
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &application,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    return application.exec();
}
