#include "FleetCommand.h"

#include "BrokerConnection.h"
#include "BrokerOptions.h"
#include "CommandError.h"
#include "ConfigFile.h"
#include "FleetError.h"
#include "ServeCommand.h"
#include "SetMessage.h"
#include "Topics.h"

#include <DotTicker/DotTickerVersion.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <cstdio>
#include <optional>

namespace {

using namespace std::chrono_literals;

enum ExitStatus { Done = 0, BrokerFailed = 1, BadOptions = 2 };

void PrintError(const QString& Message)
{
    QByteArray line = Message.toUtf8();
    line.replace('\n', ' ');
    std::fprintf(stderr, "dotticker-fleet: %s\n", line.constData());
}

void PrintLine(const QString& Line)
{
    std::fprintf(stdout, "%s\n", Line.toUtf8().constData());
    std::fflush(stdout);
}

// One line for the terminal: control characters a sign's text may hold become spaces.
QString Printable(QString Text)
{
    for (QChar& character : Text)
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    return Text;
}

// A sign's state as one line: name, online, running, the line on show, its alert and error.
QString SignRow(const QString& Sign, const QByteArray& Payload)
{
    if (Payload.isEmpty())
        return QStringLiteral("%1  removed").arg(Sign);
    const QJsonObject state = QJsonDocument::fromJson(Payload).object();
    if (!state.value(QStringLiteral("online")).toBool())
        return QStringLiteral("%1  offline").arg(Sign);
    const int line = state.value(QStringLiteral("line")).toInt();
    QString row = QStringLiteral("%1  online  %2  line %3")
                      .arg(Sign, state.value(QStringLiteral("running")).toBool() ? QStringLiteral("running") : QStringLiteral("stopped"))
                      .arg(line + 1);
    // A state too large for the broker goes out without its lines.
    if (const QJsonValue lines = state.value(QStringLiteral("lines")); lines.isArray())
        row += QStringLiteral("/%1  %2").arg(lines.toArray().size()).arg(Printable(lines.toArray().at(line).toString()));
    if (const QString alert = state.value(QStringLiteral("alert")).toString(); !alert.isEmpty())
        row += QStringLiteral("  alert: %1").arg(Printable(alert));
    if (const QString error = state.value(QStringLiteral("error")).toString(); !error.isEmpty())
        row += QStringLiteral("  error: %1").arg(Printable(error));
    return row;
}

// Runs the event loop until one of the command's handlers sets the status,
// or the time is up.
class TCommandRun
{
public:
    TCommandRun(TBrokerConnection& Connection, std::chrono::seconds Limit)
        : FConnection(Connection)
    {
        if (Limit.count() > 0) {
            FLimit.setSingleShot(true);
            FLimit.callOnTimeout([this, Limit] {
                Finish(BrokerFailed, QStringLiteral("no answer from %1 within %2 s").arg(FConnection.Url()).arg(Limit.count()));
            });
            FLimit.start(Limit);
        }
    }

    void Finish(int Status, const QString& Error = {})
    {
        if (!Error.isEmpty())
            PrintError(Error);
        FStatus = Status;
        FConnection.Close();
        QCoreApplication::exit(Status);
    }

