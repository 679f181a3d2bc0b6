#include "SignOptionsParser.h"

#include <DotTicker/OutputKind.h>

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// What the table says of each output, in the table's order: its option with
// its value, its title, its port and its address families ("–" for none).
QStringList TableRows()
{
    QStringList rows;
    for (const DotTicker::OutputKind& kind : DotTicker::outputKinds()) {
        const QString port = kind.defaultPort != 0 ? QString::number(kind.defaultPort) : QStringLiteral("–");
        const QString families = kind.families.isEmpty() ? QStringLiteral("–") : kind.familiesText();
        rows += QStringLiteral("`--%1 %2` | %3 | %4 | %5").arg(kind.name, kind.valueName(), kind.title, port, families);
    }
    return rows;
}

// The live sign guide's table of outputs under "Drive a real LED sign": each row's
// first four cells, as TableRows writes them.
QStringList GuideRows()
{
    QFile guide(QStringLiteral(SIGN_GUIDE));
    if (!guide.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << SIGN_GUIDE;
        return {};
    }
    const QString text = QString::fromUtf8(guide.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("\n## Drive a real LED sign\n"));
    const qsizetype table = text.indexOf(QStringLiteral("\n| Option | Output | Port | Addresses |"), section);
    if (section < 0 || table < 0) {
        ADD_FAILURE() << "no table of outputs in docs/sign.md's section \"Drive a real LED sign\"";
        return {};
    }
    QStringList rows;
    const QStringList lines = text.mid(table + 1).split(QLatin1Char('\n'));
    for (qsizetype line = 2; line < lines.size() && lines[line].startsWith(QLatin1Char('|')); ++line) {
        const QStringList cells = lines[line].split(QStringLiteral(" | "));
        rows += cells.mid(0, 4).join(QStringLiteral(" | ")).mid(2);  // without the leading "| "
    }
    return rows;
}

// The live sign guide lists exactly the outputs of the table, in its order, with
// their ports and address families.
TEST(OutputTable, GuideListsEveryOutput)
{
    EXPECT_EQ(GuideRows().join(u'\n').toStdString(), TableRows().join(u'\n').toStdString());
}

// The sign's help lists exactly the outputs of the table in its description,
// and has the option of each, with its own options.
TEST(OutputTable, HelpListsEveryOutput)
{
    TSignOptionsParser parser;
    parser.Parse({QStringLiteral("dotticker-sign"), QStringLiteral("--help")});
    const QString help = parser.WordsRequested();
    const QString description = help.left(help.indexOf(QStringLiteral("\nOptions:\n")));

    QStringList listed;
    static const QRegularExpression output(QStringLiteral("^  (--\\S+) +(\\S.*)$"), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : output.globalMatch(description))
        listed += match.captured(1) + QStringLiteral(" ") + match.captured(2);
    QStringList expected;
    for (const DotTicker::OutputKind& kind : DotTicker::outputKinds()) {
        expected += QStringLiteral("--%1 %2").arg(kind.name, kind.title);
        EXPECT_TRUE(help.contains(QStringLiteral("--%1 <%2>").arg(kind.name, kind.valueName()))) << kind.name.toStdString();
        for (const QCommandLineOption& option : kind.options)
            EXPECT_TRUE(help.contains(QStringLiteral("--") + option.names().first())) << option.names().first().toStdString();
    }
    EXPECT_EQ(listed.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The names are options of their own, and every output that takes a host
// says where it sends.
TEST(OutputTable, EveryOutputIsComplete)
{
    QStringList names;
    for (const DotTicker::OutputKind& kind : DotTicker::outputKinds()) {
        names += kind.name;
        for (const QCommandLineOption& option : kind.options)
            names += option.names();
        EXPECT_FALSE(kind.title.isEmpty() || kind.help.isEmpty()) << kind.name.toStdString();
        EXPECT_TRUE(kind.read) << kind.name.toStdString();
        const bool network = kind.target != DotTicker::OutputKind::Target::Path;
        EXPECT_EQ(network, kind.defaultPort != 0) << kind.name.toStdString();
        EXPECT_EQ(network, !kind.families.isEmpty()) << kind.name.toStdString();
    }
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(u' ').toStdString();
}

} // namespace
