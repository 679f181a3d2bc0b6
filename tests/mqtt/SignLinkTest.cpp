/*
 * Runs TSignLink against a real broker provided by the BrokerTest fixture, whose FBroker,
 * FOperator, Publish() and Retained() do the operator's side. A link starts from a command-line
 * base, applies its groups' objects in the order listed and then the sign's own object, and
 * publishes what results, with online and any error, on its state topic. The tests cover that
 * merge, replacing the base, bad and oversized messages, two signs with one id, alerts, a broker
 * killed and restarted, a link destroyed, wrong credentials, the broker's per-user rights and a
 * flood of messages. Delivery is asynchronous, so every check of a link or of the broker waits
 * with QTest::qWaitFor.
 */
#include "BrokerTestSupport.h"
#include "SignLink.h"

#include <QFile>
#include <QJsonArray>

namespace {

// One TTopics shared by every link and every Publish() here, so both sides use the same topic
// names.
const TTopics Topics;

// What a sign's command line gives.
TSignState CommandLine()
{
    // Each field differs from what the tests publish, so a fall-back to the command line shows,
    // e.g. LitColor 0x00FF00 against a group's #FF3000.
    TSignState state;
    state.Lines = QStringList{QStringLiteral("command line")};
    state.LitColor = 0x00FF00;
    state.UnlitColor = 0x008080;
    state.GapColor = 0x000000;
    state.Interval = 100;
    state.Rows = 11;
    state.Looping = true;
    state.Running = true;
    return state;
}

class SignLinkTest : public BrokerTest
{
protected:
    std::unique_ptr<TSignLink> Link(const QString& Sign, const QStringList& Groups, const QString& User = {})
    {
        // The broker user is the sign's own name unless User is given; Open() only starts
        // connecting, so callers wait for what they need.
        auto link = std::make_unique<TSignLink>(FBroker.Settings(User.isEmpty() ? Sign : User), Topics, Sign, Groups, CommandLine());
        link->Open();
        return link;
    }

    // Waits until the state in force has the lines Lines.
    static bool Shows(const TSignLink& Link, const QStringList& Lines)
    {
        // Polls the event loop for up to 10 seconds; false on timeout.
        return QTest::qWaitFor([&] { return Link.State().Lines == Lines; }, 10000);
    }

    // Waits until the sign reads online: it publishes its state after its
    // subscriptions, so from then on it receives what is published.
    bool Online(const QString& Sign)
    {
        return Published(Sign, [](const QJsonObject& State) { return State.value(QStringLiteral("online")).toBool(); });
    }

    // Waits until the sign's published state satisfies Condition.
    bool Published(const QString& Sign, const std::function<bool(const QJsonObject&)>& Condition)
    {
        // The retained state is read afresh on each poll, so a later publication can satisfy
        // Condition.
        return QTest::qWaitFor([&] { return Condition(Retained(Topics.SignState(Sign))); }, 10000);
    }
};

TEST_F(SignLinkTest, GroupObjectsInOrderThenTheSignsOwnOverTheCommandLine)
{
    // Publishes retained (alerts below pass false instead) before the link exists, so the link
    // receives these on subscribing; an empty QString from Publish() means the broker accepted it.
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["東京行"], "litColor": "#FF3000", "interval": 40})"), QString());
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-2")), R"({"lines": ["大阪行"], "rows": 16})"), QString());
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"interval": 20})"), QString());

    // p1-north may read platform-1 only: platform-2's object never reaches it.
    const auto link = Link(QStringLiteral("p1-north"), {QStringLiteral("platform-1"), QStringLiteral("platform-2")});
    ASSERT_TRUE(Shows(*link, {QStringLiteral("東京行")}));
    // The lines prove only that platform-1's object arrived, so the sign's own interval is awaited
    // on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->State().Interval == 20; }, 5000));
    // Lines and litColor from platform-1, interval 20 from the sign's own object over platform-1's
    // 40; rows stays 11 because platform-2's 16 never arrives.
    TSignState expected = CommandLine();
    expected.Lines = QStringList{QStringLiteral("東京行")};
    expected.LitColor = 0xFF3000;
    expected.Interval = 20;
    EXPECT_EQ(link->State(), expected);

    // The published state: online, the state in force, what is on show.
    link->ReportShow(0, true, std::nullopt);
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool() && State.value(QStringLiteral("lines")).toArray().at(0) == QStringLiteral("東京行")
            && State.value(QStringLiteral("interval")).toInt() == 20 && State.value(QStringLiteral("litColor")) == QStringLiteral("#FF3000");
    }));

    // The group's object removed: its fields fall back to the command line's; the sign's own stays.
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), QByteArray()), QString());
    ASSERT_TRUE(Shows(*link, {QStringLiteral("command line")}));
    EXPECT_EQ(link->State().LitColor, 0x00FF00u);
    EXPECT_EQ(link->State().Interval, 20);
}

