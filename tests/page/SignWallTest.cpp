#include "BrokerConnection.h"
#include "SignWall.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString Prefix = QStringLiteral("dotticker");

// The wall fed by hand: what the broker would deliver is emitted as the
// connection's signal, and no connection is ever opened.
class SignWallTest : public ::testing::Test
{
protected:
    SignWallTest()
        : FConnection(TBrokerSettings(), QString())
        , FWall(FConnection, Prefix, 96, 10)
    {
        QObject::connect(&FWall, &TSignWall::signChanged, [this](const QJsonObject& Message) { FSign = Message; });
        QObject::connect(&FWall, &TSignWall::setChanged, [this](const QJsonObject& Message) { FSet = Message; });
    }

    // What the page is told of a sign's state Payload: the fields relayed, and the error apart.
    std::pair<QJsonObject, QString> Relayed(const QByteArray& Payload, const QString& Sign = QStringLiteral("intruder"))
    {
        emit FConnection.messageReceived(Prefix + QStringLiteral("/sign/") + Sign + QStringLiteral("/state"), Payload);
        QJsonObject fields = FSign;
        const QString error = fields.take(QStringLiteral("error")).toString();
        EXPECT_EQ(fields.take(QStringLiteral("type")), QStringLiteral("sign"));
        EXPECT_EQ(fields.take(QStringLiteral("id")), Sign);
        return {fields, error};
    }

    TBrokerConnection FConnection;
    TSignWall FWall;
    QJsonObject FSign;
    QJsonObject FSet;
};

QJsonObject Json(const char* Text)
{
    return QJsonDocument::fromJson(Text).object();
}

// A sign's state reaches the page with only the fields a sign publishes, each
// of the type and range it should have; the error names every field left out.
TEST_F(SignWallTest, OnlyTheFieldsOfTheirTypeReachThePage)
{
    struct TCase
    {
        const char* State;
        const char* Relayed;
        QStringList Named;   // in the error
    } cases[] = {
        // As a sign publishes it: all of it, and no error of the wall's.
        {R"({"online": true, "lines": ["東京行", "Tokyo"], "litColor": "#FF3000", "unlitColor": "#401000",
             "gapColor": "#000000", "interval": 40, "rows": 16, "looping": true, "running": true,
             "groups": ["platform-1"], "line": 1, "alert": "", "error": ""})",
         R"({"online": true, "lines": ["東京行", "Tokyo"], "litColor": "#FF3000", "unlitColor": "#401000",
             "gapColor": "#000000", "interval": 40, "rows": 16, "looping": true, "running": true,
             "groups": ["platform-1"], "line": 1, "alert": ""})",
         {}},
        // During an alert, with what the board shows.
        {R"({"online": true, "lines": ["東京行"], "running": true, "line": 0, "alert": "運転見合わせ",
             "alertState": {"lines": ["運転見合わせ"], "litColor": "#FF0000", "unlitColor": "#401000", "gapColor": "#000000",
                            "interval": 25, "rows": 16, "looping": true, "running": true,
                            "epoch": "2026-12-14T09:00:00.000Z", "font": "IPAGothic"}})",
         R"({"online": true, "lines": ["東京行"], "running": true, "line": 0, "alert": "運転見合わせ",
             "alertState": {"lines": ["運転見合わせ"], "litColor": "#FF0000", "unlitColor": "#401000", "gapColor": "#000000",
                            "interval": 25, "rows": 16, "looping": true, "running": true,
                            "epoch": "2026-12-14T09:00:00.000Z", "font": "IPAGothic"}})",
         {}},
        {R"({"online": true, "groups": ["platform-1"], "lines": "not-an-array", "rows": 8, "line": "far",
             "alert": 5, "error": {"x": 1}, "extra": "dropped"})",
         R"({"online": true, "groups": ["platform-1"], "rows": 8})",
         {QStringLiteral("lines:"), QStringLiteral("line:"), QStringLiteral("alert:"), QStringLiteral("error:")}},
        {R"({"online": true, "alert": "x", "alertState": {"lines": ["x"], "rows": 500}})", R"({"online": true, "alert": "x"})",
         {QStringLiteral("alertState: rows:")}},
        {R"({"online": true, "alert": "x", "alertState": ["x"]})", R"({"online": true, "alert": "x"})",
         {QStringLiteral("alertState: expected a JSON object")}},
        {R"({"online": "yes", "groups": "platform-1", "lines": ["a", 5], "unlitColor": "teal", "rows": 500})", "{}",
         {QStringLiteral("online:"), QStringLiteral("groups:"), QStringLiteral("lines[1]:"), QStringLiteral("unlitColor:"),
          QStringLiteral("rows:")}},
        {R"({"online": true, "groups": ["platform-1", "a/b"]})", R"({"online": true})", {QStringLiteral("\"a/b\"")}},
        {R"(["online", true])", "{}", {QStringLiteral("expected a JSON object")}},
    };
    int sign = 0;
    for (const TCase& test : cases) {
        // Each case a sign of its own: a sign keeps what it last said of its groups.
        const auto [fields, error] = Relayed(test.State, QStringLiteral("intruder-%1").arg(++sign));
        EXPECT_EQ(fields, Json(test.Relayed)) << test.State << "\n" << QJsonDocument(fields).toJson().toStdString();
        for (const QString& name : test.Named)
            EXPECT_TRUE(error.contains(name)) << test.State << "\n" << error.toStdString();
        EXPECT_EQ(error.isEmpty(), test.Named.isEmpty()) << test.State << "\n" << error.toStdString();
    }
}

