// Signs without boards, for bench/fleet-bridge.py: --signs links to the
// stations' brokers (each --station with its --station-ca and its --tree at
// the centre, in turn), each a sign's own link (its subscriptions, its will,
// its retained state, at most ten a second), each moving on to its next line
// every --line-every milliseconds, as a showing sign publishes its state; and
// an operator at the centre who sets their group in every station's tree
// --rounds times. Prints, a line each, as it goes:
//   up SECONDS          every sign online at the centre, seconds after the start
//   steady              the steady window starts (--steady seconds of lines moving on)
//   rounds              it ends; the rounds begin
//   {"round": K, "down": [...], "up": [...]}
//                       per sign, milliseconds from the set's publish to the
//                       sign's link taking it, and to its state showing it at the centre
// A round that does not end within a minute ends the program with status 1.
// Every password is DOTTICKER_MQTT_PASSWORD; each sign's user is its id.

#include "BrokerConnection.h"
#include "BrokerOptions.h"
#include "FleetError.h"
#include "SignLink.h"
#include "Topics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

void Print(const QByteArray& Line)
{
    std::fprintf(stdout, "%s\n", Line.constData());
    std::fflush(stdout);
}

// The operator's view of the signs' states at the centre, on a thread of its
// own: the signs' links keep the main thread busy, and a reader that lags
// has its broker drop states (Mosquitto queues 1,000 messages a client),
// which the centre holds all the same.
class TCentreWatch : public QThread
{
public:
    using TSeen = std::function<void(const QString& Topic, const QByteArray& Payload)>;

    TCentreWatch(const TBrokerSettings& Centre, const QStringList& Filters, TSeen Seen)
        : FCentre(Centre)
        , FFilters(Filters)
        , FSeen(std::move(Seen))
    {
    }

    ~TCentreWatch() override
    {
        quit();
        wait();
    }

private:
    void run() override
    {
        TBrokerConnection centre(FCentre, QString());
        QObject::connect(&centre, &TBrokerConnection::messageReceived, &centre, FSeen);
        centre.Subscribe(FFilters);
        centre.Open();
        exec();
    }

    const TBrokerSettings FCentre;
    const QStringList FFilters;
    const TSeen FSeen;
};

struct TSwarmSign
{
    std::unique_ptr<TSignLink> Link;
    QTimer NextLine;
    int Line = 0;
    double Down = -1;   // this round's times, -1 until seen
    double Up = -1;
};

