#pragma once

#include "BrokerSettings.h"
#include "ShowSettings.h"

#include <DotTicker/DotMapping.h>

#include <QHostAddress>
#include <QString>
#include <optional>

// A receiver of LED frames named on the command line, resolved.
struct TLedReceiver
{
    QHostAddress Host;   // null when not asked for
    quint16 Port = 0;
};

// What the live sign shows, where, and which LED receivers it feeds.
struct TSignOptions : TShowSettings
{
    TSignOptions() { Loops = 0; }    // a sign loops until it is ended

    QString LinesFile;               // watched for changes; empty for lines given with --line
    bool Headless = false;           // no window: only the LED outputs
    bool FullScreen = false;
    int Scale = 0;                   // screen pixels per picture pixel; 0: the largest that fits the screen

    TLedReceiver E131;
    bool Multicast = false;          // E1.31 to each universe's multicast group
    int E131Universe = 1;
    int Priority = 100;
    QString SourceName = QStringLiteral("dotticker-sign");
    int E131SyncUniverse = 0;        // 0: no synchronization packets
    TLedReceiver ArtNet;
    int ArtNetUniverse = 0;
    bool ArtNetSync = false;         // ArtSync after each frame
    TLedReceiver Ddp;
    TDotMapping Mapping;
    int FramesPerSecond = 40;
    std::optional<qint64> Epoch;     // with --epoch: milliseconds since 1970 UTC that the show counts from

    std::optional<TBrokerSettings> Broker;   // the fleet's broker, with --mqtt
    QString TopicPrefix;
    QString SignId;                  // the sign's name in the fleet; default: the host name
    QStringList Groups;              // in the order given: later groups override earlier ones
};
