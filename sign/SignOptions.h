#pragma once

#include "BrokerSettings.h"
#include "NightSchedule.h"
#include "ShowSettings.h"

#include <DotTicker/DotMapping.h>
#include <DotTicker/OutputKind.h>

#include <QList>
#include <QString>
#include <optional>

// What the live sign shows, where, and which LED outputs it feeds.
struct TSignOptions : TShowSettings
{
    TSignOptions() { Loops = 0; }    // a sign loops until it is ended

    QString LinesFile;               // watched for changes; empty for lines given with --line
    bool Headless = false;           // no window: only the LED outputs
    bool FullScreen = false;
    int Scale = 0;                   // screen pixels per picture pixel; 0: the largest that fits the screen

    QList<DotTicker::OutputRequest> Outputs;   // in the order of DotTicker::outputKinds()
    TDotMapping Mapping;              // of the outputs that are wired
    int FramesPerSecond = 40;
    int Brightness = 100;            // percent, 0 to 100: the sign's own, which the fleet may change
    std::optional<TNightSchedule> Night;   // when the sign dims, with --night-from, --night-until and --night-brightness
    std::optional<qint64> Epoch;     // with --epoch: milliseconds since 1970 UTC that the show counts from

    std::optional<TBrokerSettings> Broker;   // the fleet's broker, with --mqtt
    QString TopicPrefix;
    QString SignId;                  // the sign's name in the fleet; default: the host name
    QStringList Groups;              // in the order given: later groups override earlier ones
    QString HomeAssistantPrefix;     // Home Assistant's discovery prefix, with --ha-discovery; empty without
};
