#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QImage>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QWidget>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr QRgb unlit = 0xFF008080;  // the board's default unlit dots, teal
constexpr QRgb gap = 0xFF000000;    // and its gaps, black
constexpr QRgb litDefault = 0xFF00FF00;  // and its lit dots, lime

// The plugin as Designer finds it: loaded from its file and used through its
// interface only.
class PluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        loader.setFileName(QStringLiteral(DOTTICKER_PLUGIN));
        ASSERT_TRUE(loader.load()) << qPrintable(loader.errorString());
        plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
        ASSERT_NE(plugin, nullptr) << "the plugin's instance is no custom widget interface";
    }

    QPluginLoader loader;
    QDesignerCustomWidgetInterface* plugin = nullptr;
};

// The width and height of the geometry that domXml gives a new board.
QSize DomGeometry(const QString& xml)
{
    QXmlStreamReader reader(xml);
    QSize size;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"width")
            size.setWidth(reader.readElementText().toInt());
        else if (reader.isStartElement() && reader.name() == u"height")
            size.setHeight(reader.readElementText().toInt());
    }
    return size;
}

// Every 3 × 3 cell of picture is an unlit dot: a 2 × 2 square at its bottom
// right, gap pixels along its top and left. Returns the first wrong pixel.
std::optional<QPoint> FirstPixelNotUnlit(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb expected = x % 3 != 0 && y % 3 != 0 ? unlit : gap;
            if (picture.pixel(x, y) != expected)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// One tick of the board's timer, delivered as the event loop delivers it.
// The test knows the board's classes by name only, so it finds the timer so.
bool DeliverTick(QObject* board)
{
    for (QObject* child : board->children()) {
        if (qstrcmp(child->metaObject()->className(), "TTimer") != 0)
            continue;
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(child);
        if (timers.isEmpty())
            return false;
        QTimerEvent tick(timers.first().timerId);
        QCoreApplication::sendEvent(child, &tick);
        return true;
    }
    return false;
}

QMetaMethod Signal(const QObject* object, const char* signature)
{
    const QMetaObject* meta = object->metaObject();
    return meta->method(meta->indexOfSignal(signature));
}

TEST_F(PluginTest, DescribesTheBoardForTheWidgetBox)
{
    EXPECT_EQ(plugin->name(), QStringLiteral("TDotTicker"));
    EXPECT_EQ(plugin->group(), QStringLiteral("Display Widgets"));
    EXPECT_EQ(plugin->includeFile(), QStringLiteral("<DotTicker/DotTicker.h>"));
    EXPECT_FALSE(plugin->isContainer());
    EXPECT_FALSE(plugin->toolTip().isEmpty());
    EXPECT_FALSE(plugin->whatsThis().isEmpty());
    EXPECT_FALSE(plugin->icon().pixmap(32, 32).isNull());

    EXPECT_FALSE(plugin->isInitialized());
    plugin->initialize(nullptr);
    EXPECT_TRUE(plugin->isInitialized());
}

TEST_F(PluginTest, DomXmlDescribesOneBoard)
{
    QXmlStreamReader reader(plugin->domXml());
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), u"ui");
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), u"widget");
    EXPECT_EQ(reader.attributes().value(QStringLiteral("class")), plugin->name());
    EXPECT_EQ(reader.attributes().value(QStringLiteral("name")), u"dotTicker");
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
}

// A board dropped onto a form comes at its size hint and shows a sample line
// in its default colours, while it holds no lines: the form gets nothing but
// the geometry, no text of the plugin's.
TEST_F(PluginTest, DropsABoardAtItsSizeHintShowingASampleLine)
{
    const QString xml = plugin->domXml();
    EXPECT_FALSE(xml.contains(QStringLiteral("<string>"))) << qPrintable(xml);
    EXPECT_FALSE(xml.contains(QStringLiteral("toolTip"))) << qPrintable(xml);

    QWidget form;
    QWidget* board = plugin->createWidget(&form);
    ASSERT_NE(board, nullptr);
    EXPECT_STREQ(board->metaObject()->className(), "TDotTicker");
    EXPECT_EQ(board->parentWidget(), &form);

    const QSize geometry = DomGeometry(xml);
    EXPECT_EQ(geometry, board->sizeHint());
    board->resize(geometry);
    const QImage picture = board->grab().toImage();
    EXPECT_EQ(board->size(), geometry);
    EXPECT_EQ(picture.size(), geometry);
    int lit = 0;
    for (int y = 1; y < picture.height(); y += 3)
        for (int x = 1; x < picture.width(); x += 3) {
            lit += picture.pixel(x, y) == litDefault;
            ASSERT_TRUE(picture.pixel(x, y) == litDefault || picture.pixel(x, y) == unlit) << x << ", " << y;
        }
    EXPECT_GT(lit, 20) << "no sample line";
    EXPECT_EQ(board->property("lines").toStringList(), QStringList());
    EXPECT_EQ(board->property("currentLine").toInt(), -1);

    // Resized, it shows the sample again; with lines of its own, no more.
    board->resize(geometry.width() / 2, geometry.height());
    const QImage narrow = board->grab().toImage();
    EXPECT_EQ(narrow, picture.copy(0, 0, geometry.width() / 2, geometry.height()));
    ASSERT_TRUE(board->setProperty("lines", QStringList{QStringLiteral("I")}));
    board->resize(geometry);
    const std::optional<QPoint> wrong = FirstPixelNotUnlit(board->grab().toImage());
    EXPECT_FALSE(wrong) << "pixel (" << wrong->x() << ", " << wrong->y() << ")";
}

// Set up through its Qt properties and started through its slot, as a form
// built from a .ui file would, the plugin's board runs a one-pass show.
TEST_F(PluginTest, CreatesAWorkingBoard)
{
    QWidget form;
    QWidget* board = plugin->createWidget(&form);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->setProperty("rows", 8));
    ASSERT_TRUE(board->setProperty("lines", QStringList{QStringLiteral("I")}));
    ASSERT_TRUE(board->setProperty("litColor", QColor(Qt::red)));
    ASSERT_TRUE(board->setProperty("looping", false));
    EXPECT_EQ(board->height(), 24);
    QSignalSpy started(board, Signal(board, "lineStarted(int)"));
    ASSERT_TRUE(started.isValid());

    ASSERT_TRUE(QMetaObject::invokeMethod(board, "start"));
    EXPECT_TRUE(board->property("running").toBool());
    bool lit = false;
    for (int tick = 0; board->property("running").toBool() && tick < 1000; ++tick) {
        ASSERT_TRUE(DeliverTick(board)) << "no timer runs at tick " << tick;
        const QImage picture = board->grab().toImage();
        for (int y = 0; y < picture.height(); ++y)
            lit = lit || picture.pixel(picture.width() - 1, y) == qRgb(255, 0, 0);
    }
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(lit) << "no dot of the line lit in the right-most column";
    EXPECT_FALSE(board->property("running").toBool()) << "the show did not end by itself";
}

}  // namespace
