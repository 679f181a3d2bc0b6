/*
 * End-to-end tests that run the dotticker-sign program as a child process and check it from
 * outside. The program runs headless and sends DDP datagrams to a UDP socket the fixture binds on
 * loopback. It connects over TLS to the broker that BrokerTest provides. Each test publishes
 * settings, alerts or bad messages through Publish, then polls the sign's retained state with
 * Published. The receiver's counters show whether frames keep arriving and how bright they are.
 * SetUp must bind the receiver before StartSign, because StartSign passes the bound port in --ddp.
 */
#include "BrokerTestSupport.h"
#include "NotifySocket.h"
#include "Topics.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSet>
#include <QDateTime>
#include <QUdpSocket>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Builds the topic names for every publish and every retained-state read below, so the tests and
// the expected error prefixes agree on one layout.
const TTopics Topics;

// dotticker-sign, headless, feeding DDP to a receiver of the test's own on
// loopback that counts the frames, and linked to the test's broker.
class SignProgramTest : public BrokerTest
{
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        EndsWithTheTest(FSign);
        // Port 0 lets the system pick a free port; StartSign and the tests that start the program
        // themselves read it back with localPort().
        ASSERT_TRUE(FReceiver.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&FReceiver, &QUdpSocket::readyRead, [this] {
            while (FReceiver.hasPendingDatagrams()) {
                // The first DdpHeader bytes of each datagram are skipped, so only the LED bytes
                // remain.
                const QByteArray leds = FReceiver.receiveDatagram().data().mid(DdpHeader);
                // Bytes are compared as unsigned, so a byte of 200 ranks above 100 rather than
                // below it as a signed char would. For LED bytes {0, 128, 64} this records 128. An
                // empty payload records 0.
                FBrightest.insert(leds.isEmpty() ? 0 : uchar(*std::max_element(leds.begin(), leds.end(), [](char A, char B) { return uchar(A) < uchar(B); })));
                ++FDatagrams;
            }
        });
    }

    void TearDown() override
    {
        // The program is given up to ten seconds to exit after terminate before it is killed.
        if (FSign.state() != QProcess::NotRunning) {
            FSign.terminate();
            if (!FSign.waitForFinished(10000))
                FSign.kill();
        }
        // Also waits on the kill path, so the process has ended before the fixture's members are
        // destroyed.
        FSign.waitForFinished(5000);
    }

    // The password goes into a file in the broker's directory, so it never appears on the
    // program's command line; the crendentials test checks exactly that.
    QString PasswordFile(const QString& Password)
    {
        const QString path = FBroker.Directory() + QStringLiteral("/sign.password");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Written with a trailing newline, as a password file edited by hand would have.
        file.write(Password.toUtf8() + '\n');
        return path;
    }

    void StartSign(const QString& Password, const QStringList& More = {})
    {
        // The base options come first and More is appended after them. The command line's interval
        // is 20, which the first test expects the fleet's value of 30 to override.
        FSign.start(QStringLiteral(DOTTICKER_SIGN_PROGRAM),
                    QStringList{QStringLiteral("--headless"), QStringLiteral("--ddp"), QStringLiteral("127.0.0.1:%1").arg(FReceiver.localPort()),
                                QStringLiteral("--line"), QStringLiteral("command line"), QStringLiteral("--interval"), QStringLiteral("20"),
                                QStringLiteral("--width"), QStringLiteral("96"),
                                QStringLiteral("--mqtt"), QStringLiteral("mqtts://localhost:%1").arg(FBroker.TlsPort()),
                                QStringLiteral("--mqtt-ca"), FBroker.CaFile(), QStringLiteral("--mqtt-user"), QStringLiteral("p1-north"),
                                QStringLiteral("--mqtt-password-file"), PasswordFile(Password),
                                QStringLiteral("--sign-id"), QStringLiteral("p1-north"), QStringLiteral("--group"), QStringLiteral("platform-1")}
                        + More);
        // waitForStarted only confirms the process launched; whether it connected is checked later
        // through the published state.
        ASSERT_TRUE(FSign.waitForStarted(5000));
    }

    // Waits until the sign's published state satisfies Condition.
    bool Published(const std::function<bool(const QJsonObject&)>& Condition)
    {
        // Each poll reads the retained state anew, so the condition sees every update the sign
        // publishes within the 15 seconds.
        return QTest::qWaitFor([&] { return Condition(Retained(Topics.SignState(QStringLiteral("p1-north")))); }, 15000);
    }

    static QString FirstLine(const QJsonObject& State)
    {
        // If "lines" is missing or empty, at(0) yields an undefined value and toString gives an
        // empty string, so the comparisons in the tests simply fail.
        return State.value(QStringLiteral("lines")).toArray().at(0).toString();
    }

    // Whether DDP frames keep coming: some more arrive, however busy the
    // machine (a sign that stopped sends none in any time).
    bool Showing()
    {
        const int before = FDatagrams;
        // The baseline is taken first, so only datagrams arriving after the call count. More than
        // five must arrive within 30 seconds.
        return QTest::qWaitFor([&] { return FDatagrams > before + 5; }, 30000);
    }

    // Only used to strip the front of each received datagram in SetUp's handler.
    static constexpr int DdpHeader = 10;
    QUdpSocket FReceiver;
    int FDatagrams = 0;
    // A set, so the tests ask whether some frame reached a given level, not how many frames did.
    QSet<int> FBrightest;   // the brightest byte of each frame received
    QProcess FSign;
};

