#include <DotTicker/DotFrame.h>
#include <DotTicker/DotFrameNode.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using DotTicker::DotFrame;
using DotTicker::DotFrameNode;

namespace {

constexpr QRgb Background = 0xffff00ff;

// An item that shows a dot frame through a DotFrameNode, at dotSize item
// pixels a picture pixel.
class FrameItem : public QQuickItem
{
public:
    explicit FrameItem(QQuickItem* parent)
        : QQuickItem(parent)
    {
        setFlag(ItemHasContents);
    }
    void setFrame(const DotFrame& frame)
    {
        m_frame = frame;
        m_frameChanged = true;
        update();
    }
    void setDotSize(int pixels)
    {
        m_dotSize = pixels;
        update();
    }
    void setShape(DotTickerItem::DotShape shape)
    {
        m_shape = shape;
        update();
    }

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override
    {
        auto* dots = static_cast<DotFrameNode*>(node);
        if (!dots)
            dots = new DotFrameNode(window());
        if (m_frameChanged)
            dots->setFrame(m_frame);
        m_frameChanged = false;
        dots->setShape(m_shape);
        dots->setRect(QRectF(0, 0, 3 * m_frame.columns() * m_dotSize, 3 * m_frame.rows() * m_dotSize));
        return dots;
    }

private:
    DotFrame m_frame;
    bool m_frameChanged = false;
    int m_dotSize = 1;
    DotTickerItem::DotShape m_shape = DotTickerItem::Square;
};

// A window on the GPU with a FrameItem at (5, 7), on a background no dot
// shows.
class FrameWindow
{
public:
    FrameWindow()
        : m_item(new FrameItem(m_window.contentItem()))
    {
        m_window.setColor(QColor::fromRgb(Background));
        m_window.resize(160, 90);
        m_item->setPosition(QPointF(5, 7));
        m_window.show();
    }
    FrameItem& item() { return *m_item; }
    int ratio() const { return int(m_window.devicePixelRatio()); }
    // Device pixels a picture pixel at \a dotSize.
    int scale(int dotSize) const { return dotSize * ratio(); }
    // What the window shows, in device pixels; the item's top-left at (0, 0).
    QImage shown()
    {
        QImage window = m_window.grabWindow().convertToFormat(QImage::Format_RGB32);
        window.setDevicePixelRatio(1);
        return window.copy(5 * ratio(), 7 * ratio(), window.width() - 5 * ratio(), window.height() - 7 * ratio());
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&m_window); }
    bool onGpu() const
    {
        return QSGRendererInterface::isApiRhiBased(m_window.rendererInterface()->graphicsApi());
    }

private:
    QQuickWindow m_window;
    FrameItem* m_item;
};

// A frame whose every dot has colours of its own, half of them lit: a dot
// drawn from another dot's texel, or a cell pixel from the wrong colour,
// shows.
DotFrame Patterned(int columns, int rows, quint32 seed)
{
    QRandomGenerator random(seed);
    auto color = [&] { return qRgb(random.bounded(256), random.bounded(256), random.bounded(256)); };
    DotFrame frame(columns, rows, 0, 0);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const QRgb unlit = color();
            frame.setDot(column, row, random.bounded(2) ? color() : unlit, unlit, color());
        }
    return frame;
}

// The picture drawn at \a scale pixels a picture pixel, nearest.
QImage Scaled(const QImage& picture, int scale)
{
    QImage scaled(picture.width() * scale, picture.height() * scale, QImage::Format_RGB32);
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            scaled.setPixel(x, y, picture.pixel(x / scale, y / scale));
    return scaled;
}

// Where \a shown differs from \a expected at its top-left, or beside it from
// the background (one pixel right and below); empty when it does not.
std::string Difference(const QImage& shown, const QImage& expected)
{
    for (int y = 0; y <= expected.height(); ++y)
        for (int x = 0; x <= expected.width(); ++x) {
            const bool inside = x < expected.width() && y < expected.height();
            const QRgb want = inside ? expected.pixel(x, y) : Background;
            if (shown.pixel(x, y) != want)
                return QStringLiteral("pixel %1,%2 is %3, not %4")
                    .arg(x).arg(y).arg(shown.pixel(x, y), 8, 16).arg(want, 8, 16).toStdString();
        }
    return {};
}

} // namespace