    int Exec()
    {
        FConnection.Open();
        QCoreApplication::exec();
        return FStatus;
    }

private:
    TBrokerConnection& FConnection;
    QTimer FLimit;
    int FStatus = BrokerFailed;
};

// The target of set and alert: --sign ID or --group NAME, one of them.
std::pair<QString, bool> Target(const QCommandLineParser& Parser)
{
    const bool isSign = Parser.isSet(QStringLiteral("sign"));
    if (isSign == Parser.isSet(QStringLiteral("group")))
        throw TFleetError(QStringLiteral("give --sign ID or --group NAME"));
    return {Parser.value(isSign ? QStringLiteral("sign") : QStringLiteral("group")), isSign};
}

void CheckOnly(const QCommandLineParser& Parser, const QString& Command, const QStringList& Allowed)
{
    static const QStringList common = {QStringLiteral("mqtt"), QStringLiteral("mqtt-ca"), QStringLiteral("mqtt-cert"),
                                       QStringLiteral("mqtt-key"), QStringLiteral("mqtt-user"),
                                       QStringLiteral("mqtt-password-file"), QStringLiteral("topic-prefix"),
                                       QStringLiteral("timeout")};
    for (const QString& option : Parser.optionNames())
        if (!common.contains(option) && !Allowed.contains(option))
            throw TFleetError(QStringLiteral("--%1 is not an option of %2").arg(option, Command));
}

int Publish(TBrokerConnection& Connection, std::chrono::seconds Limit, const QString& Topic, const QByteArray& Message,
            bool Retain)
{
    TCommandRun run(Connection, Limit);
    int messageId = 0;
    QObject::connect(&Connection, &TBrokerConnection::connected, [&] {
        messageId = Connection.Publish(Topic, Message, Retain);
        if (messageId == 0)
            run.Finish(BrokerFailed, Connection.PublishError());
    });
    QObject::connect(&Connection, &TBrokerConnection::published, [&](int MessageId, const QString& Refusal) {
        if (MessageId != messageId)
            return;
        if (Refusal.isEmpty())
            run.Finish(Done);
        else
            run.Finish(BrokerFailed, QStringLiteral("the broker refused the message to %1: %2").arg(Topic, Refusal));
    });
    QObject::connect(&Connection, &TBrokerConnection::connectionFailed,
                     [&](const QString& Message) { run.Finish(BrokerFailed, Message); });
    return run.Exec();
}

// The signs' retained states, printed once no more have come for Quiet.
int List(TBrokerConnection& Connection, std::chrono::seconds Limit, const TTopics& Topics, std::chrono::milliseconds Quiet)
{
    TCommandRun run(Connection, Limit);
    QMap<QString, QByteArray> states;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(Quiet);
    quiet.callOnTimeout([&] {
        for (auto state = states.cbegin(); state != states.cend(); ++state)
            if (!state.value().isEmpty())
                PrintLine(SignRow(state.key(), state.value()));
        run.Finish(Done);
    });
    QObject::connect(&Connection, &TBrokerConnection::connected, [&] {
        Connection.Subscribe({Topics.AllSignStates()});
        quiet.start();
    });
    QObject::connect(&Connection, &TBrokerConnection::messageReceived, [&](const QString& Topic, const QByteArray& Payload) {
        if (const QString sign = Topics.SignOfState(Topic); !sign.isEmpty())
            states.insert(sign, Payload);
        quiet.start();
    });
    QObject::connect(&Connection, &TBrokerConnection::subscriptionRefused, [&](const QString& Filter, const QString& Reason) {
        run.Finish(BrokerFailed, QStringLiteral("cannot subscribe to %1: %2").arg(Filter, Reason));
    });
    QObject::connect(&Connection, &TBrokerConnection::connectionFailed,
                     [&](const QString& Message) { run.Finish(BrokerFailed, Message); });
    return run.Exec();
}

// Each state as it comes, until the program is ended; a lost broker is tried again.
int Watch(TBrokerConnection& Connection, const TTopics& Topics)
{
    TCommandRun run(Connection, 0s);
    Connection.Subscribe({Topics.AllSignStates()});
    QObject::connect(&Connection, &TBrokerConnection::messageReceived, [&](const QString& Topic, const QByteArray& Payload) {
        if (const QString sign = Topics.SignOfState(Topic); !sign.isEmpty())
            PrintLine(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss  ")) + SignRow(sign, Payload));
    });
    QObject::connect(&Connection, &TBrokerConnection::subscriptionRefused, [&](const QString& Filter, const QString& Reason) {
        run.Finish(BrokerFailed, QStringLiteral("cannot subscribe to %1: %2").arg(Filter, Reason));
    });
    QObject::connect(&Connection, &TBrokerConnection::connectionFailed, &PrintError);
    return run.Exec();
}

} // namespace

int RunFleetCommand(const QStringList& Arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs a fleet of signs through an MQTT broker.\n"
        "  set     what a sign or a group shows (retained; replaces the last set of that sign or group)\n"
        "  alert   an alert on a sign or a group for some seconds; --cancel ends it\n"
        "  list    the signs seen, online or not, with what each shows\n"
        "  watch   each sign's state as it changes, until ended\n"
        "  forget  remove a sign's state from the broker (an online sign publishes it again)\n"
        "  serve   the operator's page: every sign live in a browser, and changed from there"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("set, alert, list, watch, forget or serve"));
    TBrokerOptions::Add(parser);
    parser.addOptions({
        {QStringLiteral("sign"), QStringLiteral("set, alert, forget: the sign."), QStringLiteral("id")},
        {QStringLiteral("group"), QStringLiteral("set, alert: the group."), QStringLiteral("name")},
        {QStringLiteral("clear"), QStringLiteral("set: remove the sign's or group's object; its signs fall back to what lies beneath.")},
        {QStringLiteral("cancel"), QStringLiteral("alert: end the alert on show.")},
        {QStringLiteral("wait"), QStringLiteral("list: milliseconds without a new state before the list is complete (default 500)."), QStringLiteral("ms")},
        {QStringLiteral("timeout"), QStringLiteral("Seconds to wait for the broker, 1 to 3600 (default 10); watch waits for ever."), QStringLiteral("s")},
    });
    TSetMessage::Add(parser);
    TServeCommand::Add(parser);
    QCommandLineOption config = TConfigFile::Option();
    config.setDescription(QStringLiteral("serve: the options from a file, one `key = value` a line (see the service "
                                         "guide); the command line's win."));
    parser.addOption(config);