class TSwarm
{
public:
    TSwarm(const QCommandLineParser& Parser, const QByteArray& Password)
        : FCentre(Settings(Parser.value(QStringLiteral("centre")), Parser.value(QStringLiteral("centre-ca")),
                           QStringLiteral("operator"), Password), QString())
        , FRounds(Parser.value(QStringLiteral("rounds")).toInt())
        , FSteadySeconds(Parser.value(QStringLiteral("steady")).toInt())
    {
        const QStringList stations = Parser.values(QStringLiteral("station"));
        const QStringList authorities = Parser.values(QStringLiteral("station-ca"));
        const QStringList trees = Parser.values(QStringLiteral("tree"));
        if (stations.isEmpty() || authorities.size() != stations.size() || trees.size() != stations.size())
            throw TFleetError(QStringLiteral("give each --station with its --station-ca and its --tree"));
        for (const QString& tree : trees)
            FTrees.emplace_back(tree);
        const int signs = Parser.value(QStringLiteral("signs")).toInt();
        const int lineEvery = Parser.value(QStringLiteral("line-every")).toInt();
        TSignState base;
        base.Lines = QStringList{QStringLiteral("command line"), QStringLiteral("second line")};
        for (int index = 0; index < signs; ++index) {
            const QString id = QStringLiteral("bench-%1").arg(index, 4, 10, QLatin1Char('0'));
            const qsizetype station = index % stations.size();
            auto sign = std::make_unique<TSwarmSign>();
            sign->Link = std::make_unique<TSignLink>(Settings(stations[station], authorities[station], id, Password), TTopics(), id,
                                                     QStringList{QStringLiteral("platform-1")}, base);
            TSwarmSign* raw = sign.get();
            QObject::connect(raw->Link.get(), &TSignLink::stateChanged, [this, raw](const TSignState& State) {
                if (raw->Down < 0 && State.Lines && State.Lines->constFirst() == RoundLine())
                    raw->Down = Now() - FRoundStart;
            });
            raw->NextLine.setInterval(lineEvery);
            raw->NextLine.callOnTimeout([raw] {
                raw->Line = 1 - raw->Line;
                raw->Link->ReportShow(raw->Line, true, std::nullopt);
            });
            FIndex.insert(id, index);
            FSigns.push_back(std::move(sign));
        }
        QStringList filters;
        for (const TTopics& tree : FTrees)
            filters.append(tree.AllSignStates());
        // Each state is timed as it arrives, and looked at on the main thread.
        FWatch = std::make_unique<TCentreWatch>(Settings(Parser.value(QStringLiteral("centre")), Parser.value(QStringLiteral("centre-ca")),
                                                         QStringLiteral("operator"), Password),
                                                filters, [this](const QString& Topic, const QByteArray& Payload) {
                                                    const double at = Now();
                                                    QMetaObject::invokeMethod(QCoreApplication::instance(),
                                                                              [this, Topic, Payload, at] { Seen(Topic, Payload, at); });
                                                });
        FRoundLimit.setSingleShot(true);
        FRoundLimit.setInterval(60000);
        FRoundLimit.callOnTimeout([this] {
            const auto down = std::count_if(FSigns.cbegin(), FSigns.cend(), [](const auto& Sign) { return Sign->Down >= 0; });
            Finish(QStringLiteral("round %1: within 60 s, %2 of %3 signs took the set and the centre saw %4 show it")
                       .arg(FRound).arg(down).arg(FSigns.size()).arg(FUpCount));
        });
    }

    void Start()
    {
        FClock.start();
        FCentre.Open();
        FWatch->start();
        // Fifty connections every tenth of a second, not all at once into the broker's backlog.
        for (std::size_t index = 0; index < FSigns.size(); ++index) {
            TSwarmSign* sign = FSigns[index].get();
            QTimer::singleShot(static_cast<int>(index / 50 * 100), [sign] {
                sign->Link->Open();
                // Each sign's lines move on at a phase of its own.
                QTimer::singleShot(QRandomGenerator::global()->bounded(sign->NextLine.interval()), [sign] { sign->NextLine.start(); });
            });
        }
    }

    int Status() const
    {
        return FStatus;
    }

private:
    static TBrokerSettings Settings(const QString& Url, const QString& Ca, const QString& User, const QByteArray& Password)
    {
        TBrokerSettings settings;
        TBrokerOptions::ReadUrl(Url, settings);
        settings.CaFile = Ca;
        settings.User = User;
        settings.Password = Password;
        return settings;
    }

    double Now() const
    {
        return static_cast<double>(FClock.nsecsElapsed()) / 1e6;
    }

    QString RoundLine() const
    {
        return QStringLiteral("round %1").arg(FRound);
    }

    // A sign's state as the centre sent it, At milliseconds after the start.
    void Seen(const QString& Topic, const QByteArray& Payload, double At)
    {
        QString id;
        for (const TTopics& tree : FTrees)
            if (id.isEmpty())
                id = tree.SignOfState(Topic);
        const auto index = FIndex.constFind(id);
        if (index == FIndex.cend())
            return;
        const QJsonObject state = QJsonDocument::fromJson(Payload).object();
        TSwarmSign& sign = *FSigns[index.value()];
        if (!FAllOnline) {
            if (state.value(QStringLiteral("online")).toBool())
                FOnline.insert(index.value());
            if (FOnline.size() == static_cast<qsizetype>(FSigns.size()))
                AllOnline();
            return;
        }
        if (FRound >= 0 && sign.Up < 0 && state.value(QStringLiteral("lines")).toArray().at(0).toString() == RoundLine()) {
            sign.Up = At - FRoundStart;
            if (++FUpCount == static_cast<int>(FSigns.size()))
                EndRound();
        }
    }