TEST_F(SignProgramTest, FollowsItsGroupAndItselfTakesAlertsAndPauses)
{
    // Both settings are published before the sign starts, so the sign must take them from the
    // broker when it connects. The sign's own interval of 30 must win over the command line's 20.
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["東京行", "Tokyo"], "litColor": "#FF3000"})"), QString());
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"interval": 30})"), QString());
    StartSign(QStringLiteral("p1-north-pw"));
    ASSERT_TRUE(Published([](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool() && FirstLine(State) == QStringLiteral("東京行")
            && State.value(QStringLiteral("interval")).toInt() == 30 && State.value(QStringLiteral("litColor")) == QStringLiteral("#FF3000")
            && State.value(QStringLiteral("running")).toBool();
    }));
    // The state alone does not prove frames are drawn; this checks that the DDP stream is live as
    // well.
    EXPECT_TRUE(Showing());

    // An alert for a second, then the show again.
    ASSERT_EQ(Publish(Topics.GroupAlert(QStringLiteral("platform-1")), R"({"text": "運転見合わせ", "seconds": 1})", false), QString());
    // What the board shows during it goes out too, for the page's wall: the
    // alert's text in the show's colours and speed, on a clock of its own.
    ASSERT_TRUE(Published([](const QJsonObject& State) {
        // The alert's own view of the board, nested in the sign state beside the ordinary lines.
        const QJsonObject onShow = State.value(QStringLiteral("alertState")).toObject();
        return State.value(QStringLiteral("alert")) == QStringLiteral("運転見合わせ")
            && onShow.value(QStringLiteral("lines")) == QJsonArray{QStringLiteral("運転見合わせ")}
            && onShow.value(QStringLiteral("litColor")) == QStringLiteral("#FF3000") && onShow.value(QStringLiteral("interval")).toInt() == 30
            && onShow.contains(QStringLiteral("epoch"));
    }));
    // After the one-second alert ends, the alert field is emptied and alertState removed, and the
    // group's first line is back.
    ASSERT_TRUE(Published([](const QJsonObject& State) {
        return State.value(QStringLiteral("alert")).toString().isEmpty() && !State.contains(QStringLiteral("alertState"))
            && FirstLine(State) == QStringLiteral("東京行");
    }));

    // Paused and resumed by the fleet; the program goes on.
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"interval": 30, "running": false})"), QString());
    // Pausing must only change the published flag; the process must still be running.
    ASSERT_TRUE(Published([](const QJsonObject& State) { return !State.value(QStringLiteral("running")).toBool(); }));
    EXPECT_EQ(FSign.state(), QProcess::Running);
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"interval": 30, "running": true})"), QString());
    // Resuming uses the same sign topic, with the interval repeated so it stays 30.
    EXPECT_TRUE(Published([](const QJsonObject& State) { return State.value(QStringLiteral("running")).toBool(); }));
    // The password is in no published state.
    EXPECT_FALSE(QJsonDocument(Retained(Topics.SignState(QStringLiteral("p1-north")))).toJson().contains("p1-north-pw"));

    // A bad message: the error is published, the state stays.
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"rows": "many"})"), QString());
    // The rejected field is named after the topic in the error. The interval of 30 still published
    // shows the bad message changed no setting.
    EXPECT_TRUE(Published([](const QJsonObject& State) {
        return State.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("dotticker/sign/p1-north/set: rows:"))
            && State.value(QStringLiteral("interval")).toInt() == 30;
    }));
    // The same error also goes to stderr with the program's prefix.
    EXPECT_TRUE(QString::fromUtf8(FSign.readAllStandardError()).contains(QStringLiteral("dotticker-sign: dotticker/sign/p1-north/set: rows: expected")));
}

