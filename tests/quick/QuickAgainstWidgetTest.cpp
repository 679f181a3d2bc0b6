#include "../BoardTestSupport.h"

#include <DotTicker/DotTickerItem.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#ifdef DOTTICKER_STATIC_QML_MODULE
Q_IMPORT_QML_PLUGIN(DotTickerPlugin)
#endif

// The same lines, colours, rows and ticks give the item exactly the board
// picture the widget shows, and both present it unchanged.
TEST(QuickAgainstWidget, SameShowSamePicture)
{
    const auto setUp = [](auto& board) {
        board.setRows(24);
        board.setLitColor(QColor(QStringLiteral("#ff0000")));
        board.setUnlitColor(QColor(QStringLiteral("#800000")));
        board.setGapColor(QColor(QStringLiteral("#808080")));
        board.setLines({QStringLiteral("電光"), QStringLiteral("掲示板"), QStringLiteral("TEST")});
        board.start();
    };

    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    TDotTicker widget;
    widget.resize(369, 72);
    widget.Font().SetName(QStringLiteral("ＭＳ Ｐゴシック"));  // the item's default
    widget.Font().SetColor(clBlack);
    widget.show();
    setUp(widget);

    QQuickWindow window;
    window.resize(369, 72);
    DotTickerItem item(window.contentItem());
    item.setWidth(369);
    window.show();
    setUp(item);

    for (int tick = 1; tick <= 150; ++tick) {
        widget.tick();
        item.tick();
        if (tick % 30 != 0)
            continue;
        SCOPED_TRACE(tick);
        const QImage picture = widget.BoardPicture().Image();
        ASSERT_EQ(item.picture(), picture);
        ASSERT_EQ(window.grabWindow().copy(0, 0, 369, 72).convertToFormat(QImage::Format_RGB32), picture);
        ASSERT_EQ(widget.grab().toImage().convertToFormat(QImage::Format_RGB32), picture);
    }
}