    void AllOnline()
    {
        FAllOnline = true;
        Print(QByteArray("up ") + QByteArray::number(Now() / 1000, 'f', 1));
        Print("steady");
        QTimer::singleShot(FSteadySeconds * 1000, [this] {
            Print("rounds");
            NextRound();
        });
    }

    void NextRound()
    {
        ++FRound;
        FUpCount = 0;
        for (const std::unique_ptr<TSwarmSign>& sign : FSigns)
            sign->Down = sign->Up = -1;
        const QJsonObject set{{QStringLiteral("lines"), QJsonArray{RoundLine(), QStringLiteral("second line")}}};
        FRoundStart = Now();
        for (const TTopics& tree : FTrees)
            if (FCentre.Publish(tree.GroupSet(QStringLiteral("platform-1")), QJsonDocument(set).toJson(QJsonDocument::Compact), true) == 0)
                Finish(FCentre.PublishError());
        FRoundLimit.start();
    }

    void EndRound()
    {
        FRoundLimit.stop();
        QJsonArray down;
        QJsonArray up;
        for (const std::unique_ptr<TSwarmSign>& sign : FSigns) {
            down.append(sign->Down);
            up.append(sign->Up);
        }
        Print(QJsonDocument(QJsonObject{{QStringLiteral("round"), FRound}, {QStringLiteral("down"), down}, {QStringLiteral("up"), up}})
                  .toJson(QJsonDocument::Compact));
        if (FRound + 1 == FRounds)
            Finish({});
        else
            // A second for the states of the round to settle.
            QTimer::singleShot(1000, [this] { NextRound(); });
    }

    void Finish(const QString& Error)
    {
        if (!Error.isEmpty()) {
            std::fprintf(stderr, "dotticker-sign-swarm: %s\n", Error.toUtf8().constData());
            FStatus = 1;
        }
        QCoreApplication::exit(FStatus);
    }

    std::vector<TTopics> FTrees;   // each station's at the centre
    TBrokerConnection FCentre;     // the operator's, for the sets
    const int FRounds;
    const int FSteadySeconds;
    std::vector<std::unique_ptr<TSwarmSign>> FSigns;
    QHash<QString, int> FIndex;
    QSet<int> FOnline;
    bool FAllOnline = false;
    QElapsedTimer FClock;
    int FRound = -1;
    double FRoundStart = 0;
    int FUpCount = 0;
    QTimer FRoundLimit;
    int FStatus = 0;
    std::unique_ptr<TCentreWatch> FWatch;   // last, so it ends first
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("station"), QStringLiteral("A station's broker, mqtts://host:port; one or more."), QStringLiteral("url")},
        {QStringLiteral("station-ca"), QStringLiteral("Its CA."), QStringLiteral("file")},
        {QStringLiteral("tree"), QStringLiteral("Its tree at the centre."), QStringLiteral("prefix")},
        {QStringLiteral("centre"), QStringLiteral("The central broker."), QStringLiteral("url")},
        {QStringLiteral("centre-ca"), QStringLiteral("Its CA."), QStringLiteral("file")},
        {QStringLiteral("signs"), QStringLiteral("How many signs."), QStringLiteral("n"), QStringLiteral("10")},
        {QStringLiteral("rounds"), QStringLiteral("How many sets."), QStringLiteral("n"), QStringLiteral("20")},
        {QStringLiteral("line-every"), QStringLiteral("Milliseconds a line shows."), QStringLiteral("ms"), QStringLiteral("5000")},
        {QStringLiteral("steady"), QStringLiteral("Seconds of the steady window."), QStringLiteral("s"), QStringLiteral("20")},
    });
    parser.process(application);
    try {
        TSwarm swarm(parser, qgetenv("DOTTICKER_MQTT_PASSWORD"));
        swarm.Start();
        return QCoreApplication::exec();
    } catch (const TFleetError& error) {
        std::fprintf(stderr, "dotticker-sign-swarm: %s\n", error.what());
        return 2;
    }
}