// Under systemd's watchdog a sign the fleet pauses presents no frames on
// purpose: it goes on pinging, or systemd would restart it again and again.
TEST_F(SignProgramTest, APausedSignStillFeedsTheWatchdog)
{
    // The socket stands in for systemd's notify socket; its path is handed over through
    // NOTIFY_SOCKET.
    NotifySocket notify(FBroker.Directory() + QStringLiteral("/notify"));
    ASSERT_TRUE(notify.Bound());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), notify.Path());
    // WATCHDOG_USEC is in microseconds, so this asks for a watchdog ping at least once a second.
    environment.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("1000000"));
    FSign.setProcessEnvironment(environment);
    // The pause is retained before the start, so the sign is paused from its first connection.
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"running": false})"), QString());
    StartSign(QStringLiteral("p1-north-pw"));
    ASSERT_TRUE(Published([](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool() && !State.value(QStringLiteral("running")).toBool();
    }));
    // Pings counted so far are the baseline; three more must arrive while the sign stays paused.
    const qsizetype pings = notify.Seen().count("WATCHDOG=1");
    EXPECT_TRUE(notify.WaitFor("WATCHDOG=1", pings + 3));
    EXPECT_EQ(FSign.state(), QProcess::Running);
}

// The command line's brightness, spacing and night are the sign's state
// beneath the fleet's and published with it; the fleet's brightness goes to
// the LEDs at once.
TEST_F(SignProgramTest, BrightnessSpacingAndNightFromTheCommandLineAndTheFleet)
{
    // A night that begins two hours from now: the sign is at its day's brightness throughout.
    const QTime now = QDateTime::currentDateTimeUtc().time();
    // Whole hours are used, and QTime wraps past midnight. At 22:40 UTC, from becomes 00:00 and
    // until 01:00, so the current time stays outside the night.
    const QString from = QTime(now.hour(), 0).addSecs(2 * 3600).toString(QStringLiteral("HH:mm"));
    const QString until = QTime(now.hour(), 0).addSecs(3 * 3600).toString(QStringLiteral("HH:mm"));
    // The night's brightness of 100 differs from the day's 50, so frames at 128 can only come from
    // the day's value.
    StartSign(QStringLiteral("p1-north-pw"), {QStringLiteral("--sign-brightness"), QStringLiteral("50"), QStringLiteral("--spacing"), QStringLiteral("4"),
                                              QStringLiteral("--night-from"), from, QStringLiteral("--night-until"), until,
                                              QStringLiteral("--night-brightness"), QStringLiteral("100"), QStringLiteral("--night-time-zone"), QStringLiteral("UTC")});
    // The published night is compared as a whole object, so every command-line field must come
    // through with these exact names.
    const QJsonObject night{{QStringLiteral("from"), from}, {QStringLiteral("until"), until},
                            {QStringLiteral("brightness"), 100}, {QStringLiteral("timeZone"), QStringLiteral("UTC")}};
    ASSERT_TRUE(Published([&](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool() && State.value(QStringLiteral("brightness")).toInt() == 50
            && State.value(QStringLiteral("spacing")).toInt() == 4 && State.value(QStringLiteral("night")).toObject() == night;
    }));
    // Lime at 50 %: 128 (127.5 rounded).
    ASSERT_TRUE(QTest::qWaitFor([&] { return FBrightest.contains(128); }, 15000)) << "frames at 50 %";

    // The fleet's brightness and a night of the same brightness all day,
    // at once; the spacing stays the command line's.
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")),
                      R"({"brightness": 20, "night": {"from": "00:00", "until": "23:59", "brightness": 20, "timeZone": "UTC"}})"), QString());
    // The spacing of 4 must survive a group message that does not mention it.
    ASSERT_TRUE(Published([](const QJsonObject& State) {
        return State.value(QStringLiteral("brightness")).toInt() == 20 && State.value(QStringLiteral("spacing")).toInt() == 4
            && State.value(QStringLiteral("night")).toObject().value(QStringLiteral("until")) == QStringLiteral("23:59");
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FBrightest.contains(51); }, 15000)) << "frames at 20 %";   // 255 × 0.2
    // Cleared so that only frames drawn after the change are examined.
    FBrightest.clear();
    EXPECT_TRUE(Showing());
    EXPECT_TRUE(FBrightest.contains(51));
    // Dropping 0, from blank or empty frames, and 51, the expected level, leaves only frames at
    // any other brightness.
    FBrightest.remove(0);
    FBrightest.remove(51);
    EXPECT_TRUE(FBrightest.isEmpty()) << "frames brighter than 20 % after the change";
}

