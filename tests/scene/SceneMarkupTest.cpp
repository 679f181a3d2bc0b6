#include "SceneMarkup.h"

#include <gtest/gtest.h>

using namespace DotTicker;

namespace {

using Kind = SceneRun::Kind;

SceneRun Text(const QString& text, std::optional<QRgb> color = std::nullopt, const QString& font = QString())
{
    return SceneRun{Kind::Text, text, color, font};
}

SceneRun Field(Kind kind, const QString& argument, std::optional<QRgb> color = std::nullopt)
{
    return SceneRun{kind, argument, color, QString()};
}

struct MarkupCase
{
    const char* markup;
    QList<SceneRun> runs;

    friend void PrintTo(const MarkupCase& markupCase, std::ostream* out) { *out << markupCase.markup; }
};

class MarkupReads : public testing::TestWithParam<MarkupCase>
{
};

TEST_P(MarkupReads, AsTheRunsItStandsFor)
{
    QString error;
    const std::optional<QList<SceneRun>> runs = SceneMarkup::parse(QString::fromUtf8(GetParam().markup), &error);
    ASSERT_TRUE(runs) << error.toStdString();
    EXPECT_EQ(*runs, GetParam().runs);
    // What parse() made, write() gives back as markup that reads the same.
    EXPECT_EQ(SceneMarkup::parse(SceneMarkup::write(*runs)), runs) << SceneMarkup::write(*runs).toStdString();
}

const QRgb Red = qRgb(0xFF, 0, 0);
const QRgb Amber = qRgb(0xFF, 0xA0, 0x00);

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupReads,
    testing::Values(
        MarkupCase{"", {}},
        MarkupCase{"Tokyo", {Text("Tokyo")}},
        MarkupCase{"東京 {{10}} a}}b", {Text("東京 {10} a}b")}},
        MarkupCase{"{#FF0000}Tokyo{/} 10:42", {Text("Tokyo", Red), Text(" 10:42")}},
        // A colour tag in lower case, colours that change without text between them.
        MarkupCase{"{#ffa000}{#ff0000}a{#FF0000}b", {Text("ab", Red)}},
        MarkupCase{"{#FFA000}{font:Misaki Gothic}a{/}b{font:x}{/}c",
                   {Text("a", Amber, "Misaki Gothic"), Text("bc")}},
        MarkupCase{"{time} {time:H.mm.ss} {date} {date:d MMM}",
                   {Field(Kind::Time, "HH:mm"), Text(" "), Field(Kind::Time, "H.mm.ss"), Text(" "),
                    Field(Kind::Date, "yyyy-MM-dd"), Text(" "), Field(Kind::Date, "d MMM")}},
        MarkupCase{"in {#FF0000}{minutes:2026-12-14T10:42:00+09:00}{/} min",
                   {Text("in "), Field(Kind::Minutes, "2026-12-14T10:42:00+09:00", Red), Text(" min")}},
        MarkupCase{"{topic:station/platform1/delay}", {Field(Kind::Topic, "station/platform1/delay")}}));

struct ErrorCase
{
    const char* markup;
    const char* error;

    friend void PrintTo(const ErrorCase& errorCase, std::ostream* out) { *out << errorCase.error; }
};

class MarkupRefuses : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(MarkupRefuses, NamingTheCharacter)
{
    QString error;
    EXPECT_FALSE(SceneMarkup::parse(QString::fromUtf8(GetParam().markup), &error));
    EXPECT_EQ(error.toStdString(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupRefuses,
    testing::Values(
        ErrorCase{"at {tim:HH:mm}", "at character 4: unknown field \"tim\""},
        ErrorCase{"{}", "at character 1: unknown field \"\""},
        ErrorCase{"a { b", "at character 3: a { that is never closed: write {{ for a brace"},
        ErrorCase{"a } b", "at character 3: a lone }: write }} for a brace"},
        ErrorCase{"{time:{HH}}", "at character 1: a { inside a field"},
        ErrorCase{"{#F00}", "at character 1: a colour is #RRGGBB, not \"#F00\""},
        ErrorCase{"{#GG0000}", "at character 1: a colour is #RRGGBB, not \"#GG0000\""},
        ErrorCase{"{font:}", "at character 1: {font:…} needs a font's name"},
        ErrorCase{"{time:}", "at character 1: an empty format"},
        ErrorCase{"{minutes:2026-12-14T10:42:00}",
                  "at character 1: {minutes:…} needs a time with its zone, as 2026-12-14T10:42:00+09:00"},
        ErrorCase{"{minutes}", "at character 1: {minutes:…} needs a time with its zone, as 2026-12-14T10:42:00+09:00"},
        ErrorCase{"{topic:station/#}", "at character 1: {topic:…} needs a topic's name, without wildcards"}));

TEST(MarkupLimits, RefusesMarkupLongerThanTheLimit)
{
    QString error;
    EXPECT_TRUE(SceneMarkup::parse(QString(SceneMarkup::LengthLimit, QLatin1Char('a'))));
    EXPECT_FALSE(SceneMarkup::parse(QString(SceneMarkup::LengthLimit + 1, QLatin1Char('a')), &error));
    EXPECT_EQ(error, QStringLiteral("longer than 10000 characters"));
}

TEST(MarkupWrite, EscapesBracesAndSwitchesBackToTheZonesLook)
{
    const QList<SceneRun> runs{Text("{a}", Red), Text("b", std::nullopt, "Misaki Gothic"), Text("c")};
    EXPECT_EQ(SceneMarkup::write(runs), QStringLiteral("{#FF0000}{{a}}{/}{font:Misaki Gothic}b{/}c"));
}

} // namespace