TEST_F(SignLinkTest, ANewBaseShowsWhereTheFleetSetsNothing)
{
    const auto link = Link(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"litColor": "#FF3000"})"), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->State().LitColor == 0xFF3000u; }, 10000));

    // The lines file changed: its lines show, the group's colour stays.
    TSignState base = link->Base();
    base.Lines = QStringList{QStringLiteral("from the file")};
    link->SetBase(base);
    // No wait: SetBase() recomputes the state at once.
    EXPECT_EQ(link->State().Lines, QStringList{QStringLiteral("from the file")});
    EXPECT_EQ(link->State().LitColor, 0xFF3000u);

    // Lines the sign's own object sets win over the file's.
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"lines": ["from the fleet"]})"), QString());
    ASSERT_TRUE(Shows(*link, {QStringLiteral("from the fleet")}));
    // The sign's own lines still cover the new base.
    base.Lines = QStringList{QStringLiteral("the file again")};
    link->SetBase(base);
    EXPECT_EQ(link->State().Lines, QStringList{QStringLiteral("from the fleet")});
}

TEST_F(SignLinkTest, LaterGroupsOverrideEarlierOnes)
{
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["first"], "rows": 7})"), QString());
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-2")), R"({"lines": ["second"]})"), QString());
    // The operator may read every group, so its name serves as a sign in two groups.
    const auto link = Link(QStringLiteral("operator"), {QStringLiteral("platform-1"), QStringLiteral("platform-2")}, QStringLiteral("operator"));
    // platform-2's lines replace platform-1's; rows 7 survives because platform-2 sets no rows.
    ASSERT_TRUE(Shows(*link, {QStringLiteral("second")}));
    EXPECT_EQ(link->State().Rows, 7);
}

TEST_F(SignLinkTest, BadMessagesChangeNothingAndTheErrorIsPublished)
{
    const auto link = Link(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    QSignalSpy problems(link.get(), &TSignLink::problem);
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"lines": ["good"], "rows": 9})"), QString());
    ASSERT_TRUE(Shows(*link, {QStringLiteral("good")}));

    // Not JSON, rows out of range, and litColor given as a number instead of a colour string.
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"lines": ["bad"], "rows": 0})"),
                                  QByteArray(R"({"lines": ["bad"], "litColor": 255})")}) {
        // Cleared, so each payload waits for its own problem.
        problems.clear();
        ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), bad), QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.isEmpty(); }, 10000)) << bad.constData();
        EXPECT_TRUE(problems.constFirst().at(0).toString().startsWith(Topics.SignSet(QStringLiteral("p1-north")) + QStringLiteral(": ")));
        // A rejected message is dropped whole: its lines are valid but do not apply either.
        EXPECT_EQ(link->State().Lines, QStringList{QStringLiteral("good")});
        EXPECT_EQ(link->State().Rows, 9);
    }
    // The published error is that of the last bad message.
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("error")).toString().contains(QStringLiteral("litColor: expected a colour"));
    }));

    // The next good message clears the error.
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"lines": ["better"]})"), QString());
    ASSERT_TRUE(Shows(*link, {QStringLiteral("better")}));
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("error")).toString().isEmpty() && State.value(QStringLiteral("lines")).toArray().at(0) == QStringLiteral("better");
    }));
}