// The states the fleet guide shows are states a sign publishes: the wall reads
// each whole, every field relayed and no error of its own.
TEST_F(SignWallTest, TheFleetGuidesStatesAreReadWhole)
{
    QFile guide(QStringLiteral(FLEET_GUIDE));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    static const QRegularExpression block(QStringLiteral("```json\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
    int sign = 0;
    for (const QRegularExpressionMatch& match : block.globalMatch(text)) {
        const QByteArray state = match.captured(1).toUtf8();
        QJsonObject expected = Json(state.constData());
        ASSERT_FALSE(expected.isEmpty()) << state.toStdString();
        expected.remove(QStringLiteral("error"));
        const auto [fields, error] = Relayed(state, QStringLiteral("p1-north-%1").arg(++sign));
        EXPECT_EQ(fields, expected) << state.toStdString();
        EXPECT_EQ(error.toStdString(), "") << state.toStdString();
    }
    EXPECT_EQ(sign, 2) << "the guide shows a sign's state and one during an alert";
}

// A sign's will says only that it is offline: it stays in the groups it was in.
TEST_F(SignWallTest, AnOfflineSignKeepsItsGroups)
{
    Relayed(R"({"online": true, "groups": ["platform-1", "platform-2"], "lines": ["Osaka"], "line": 0})", QStringLiteral("p1-south"));
    const auto [fields, error] = Relayed(R"({"online": false})", QStringLiteral("p1-south"));
    EXPECT_EQ(fields, Json(R"({"online": false, "groups": ["platform-1", "platform-2"]})"));
    EXPECT_EQ(error, QString());
}

// A set object reaches the page as the signs read it; one they refuse as none, with why.
TEST_F(SignWallTest, SetObjectsAreRelayedAsTheSignsReadThem)
{
    struct TCase
    {
        const char* Payload;
        const char* Object;
        const char* Error;
    } cases[] = {
        {R"({"text": "東京行\nTokyo", "speed": 25})", R"({"lines": ["東京行", "Tokyo"], "interval": 40})", ""},
        {R"({"rows": 500})", "{}", "rows: expected a whole number from 1 to 100"},
        {R"({"lines": ["a"], "colour": "#FF0000"})", "{}", "unknown field"},
        {"", "{}", ""},
    };
    for (const TCase& test : cases) {
        emit FConnection.messageReceived(Prefix + QStringLiteral("/group/platform-1/set"), test.Payload);
        EXPECT_EQ(FSet.value(QStringLiteral("object")).toObject(), Json(test.Object)) << test.Payload;
        EXPECT_TRUE(FSet.value(QStringLiteral("error")).toString().contains(QLatin1String(test.Error))) << test.Payload;
        EXPECT_EQ(FSet.contains(QStringLiteral("error")), *test.Error != '\0') << test.Payload;
    }
}

} // namespace