    // serve's options may come from a file; its secrets stand for the environment's.
    TConfigFile::TConfig configured;
    try {
        configured = TConfigFile::Read(parser, Arguments, QProcessEnvironment::systemEnvironment(),
                                   {{QStringLiteral("mqtt-password"), QStringLiteral("DOTTICKER_MQTT_PASSWORD")},
                                    {QStringLiteral("password"), QStringLiteral("DOTTICKER_PAGE_PASSWORD")}});
    } catch (const TCommandError& error) {
        PrintError(QString::fromUtf8(error.what()));
        return BadOptions;
    }
    for (const QString& warning : configured.Warnings)
        PrintError(warning);
    const QProcessEnvironment& environment = configured.Environment;
    if (!parser.parse(configured.Arguments)) {
        PrintError(parser.errorText());
        return BadOptions;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return Done;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), DOTTICKER_VERSION_STRING);
        return Done;
    }

    std::optional<TBrokerConnection> connection;
    try {
        const QStringList positional = parser.positionalArguments();
        if (positional.size() != 1)
            throw TFleetError(QStringLiteral("give one command: set, alert, list, watch, forget or serve"));
        const QString command = positional.constFirst();
        const TTopics topics(TBrokerOptions::TopicPrefix(parser));
        bool isNumber = false;
        const int timeout = parser.isSet(QStringLiteral("timeout")) ? parser.value(QStringLiteral("timeout")).toInt(&isNumber) : 10;
        if (parser.isSet(QStringLiteral("timeout")) && (!isNumber || timeout < 1 || timeout > 3600))
            throw TFleetError(QStringLiteral("--timeout: expected a whole number from 1 to 3600, got '%1'")
                                  .arg(parser.value(QStringLiteral("timeout"))));
        const std::chrono::seconds limit(timeout);

        if (command == QLatin1String("set")) {
            CheckOnly(parser, command, TSetMessage::StateOptions() + QStringList{QStringLiteral("sign"), QStringLiteral("group"), QStringLiteral("clear")});
            const auto [name, isSign] = Target(parser);
            const QString topic = isSign ? topics.SignSet(name) : topics.GroupSet(name);
            QByteArray message;
            if (parser.isSet(QStringLiteral("clear"))) {
                CheckOnly(parser, QStringLiteral("set --clear"), {QStringLiteral("sign"), QStringLiteral("group"), QStringLiteral("clear")});
            } else {
                message = TSetMessage::State(parser);
                if (message == "{}")
                    throw TFleetError(QStringLiteral("nothing to set: give what to show (--line, --lit, --speed …) or --clear"));
            }
            connection.emplace(TBrokerOptions::Read(parser, environment), QString());
            return Publish(*connection, limit, topic, message, true);
        }
        if (command == QLatin1String("alert")) {
            CheckOnly(parser, command, TSetMessage::AlertOptions() + QStringList{QStringLiteral("sign"), QStringLiteral("group"), QStringLiteral("cancel")});
            const auto [name, isSign] = Target(parser);
            const QString topic = isSign ? topics.SignAlert(name) : topics.GroupAlert(name);
            const QByteArray message = parser.isSet(QStringLiteral("cancel")) ? QByteArray() : TSetMessage::Alert(parser);
            connection.emplace(TBrokerOptions::Read(parser, environment), QString());
            return Publish(*connection, limit, topic, message, false);
        }
        if (command == QLatin1String("list")) {
            CheckOnly(parser, command, {QStringLiteral("wait")});
            const int wait = parser.isSet(QStringLiteral("wait")) ? parser.value(QStringLiteral("wait")).toInt(&isNumber) : 500;
            if (parser.isSet(QStringLiteral("wait")) && (!isNumber || wait < 1 || wait > 60000))
                throw TFleetError(QStringLiteral("--wait: expected a whole number from 1 to 60000, got '%1'")
                                      .arg(parser.value(QStringLiteral("wait"))));
            connection.emplace(TBrokerOptions::Read(parser, environment), QString());
            return List(*connection, limit, topics, std::chrono::milliseconds(wait));
        }
        if (command == QLatin1String("watch")) {
            CheckOnly(parser, command, {});
            connection.emplace(TBrokerOptions::Read(parser, environment), QString());
            return Watch(*connection, topics);
        }
        if (command == QLatin1String("forget")) {
            CheckOnly(parser, command, {QStringLiteral("sign")});
            if (!parser.isSet(QStringLiteral("sign")))
                throw TFleetError(QStringLiteral("give --sign ID"));
            const QString sign = parser.value(QStringLiteral("sign"));
            const QString topic = topics.SignState(sign);
            connection.emplace(TBrokerOptions::Read(parser, environment), QString());
            // An empty retained message removes the retained one.
            const int status = Publish(*connection, limit, topic, QByteArray(), true);
            if (status == Done)
                PrintLine(QStringLiteral("removed the state of %1 from the broker (%2)").arg(sign, topic));
            return status;
        }
        if (command == QLatin1String("serve")) {
            CheckOnly(parser, command, TServeCommand::Options());
            return TServeCommand::Run(parser, TBrokerOptions::Read(parser, environment), TBrokerOptions::TopicPrefix(parser),
                                      environment);
        }
        throw TFleetError(QStringLiteral("unknown command '%1': expected set, alert, list, watch, forget or serve").arg(command));
    } catch (const TFleetError& error) {
        PrintError(QString::fromUtf8(error.what()));
        return BadOptions;
    }
}