// A state larger than the broker takes (the fleet guide's limit, 1 MiB; here a
// lines file's long lines) goes out without its lines and says why, in the
// state and once on stderr; the states after it too, and whole again once
// they fit.
TEST_F(SignLinkTest, AStateTooLargeForTheBrokerGoesOutWithoutItsLines)
{
    TSignState base = CommandLine();
    // Two lines of 600000 characters, well over the 1048576 bytes the broker takes.
    base.Lines = QStringList{QString(600000, QLatin1Char('a')), QString(600000, QLatin1Char('b'))};
    TSignLink link(FBroker.Settings(QStringLiteral("p1-north")), Topics, QStringLiteral("p1-north"), {QStringLiteral("platform-1")}, base);
    QSignalSpy problems(&link, &TSignLink::problem);
    link.Open();
    // Builds a condition for a state published without lines but with everything else and the
    // error naming the topic.
    const auto withoutLines = [](const QString& LitColor) {
        return [LitColor](const QJsonObject& State) {
            return State.value(QStringLiteral("online")).toBool() && !State.contains(QStringLiteral("lines"))
                && State.value(QStringLiteral("litColor")) == LitColor && State.value(QStringLiteral("rows")).toInt() == 11
                && State.value(QStringLiteral("error")).toString().startsWith(
                    QStringLiteral("the sign's state goes out without its lines: cannot publish to \"dotticker/sign/p1-north/state\": "
                                   "the message, "));
        };
    };
    // First the base's own colour, then the group's after the change below.
    ASSERT_TRUE(Published(QStringLiteral("p1-north"), withoutLines(QStringLiteral("#00FF00"))));
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"litColor": "#FF3000"})"), QString());
    ASSERT_TRUE(Published(QStringLiteral("p1-north"), withoutLines(QStringLiteral("#FF3000"))));
    // Both oversized states were published, yet problem() fired only once.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.constFirst().at(0).toString().contains(QStringLiteral("is larger than the broker takes (packets of at most 1048576 bytes)")))
        << problems.constFirst().at(0).toString().toStdString();

    // The group's short lines replace the base's long ones, so the whole state fits again and the
    // error clears.
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["short"], "litColor": "#FF3000"})"), QString());
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("lines")).toArray() == QJsonArray({QStringLiteral("short")})
            && State.value(QStringLiteral("error")).toString().isEmpty();
    }));

    // An alert as long, its text and what the board shows during it: the
    // latter stays behind, the alert's text goes out.
    TSignState onShow;
    onShow.Lines = QStringList{QString(600000, QLatin1Char('c'))};
    // 600000 characters fit under the limit alone, so the alert's text goes out while alertState
    // is left out.
    link.ReportShow(0, true, onShow);
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("alert")).toString().size() == 600000 && !State.contains(QStringLiteral("alertState"))
            && State.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("the sign's state goes out without its lines: "));
    }));
}

// Two signs started with one id: both stay connected and follow the fleet,
// each says so once, on problem() and in its state; when one goes, the
// other's state reads online again, without the error.
TEST_F(SignLinkTest, TwoSignsWithOneIdSaySoOnceAndStayConnected)
{
    const auto first = Link(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    QSignalSpy firstProblems(first.get(), &TSignLink::problem);
    // Spies on each connection's connectionFailed to show that neither is dropped.
    QSignalSpy firstFailures(&first->Connection(), &TBrokerConnection::connectionFailed);
    // The first sign is online before the second opens, so the second meets an online sign of its
    // id.
    ASSERT_TRUE(Online(QStringLiteral("p1-north")));
    auto second = std::make_unique<TSignLink>(FBroker.Settings(QStringLiteral("p1-north")), Topics, QStringLiteral("p1-north"),
                                              QStringList{QStringLiteral("platform-1")}, CommandLine());
    QSignalSpy secondProblems(second.get(), &TSignLink::problem);
    QSignalSpy secondFailures(&second->Connection(), &TBrokerConnection::connectionFailed);
    second->Open();

    const QString twin = QStringLiteral("another sign is online as p1-north: two signs have this sign id");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !firstProblems.isEmpty() && !secondProblems.isEmpty(); }, 10000));
    EXPECT_EQ(firstProblems.constFirst().at(0).toString().toStdString(), twin.toStdString());
    EXPECT_EQ(secondProblems.constFirst().at(0).toString().toStdString(), twin.toStdString());
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["both"]})"), QString());
    ASSERT_TRUE(Shows(*first, {QStringLiteral("both")}));
    ASSERT_TRUE(Shows(*second, {QStringLiteral("both")}));
    // The retained state carries the shared id's error while both run.
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [&](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool() && State.value(QStringLiteral("lines")).toArray().at(0) == QStringLiteral("both")
            && State.value(QStringLiteral("error")) == twin;
    }));
    // Once each, however many states follow.
    EXPECT_EQ(firstProblems.size(), 1);
    EXPECT_EQ(secondProblems.size(), 1);
    EXPECT_TRUE(firstFailures.isEmpty());
    EXPECT_TRUE(secondFailures.isEmpty());

    // Destroying the second must not leave the state offline while the first still runs.
    second.reset();
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool() && State.value(QStringLiteral("error")).toString().isEmpty();
    }));
    EXPECT_TRUE(firstFailures.isEmpty());
}

