#pragma once

#include "LedPacket.h"

// Reads a DDP (Distributed Display Protocol) datagram: RGB colour bytes, 8 bits
// each, for the default output device or all devices, at a place on the strip.
// Queries, replies, storage and data of other types or for other devices are
// ignored. Every length and field is checked against the datagram before
// anything is read from it.
LedPacket readDdpPacket(QByteArrayView datagram);