TEST_F(SignProgramTest, KeepsShowingThroughABrokerCrashAndComesBackOnline)
{
    // Retained before the start, so the line is part of what the broker persists.
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["before the crash"]})"), QString());
    StartSign(QStringLiteral("p1-north-pw"));
    ASSERT_TRUE(Published([](const QJsonObject& State) { return FirstLine(State) == QStringLiteral("before the crash"); }));
    // Waits until the broker's persistence file holds the line, so the retained state survives the
    // kill that follows.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QFile database(FBroker.Directory() + QStringLiteral("/mosquitto.db"));
        return database.open(QIODevice::ReadOnly) && database.readAll().contains("before the crash");
    }, 10000));

    // The test's own connection is dropped before the broker goes down and rebuilt after the
    // restart.
    FOperator.reset();
    // Earlier stderr is read and kept apart, so the check at the end sees only what came after.
    QByteArray errors = FSign.readAllStandardError();
    FBroker.Kill();
    // Called twice: frames must keep arriving over a longer stretch while the broker stays down
    // and the sign retries.
    EXPECT_TRUE(Showing());
    EXPECT_TRUE(Showing());
    // Because the broker had already started once, Start reuses the same ports, so the sign
    // reconnects to the address it was given.
    const QString error = FBroker.Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    FOperator = std::make_unique<TBrokerConnection>(FBroker.Settings(QStringLiteral("operator")), QString());
    FOperator->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FOperator->IsConnected(); }, 10000));

    // Online again with the state it took from the broker, and following it.
    ASSERT_TRUE(Published([](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool() && FirstLine(State) == QStringLiteral("before the crash");
    }));
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["after the crash"]})"), QString());
    EXPECT_TRUE(Published([](const QJsonObject& State) { return FirstLine(State) == QStringLiteral("after the crash"); }));
    EXPECT_EQ(FSign.state(), QProcess::Running);

    // The loss said once, however many attempts failed, and the return.
    errors += FSign.readAllStandardError();
    // Exactly two lines are expected: one for the loss, whatever the number of failed retries, and
    // one for the reconnection.
    const QStringList lines = QString::fromUtf8(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << errors.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("dotticker-sign: "))) << errors.toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("dotticker-sign: connected to the broker at mqtts://localhost:%1").arg(FBroker.TlsPort()));
}

