#include "CommandError.h"
#include "SignOptionsParser.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A config file of the test's own, and the sign's parser reading it.
class ConfigFile : public testing::Test
{
protected:
    QString Write(const QByteArray& Contents, QFileDevice::Permissions Permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = FDirectory.filePath(QStringLiteral("sign.conf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Contents);
        file.close();
        file.setPermissions(Permissions);
        return path;
    }

    TSignOptions Parse(const QByteArray& Contents, const QStringList& CommandLine = {},
                       const QProcessEnvironment& Environment = QProcessEnvironment())
    {
        return FParser.Parse(QStringList{QStringLiteral("dotticker-sign"), QStringLiteral("--config"), Write(Contents)}
                                 + CommandLine,
                             Environment);
    }

    QTemporaryDir FDirectory;
    TSignOptionsParser FParser;
};

TEST_F(ConfigFile, GivesTheLongOptions)
{
    const TSignOptions options = Parse("# the platform's sign\n"
                                       "\n"
                                       "  line = 1番線 のりば  \n"
                                       "line=10:42 普通 京都\n"
                                       "rows = 16\n"
                                       "rgb-out = /dev/null\n"
                                       "headless = true\n"
                                       "serpentine = false\n"
                                       "interval = 50\n");
    EXPECT_EQ(options.Lines, (QStringList{QStringLiteral("1番線 のりば"), QStringLiteral("10:42 普通 京都")}));
    EXPECT_EQ(options.Rows, 16);
    EXPECT_TRUE(options.Headless);
    EXPECT_FALSE(options.Mapping.Serpentine);
    EXPECT_EQ(options.Interval, 50u);
    ASSERT_EQ(options.Outputs.size(), 1);
    EXPECT_EQ(options.Outputs.first().target.path, QStringLiteral("/dev/null"));
    EXPECT_TRUE(FParser.Warnings().isEmpty());
}

TEST_F(ConfigFile, CommandLineWins)
{
    const QByteArray file = "line = from the file\nline = and more\nrows = 16\nrgb-out = /dev/null\nheadless = true\n";
    // A repeated option of the command line replaces all of the file's values.
    const TSignOptions options = Parse(file, {QStringLiteral("--line"), QStringLiteral("given"), QStringLiteral("--rows=12")});
    EXPECT_EQ(options.Lines, QStringList{QStringLiteral("given")});
    EXPECT_EQ(options.Rows, 12);
    EXPECT_TRUE(options.Headless);

    const TSignOptions fromFile = Parse(file);
    EXPECT_EQ(fromFile.Lines, (QStringList{QStringLiteral("from the file"), QStringLiteral("and more")}));
    EXPECT_EQ(fromFile.Rows, 16);
}

TEST_F(ConfigFile, RefusesWhatIsNoOption)
{
    struct TCase
    {
        QByteArray Contents;
        QString Error;   // after the file's path
    };
    const TCase cases[] = {
        {"line = A\ncolour = #ffffff\n", QStringLiteral(":2: unknown key 'colour'")},
        {"# a comment\nline A\n", QStringLiteral(":2: expected key = value")},
        {"= A\n", QStringLiteral(":1: expected key = value")},
        {"--line = A\n", QStringLiteral(":1: unknown key '--line'")},
        {"\n\nl = A\n", QStringLiteral(":3: unknown key 'l'")},
        {"config = other.conf\n", QStringLiteral(":1: unknown key 'config'")},
        {"headless = yes\n", QStringLiteral(":1: headless is a switch: expected true or false")},
        {"headless\n", QStringLiteral(":1: expected key = value")},
    };
    for (const TCase& test : cases) {
        try {
            Parse(test.Contents);
            ADD_FAILURE() << "accepted: " << test.Contents.toStdString();
        } catch (const TCommandError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), FDirectory.filePath(QStringLiteral("sign.conf")) + test.Error);
        }
    }
}

TEST_F(ConfigFile, RefusesAFileItCannotTake)
{
    EXPECT_THROW(FParser.Parse({QStringLiteral("dotticker-sign"), QStringLiteral("--config"), FDirectory.filePath(QStringLiteral("none.conf"))}),
                 TCommandError);
    // A directory, and a FIFO, which would be waited on.
    EXPECT_THROW(FParser.Parse({QStringLiteral("dotticker-sign"), QStringLiteral("--config"), FDirectory.path()}), TCommandError);
    const QString fifo = FDirectory.filePath(QStringLiteral("fifo.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(FParser.Parse({QStringLiteral("dotticker-sign"), QStringLiteral("--config"), fifo}), TCommandError);
    EXPECT_THROW(Parse(QByteArray("line = \xff\xfe\n")), TCommandError);
    EXPECT_THROW(Parse(QByteArray(1024 * 1024 + 1, '#')), TCommandError);
    // The value the option's own reading refuses is refused as on the command line.
    EXPECT_THROW(Parse("rows = many\n"), TCommandError);
}

TEST_F(ConfigFile, KeepsAPasswordOutOfTheArgumentsAndWarnsWhenOthersMayReadIt)
{
    const QByteArray file = "mqtt = mqtt://127.0.0.1\nmqtt-user = sign\nmqtt-password = s3cret\nline = A\n";
    const TSignOptions options = Parse(file);
    ASSERT_TRUE(options.Broker);
    EXPECT_EQ(options.Broker->Password, QByteArray("s3cret"));
    EXPECT_TRUE(FParser.Warnings().isEmpty());

    FParser.Parse({QStringLiteral("dotticker-sign"), QStringLiteral("--config"),
                   Write(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther)});
    ASSERT_EQ(FParser.Warnings().size(), 1);
    EXPECT_FALSE(FParser.Warnings().first().contains(QStringLiteral("s3cret")));

    // The environment, like the command line, wins over the file.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DOTTICKER_MQTT_PASSWORD"), QStringLiteral("other"));
    EXPECT_EQ(Parse(file, {}, environment).Broker->Password, QByteArray("other"));

    // An error says where, never the value: it may be a secret.
    try {
        Parse("mqtt-password s3cret\n");
        ADD_FAILURE() << "accepted a line without =";
    } catch (const TCommandError& error) {
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("s3cret")));
    }
}

TEST_F(ConfigFile, ChangesNothingWithout)
{
    const TSignOptions options = FParser.Parse({QStringLiteral("dotticker-sign"), QStringLiteral("--line"), QStringLiteral("A")});
    EXPECT_EQ(options.Lines, QStringList{QStringLiteral("A")});
}

} // namespace
