#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#ifdef DOTTICKER_STATIC_QML_MODULE
Q_IMPORT_QML_PLUGIN(DotTickerPlugin)
#endif

// A Qt Quick program: a QGuiApplication, no Qt Widgets.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt Quick's software renderer unless another is asked for: pictures read
    // back exactly, on any machine.
    if (qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#ifdef DOTTICKER_QML_IMPORT_PATH
    qputenv("QML_IMPORT_PATH", DOTTICKER_QML_IMPORT_PATH);  // the shared module in the build tree
#endif
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