TEST_F(SignLinkTest, AlertsFromTheGroupAndTheSignAndTheirCancel)
{
    const auto link = Link(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    QSignalSpy alerts(link.get(), &TSignLink::alertReceived);
    QSignalSpy cancels(link.get(), &TSignLink::alertCancelled);
    // Alerts are not retained, so they are sent only once the link has subscribed.
    ASSERT_TRUE(Online(QStringLiteral("p1-north")));

    ASSERT_EQ(Publish(Topics.GroupAlert(QStringLiteral("platform-1")), R"({"text": "運転見合わせ", "litColor": "#FF0000", "seconds": 5})", false), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }, 10000));
    // The alert travels through the signal as a QVariant holding a TAlert.
    const TAlert alert = alerts.constFirst().at(0).value<TAlert>();
    EXPECT_EQ(alert.Lines, QStringList{QStringLiteral("運転見合わせ")});
    EXPECT_EQ(alert.LitColor, 0xFF0000u);
    EXPECT_EQ(alert.Seconds, 5);

    ASSERT_EQ(Publish(Topics.SignAlert(QStringLiteral("p1-north")), R"({"text": "only here"})", false), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 2; }, 10000));
    EXPECT_EQ(alerts.constLast().at(0).value<TAlert>().Lines, QStringList{QStringLiteral("only here")});

    // An empty payload on the sign's alert topic cancels the alert.
    ASSERT_EQ(Publish(Topics.SignAlert(QStringLiteral("p1-north")), QByteArray(), false), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancels.size() == 1; }, 10000));
    // The show's own state never changed.
    EXPECT_EQ(link->State(), CommandLine());
}

TEST_F(SignLinkTest, BrokerKilledAndRestartedTheLinkComesBackOnline)
{
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["before the crash"]})"), QString());
    const auto link = Link(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    ASSERT_TRUE(Shows(*link, {QStringLiteral("before the crash")}));
    // The retained message is on disk before the broker dies.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QFile database(FBroker.Directory() + QStringLiteral("/mosquitto.db"));
        return database.open(QIODevice::ReadOnly) && database.readAll().contains("before the crash");
    }, 10000));

    QSignalSpy failures(&link->Connection(), &TBrokerConnection::connectionFailed);
    FBroker.Kill();
    // Up to 20 seconds for the link to notice the broker is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 20000));
    // The sign keeps what it shows while the broker is away.
    EXPECT_EQ(link->State().Lines, QStringList{QStringLiteral("before the crash")});

    // The fixture's operator connection to the dead broker is dropped here and a new one is made
    // once the broker runs again.
    FOperator.reset();
    const QString error = FBroker.Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The link reconnects by itself; up to 40 seconds for its retries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->Connection().IsConnected(); }, 40000));
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("online")).toBool();
    }));
    // The broker kept the retained state; the link subscribed again and follows new messages.
    FOperator = std::make_unique<TBrokerConnection>(FBroker.Settings(QStringLiteral("operator")), QString());
    FOperator->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FOperator->IsConnected(); }, 10000));
    // The group's object survived the restart through the database.
    EXPECT_EQ(Retained(Topics.GroupSet(QStringLiteral("platform-1"))).value(QStringLiteral("lines")).toArray().at(0),
              QStringLiteral("before the crash"));
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["after the crash"]})"), QString());
    EXPECT_TRUE(Shows(*link, {QStringLiteral("after the crash")}));
}

TEST_F(SignLinkTest, ASignThatVanishesReadsOfflineAtOnce)
{
    // No groups: only the sign's own topics matter here.
    auto link = Link(QStringLiteral("p1-north"), {});
    ASSERT_TRUE(Online(QStringLiteral("p1-north")));
    link.reset();
    EXPECT_TRUE(Published(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        // online must be present and false, not merely missing.
        return State.contains(QStringLiteral("online")) && !State.value(QStringLiteral("online")).toBool();
    }));
}

