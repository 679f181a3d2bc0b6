#include "BoardTestSupport.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

namespace {

struct Announcement
{
    QAccessible::Event type;
    QObject* object;
    QString value;
};

std::vector<Announcement> announcements;

void Record(QAccessibleEvent* event)
{
    QString value;
    if (event->type() == QAccessible::ValueChanged)
        value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    announcements.push_back({event->type(), event->object(), value});
}

std::vector<QString> LineAnnouncements(const TDotTicker& board)
{
    std::vector<QString> lines;
    for (const Announcement& a : announcements)
        if (a.object == &board && a.type == QAccessible::ValueChanged)
            lines.push_back(a.value);
    return lines;
}

// Update handlers hear events only while the platform's accessibility is
// active, which QAccessible::setActive() alone does not switch on.
class Accessibility : public testing::Test
{
protected:
    void SetUp() override
    {
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!platform)
            GTEST_SKIP() << "this platform has no accessibility";
        platform->setActive(true);
        announcements.clear();
        QAccessible::installUpdateHandler(Record);
    }

    void TearDown() override { QAccessible::installUpdateHandler(nullptr); }
};

} // namespace

TEST_F(Accessibility, TheBoardIsANamedTextWhoseValueIsTheLineOnShow)
{
    TDotTicker board;
    board.resize(30, 33);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&board);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("LED sign"));
    board.setAccessibleName(QStringLiteral("Departures"));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Departures"));
    EXPECT_TRUE(face->text(QAccessible::Value).isEmpty()) << "no line loaded yet";
    EXPECT_FALSE(face->state().animated);

    board.setLines({QStringLiteral("東京 10:15"), QStringLiteral("大阪 10:20")});
    board.start();
    EXPECT_TRUE(face->state().animated);
    TimerOf(board).Fire();
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("東京 10:15"));
    board.stop();
    EXPECT_FALSE(face->state().animated);
}

TEST_F(Accessibility, EveryLineFeedIsAnnouncedWithItsText)
{
    TDotTicker board;
    board.resize(30, 33);
    board.setLines({QStringLiteral("A"), QStringLiteral("B")});
    board.start();
    for (int tick = 0; tick < 200 && LineAnnouncements(board).size() < 3; ++tick)
        TimerOf(board).Fire();
    EXPECT_EQ(LineAnnouncements(board), (std::vector<QString>{"A", "B", "A"}));

    const auto stateChanges = std::count_if(announcements.begin(), announcements.end(), [&](const Announcement& a) {
        return a.object == &board && a.type == QAccessible::StateChanged;
    });
    EXPECT_EQ(stateChanges, 1) << "the start";
    board.stop();
    EXPECT_TRUE(std::any_of(announcements.end() - 1, announcements.end(), [&](const Announcement& a) {
        return a.object == &board && a.type == QAccessible::StateChanged;
    })) << "the stop";
}