TEST_F(SignProgramTest, ALinesFileLiesBeneathTheFleet)
{
    const QString linesFile = FBroker.Directory() + QStringLiteral("/lines.txt");
    // Writes a sibling file and renames it over the target, so the sign sees the file replaced,
    // not rewritten in place.
    const auto writeLines = [&](const QByteArray& Lines) {
        QFile file(linesFile + QStringLiteral(".new"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Lines);
        file.close();
        // Replaced whole, as an editor saves.
        QFile::remove(linesFile);
        ASSERT_TRUE(QFile::rename(linesFile + QStringLiteral(".new"), linesFile));
    };
    writeLines("first file line\n");
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"litColor": "#FF3000"})"), QString());
    // No --line is given, so the lines can only come from the file, while litColor still comes
    // from the group's retained message.
    FSign.start(QStringLiteral(DOTTICKER_SIGN_PROGRAM),
                {QStringLiteral("--headless"), QStringLiteral("--ddp"), QStringLiteral("127.0.0.1:%1").arg(FReceiver.localPort()),
                 QStringLiteral("--lines-file"), linesFile,
                 QStringLiteral("--mqtt"), QStringLiteral("mqtts://localhost:%1").arg(FBroker.TlsPort()),
                 QStringLiteral("--mqtt-ca"), FBroker.CaFile(), QStringLiteral("--mqtt-user"), QStringLiteral("p1-north"),
                 QStringLiteral("--mqtt-password-file"), PasswordFile(QStringLiteral("p1-north-pw")),
                 QStringLiteral("--sign-id"), QStringLiteral("p1-north"), QStringLiteral("--group"), QStringLiteral("platform-1")});
    ASSERT_TRUE(FSign.waitForStarted(5000));
    ASSERT_TRUE(Published([](const QJsonObject& State) {
        return FirstLine(State) == QStringLiteral("first file line") && State.value(QStringLiteral("litColor")) == QStringLiteral("#FF3000");
    }));

    // A second replacement while the program runs must be picked up and merged with the fleet's
    // colour as before.
    writeLines("second file line\n");
    EXPECT_TRUE(Published([](const QJsonObject& State) {
        return FirstLine(State) == QStringLiteral("second file line") && State.value(QStringLiteral("litColor")) == QStringLiteral("#FF3000");
    }));
}

// A font file given relative to the sign's directory is published by its
// absolute path: the fleet takes no relative path, which would name another
// file from another directory.
TEST_F(SignProgramTest, ARelativeFontPathIsPublishedAbsolute)
{
    // The relative --font path below is resolved against this working directory.
    FSign.setWorkingDirectory(QStringLiteral("/usr/share/fonts/truetype"));
    StartSign(QStringLiteral("p1-north-pw"), {QStringLiteral("--font"), QStringLiteral("dejavu/DejaVuSans.ttf")});
    EXPECT_TRUE(Published([](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool()
            && State.value(QStringLiteral("font")) == QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    })) << QJsonDocument(Retained(Topics.SignState(QStringLiteral("p1-north")))).toJson().constData();
}

TEST_F(SignProgramTest, WrongCredentialsAreReportedAndTheShowGoesOn)
{
    StartSign(QStringLiteral("a-wrong-secret"));
    QByteArray errors;
    // Polls until stderr holds a complete line, accumulating partial reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { errors += FSign.readAllStandardError(); return errors.contains('\n'); }, 15000));
    // The whole stderr is compared, so nothing else, such as the password, may have been written
    // before this line.
    EXPECT_EQ(QString::fromUtf8(errors),
              QStringLiteral("dotticker-sign: the broker at mqtts://localhost:%1 refused the connection: Not authorized\n").arg(FBroker.TlsPort()));
    EXPECT_TRUE(Showing());
    EXPECT_EQ(FSign.state(), QProcess::Running);

    // The secret is neither in the program's arguments nor in what it wrote.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(FSign.processId()));
    // The command line is read from /proc while the process still runs; the password only ever
    // reaches it through the file.
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    EXPECT_FALSE(commandLine.readAll().contains("a-wrong-secret"));
    FSign.terminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FSign.state() == QProcess::NotRunning; }, 10000));
    // Everything the program wrote up to its exit, on both channels, is checked for the password.
    errors += FSign.readAllStandardError() + FSign.readAllStandardOutput();
    EXPECT_FALSE(errors.contains("a-wrong-secret"));
}