// Square dots are the board picture, each of its pixels a square of whole
// device pixels.
TEST(DotFrameNode, SquareDotsAreThePicturePixelForPixel)
{
    FrameWindow window;
    ASSERT_TRUE(window.exposed());
    ASSERT_TRUE(window.onGpu()) << "run on an RHI renderer, e.g. QSG_RHI_BACKEND=opengl";
    // The run's QT_SCALE_FACTOR is the ratio drawn at.
    EXPECT_EQ(window.ratio(), qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR") : 1);
    const DotFrame frame = Patterned(13, 5, 1);
    window.item().setFrame(frame);
    for (const int dotSize : {1, 2, 3}) {
        SCOPED_TRACE("dotSize " + std::to_string(dotSize));
        window.item().setDotSize(dotSize);
        EXPECT_EQ(Difference(window.shown(), Scaled(frame.picture(), window.scale(dotSize))), "");
    }
}

// Each new frame is drawn whole: new colours, new unlit and gap colours
// (uploaded apart), a new size; an empty frame draws nothing.
TEST(DotFrameNode, EachNewFrameIsDrawnWhole)
{
    FrameWindow window;
    ASSERT_TRUE(window.exposed());
    ASSERT_TRUE(window.onGpu());
    window.item().setDotSize(2);
    const int scale = window.scale(2);
    DotFrame frame = Patterned(9, 4, 2);
    window.item().setFrame(frame);
    EXPECT_EQ(Difference(window.shown(), Scaled(frame.picture(), scale)), "");

    frame.scrollLeft(1);  // a scroll moves the unlit and gap colours too
    for (int row = 0; row < frame.rows(); ++row)
        frame.setDot(frame.columns() - 1, row, qRgb(255, 255, 255), qRgb(1, 2, 3), qRgb(4, 5, 6));
    window.item().setFrame(frame);
    EXPECT_EQ(Difference(window.shown(), Scaled(frame.picture(), scale)), "") << "scrolled";

    const DotFrame colorsOnly = [&] {
        DotFrame changed = frame;
        changed.setDot(3, 2, qRgb(9, 99, 199), frame.unlitColor(3, 2), frame.gapColor(3, 2));
        return changed;
    }();
    window.item().setFrame(colorsOnly);
    EXPECT_EQ(Difference(window.shown(), Scaled(colorsOnly.picture(), scale)), "") << "a colour changed";

    frame = colorsOnly;
    frame.setDot(4, 1, frame.color(4, 1), frame.unlitColor(4, 1), qRgb(200, 100, 0));
    window.item().setFrame(frame);
    EXPECT_EQ(Difference(window.shown(), Scaled(frame.picture(), scale)), "") << "a gap colour changed";

    frame = Patterned(17, 6, 3);
    window.item().setFrame(frame);
    EXPECT_EQ(Difference(window.shown(), Scaled(frame.picture(), scale)), "") << "a larger frame";

    window.item().setFrame(DotFrame());
    EXPECT_EQ(Difference(window.shown(), QImage()), "") << "an empty frame";
}

// A round dot is a disc in its colour, as wide as the square dot and where
// it is, on the gap colour of the cell, its edge a blend of the two.
TEST(DotFrameNode, RoundDotsAreDiscsOnTheGap)
{
    FrameWindow window;
    ASSERT_TRUE(window.exposed());
    ASSERT_TRUE(window.onGpu());
    const DotFrame frame = Patterned(7, 3, 4);
    window.item().setFrame(frame);
    window.item().setShape(DotTickerItem::Round);
    for (const int dotSize : {3, 4}) {
        SCOPED_TRACE("dotSize " + std::to_string(dotSize));
        window.item().setDotSize(dotSize);
        const int scale = window.scale(dotSize);
        const QImage shown = window.shown();
        int blended = 0;  // edge pixels neither lit nor gap
        for (int row = 0; row < frame.rows(); ++row)
            for (int column = 0; column < frame.columns(); ++column) {
                SCOPED_TRACE("dot " + std::to_string(column) + "," + std::to_string(row));
                const QRgb color = frame.color(column, row);
                const QRgb gap = frame.gapColor(column, row);
                const QPoint cell(3 * column * scale, 3 * row * scale);
                const QPointF centre = cell + QPointF(2, 2) * scale;
                for (int y = 0; y < 3 * scale; ++y)
                    for (int x = 0; x < 3 * scale; ++x) {
                        const QPoint pixel = cell + QPoint(x, y);
                        const QRgb shownPixel = shown.pixel(pixel);
                        const double distance = std::hypot(pixel.x() + 0.5 - centre.x(), pixel.y() + 0.5 - centre.y());
                        // Fragments whose centre is half a pixel inside or
                        // outside the disc's edge are wholly lit or gap.
                        if (distance <= scale - 0.5) {
                            ASSERT_EQ(shownPixel, color) << "inside, at " << x << "," << y;
                        } else if (distance >= scale + 0.5) {
                            ASSERT_EQ(shownPixel, gap) << "outside, at " << x << "," << y;
                        } else {
                            blended += shownPixel != color && shownPixel != gap;
                            for (const int shift : {0, 8, 16}) {
                                const int value = (shownPixel >> shift) & 0xff;
                                const int dotValue = (color >> shift) & 0xff;
                                const int gapValue = (gap >> shift) & 0xff;
                                ASSERT_TRUE(std::min(dotValue, gapValue) <= value && value <= std::max(dotValue, gapValue))
                                    << "edge, at " << x << "," << y << ": " << std::hex << shownPixel << " between " << color << " and " << gap;
                            }
                        }
                    }
                // The square dot's unlit corner is gap here.
                EXPECT_EQ(shown.pixel(cell + QPoint(3 * scale - 1, 3 * scale - 1)), gap);
            }
        EXPECT_GT(blended, 0) << "the discs' edges are not smoothed";
    }
}
