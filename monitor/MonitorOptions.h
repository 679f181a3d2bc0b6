#pragma once

#include "DotPainter.h"
#include "FrameAssembler.h"

#include <DotTicker/DotMapping.h>

#include <QHostAddress>
#include <QString>

// What the monitor receives, the matrix it shows it on, and where it shows it.
struct MonitorOptions
{
    FrameAssembler::Protocol protocol = FrameAssembler::Ddp;
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);  // listened on
    quint16 port = 0;                // 0: any free port
    bool multicast = false;          // E1.31: each universe's group joined
    QString interfaceName;           // where the groups are joined; empty: where the system routes them
    int universe = 0;                // the first; E1.31 from 1, Art-Net from 0
    int columns = 100;
    int rows = 11;
    TDotMapping mapping;
    int dotSize = 10;                // pixels a LED each way
    DotShape shape = DotShape::Round;
    bool headless = false;           // no window
    QString outputPath;              // frames to a .png name (numbered) or a .gif; empty: none
    int frameLimit = 0;              // the monitor ends after so many frames; 0: no limit
    int timeout = 0;                 // seconds until the monitor ends; 0: none
};