TEST_F(SignProgramTest, AnUnreachableBrokerLeavesTheCommandLinesShow)
{
    // Port 1 on loopback has no listener, so the connection is refused at once. No group or
    // password options are needed.
    FSign.start(QStringLiteral(DOTTICKER_SIGN_PROGRAM),
                {QStringLiteral("--headless"), QStringLiteral("--ddp"), QStringLiteral("127.0.0.1:%1").arg(FReceiver.localPort()),
                 QStringLiteral("--line"), QStringLiteral("alone"), QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:1"),
                 QStringLiteral("--sign-id"), QStringLiteral("p1-north")});
    ASSERT_TRUE(FSign.waitForStarted(5000));
    QByteArray errors;
    ASSERT_TRUE(QTest::qWaitFor([&] { errors += FSign.readAllStandardError(); return errors.contains('\n'); }, 15000));
    EXPECT_EQ(QString::fromUtf8(errors), QStringLiteral("dotticker-sign: cannot connect to mqtt://127.0.0.1:1: Connection refused\n"));
    EXPECT_TRUE(Showing());
}

TEST_F(SignProgramTest, FleetOptionsAreChecked)
{
    // A FIFO inside the broker's directory, for the password-file case.
    const QString fifo = FBroker.Directory() + QStringLiteral("/password.fifo");
    // Reading from a FIFO with no writer would block the program's start, so the program is
    // expected to reject anything but a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Kept as a QByteArray for the whole test, because the table below stores only its constData
    // pointer.
    const QByteArray notAFile = QStringLiteral("--mqtt-password-file: '%1' is not a regular file").arg(fifo).toUtf8();
    // Each Message is matched as a prefix of stderr, so some entries give only the start of a
    // longer error.
    const struct {
        QStringList Arguments;
        const char* Message;
    } cases[] = {
        {{QStringLiteral("--group"), QStringLiteral("platform-1")}, "--group needs --mqtt"},
        {{QStringLiteral("--mqtt"), QStringLiteral("http://broker")}, "--mqtt: expected mqtt://host[:port] or mqtts://host[:port], got 'http://broker'"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://broker"), QStringLiteral("--sign-id"), QStringLiteral("a/b")}, "sign name \"a/b\": expected 1 to 100 characters without /, +, #, control characters or noncharacters"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://broker"), QStringLiteral("--group"), QStringLiteral("#")}, "group name \"#\": expected 1 to 100 characters without /, +, #, control characters or noncharacters"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://broker"), QStringLiteral("--topic-prefix"), QStringLiteral("a/+")}, "topic prefix \"a/+\""},
        // Names and a user the broker's library refuses: usage errors, not a failed start.
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://broker"), QStringLiteral("--sign-id"), QStringLiteral("p1\tnorth")}, "sign name \"p1\\u0009north\""},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://broker"), QStringLiteral("--group"), QStringLiteral("platform\u00851")}, "group name \"platform\\u00851\""},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://broker"), QStringLiteral("--mqtt-user"), QStringLiteral("p1\tnorth")}, "--mqtt-user: expected a user name without control characters or noncharacters"},
        // A password file that would block the start for ever.
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://broker"), QStringLiteral("--mqtt-user"), QStringLiteral("p1-north"),
          QStringLiteral("--mqtt-password-file"), fifo}, notAFile.constData()},
    };
    for (const auto& bad : cases) {
        QProcess sign;
        EndsWithTheTest(sign);
        // Port 9 on loopback is a throwaway DDP target; the program must fail on its options
        // before sending any frame.
        sign.start(QStringLiteral(DOTTICKER_SIGN_PROGRAM),
                   QStringList{QStringLiteral("--headless"), QStringLiteral("--ddp"), QStringLiteral("127.0.0.1:9"), QStringLiteral("--line"), QStringLiteral("x")} + bad.Arguments);
        // A finished, normally exiting process with code 2 separates a usage error from a crash or
        // a hang.
        ASSERT_TRUE(sign.waitForFinished(10000)) << bad.Message;
        EXPECT_EQ(sign.exitStatus(), QProcess::NormalExit) << bad.Message;
        EXPECT_EQ(sign.exitCode(), 2) << bad.Message;
        EXPECT_TRUE(QString::fromUtf8(sign.readAllStandardError()).startsWith(QStringLiteral("dotticker-sign: ") + QString::fromUtf8(bad.Message)))
            << bad.Message;
    }
}

} // namespace