TEST_F(SignLinkTest, WrongCredentialsFailWithAClearMessage)
{
    TBrokerSettings settings = FBroker.Settings(QStringLiteral("p1-north"));
    settings.Password = "wrong";
    TSignLink link(settings, Topics, QStringLiteral("p1-north"), {}, CommandLine());
    QSignalSpy problems(&link, &TSignLink::problem);
    link.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.isEmpty(); }, 10000));
    const QString message = problems.constFirst().at(0).toString();
    // The message names the broker's TLS address and the broker's reason.
    EXPECT_EQ(message, QStringLiteral("the broker at mqtts://localhost:%1 refused the connection: Not authorized").arg(FBroker.TlsPort()));
    // The password is never echoed in the message.
    EXPECT_FALSE(message.contains(QStringLiteral("wrong")));
    // A link that never connected keeps its command-line state.
    EXPECT_EQ(link.State(), CommandLine());
}

TEST_F(SignLinkTest, AClientWithoutTheRightCannotChangeASign)
{
    const auto link = Link(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"lines": ["from the operator"]})"), QString());
    ASSERT_TRUE(Shows(*link, {QStringLiteral("from the operator")}));

    // Another sign may neither set this sign, nor its group, nor write its state.
    TBrokerConnection other(FBroker.Settings(QStringLiteral("p1-south")), QString());
    other.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.IsConnected(); }, 10000));
    // Publish() on a given connection returns the broker's refusal reason.
    EXPECT_EQ(Publish(other, Topics.SignSet(QStringLiteral("p1-north")), R"({"lines": ["intruder"]})"), QStringLiteral("Not authorized"));
    EXPECT_EQ(Publish(other, Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["intruder"]})"), QStringLiteral("Not authorized"));
    EXPECT_EQ(Publish(other, Topics.SignAlert(QStringLiteral("p1-north")), R"({"text": "intruder"})", false), QStringLiteral("Not authorized"));
    EXPECT_EQ(Publish(other, Topics.SignState(QStringLiteral("p1-north")), R"({"online": false})"), QStringLiteral("Not authorized"));

    // A message after the refused ones arrives, and nothing of theirs came before it.
    ASSERT_EQ(Publish(Topics.SignSet(QStringLiteral("p1-north")), R"({"lines": ["still the operator"]})"), QString());
    ASSERT_TRUE(Shows(*link, {QStringLiteral("still the operator")}));
    EXPECT_EQ(Retained(Topics.SignSet(QStringLiteral("p1-north"))).value(QStringLiteral("lines")).toArray().at(0),
              QStringLiteral("still the operator"));
}

TEST_F(SignLinkTest, AFloodEndsInTheNewestState)
{
    const auto link = Link(QStringLiteral("p1-north"), {});
    QSignalSpy changes(link.get(), &TSignLink::stateChanged);
    ASSERT_TRUE(Online(QStringLiteral("p1-north")));
    // Mosquitto's own client sends one message a line, as fast as it can.
    constexpr int Messages = 5000;
    QByteArray lines;
    for (int index = 1; index <= Messages; ++index)
        lines += QStringLiteral(R"({"lines": ["%1"]})").arg(index).toUtf8() + '\n';
    QProcess flood;
    // The plain port with the operator's credentials.
    flood.start(QStringLiteral("mosquitto_pub"),
                {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(FBroker.PlainPort()),
                 QStringLiteral("-u"), QStringLiteral("operator"), QStringLiteral("-P"), QStringLiteral("operator-pw"),
                 QStringLiteral("-t"), Topics.SignSet(QStringLiteral("p1-north")), QStringLiteral("-l")});
    ASSERT_TRUE(flood.waitForStarted(5000));
    flood.write(lines);
    // Closing stdin ends the input, so mosquitto_pub exits once it has sent everything.
    flood.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(flood.exitCode(), 0) << flood.readAllStandardError().toStdString();

    // The last message sent, "5000", must end up shown.
    ASSERT_TRUE(Shows(*link, {QString::number(Messages)}))
        << changes.size() << " changes, showing " << link->State().Lines->join(QLatin1Char(' ')).toStdString();
    // Coalesced: fewer states applied than messages sent.
    EXPECT_LT(changes.size(), Messages);
    // The link still follows the show's own topics after it.
    QSignalSpy alerts(link.get(), &TSignLink::alertReceived);
    // The link still receives on its own topics after the flood.
    ASSERT_EQ(Publish(Topics.SignAlert(QStringLiteral("p1-north")), R"({"text": "after the flood"})", false), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }, 10000));
}

} // namespace
