#pragma once

#include "LedPacket.h"

// Reads an E1.31 (Streaming ACN) datagram: a data packet of null start code
// slots or a synchronization packet; a universe discovery packet and data of
// another start code are ignored. Every length and field the standard fixes
// is checked against the datagram before anything is read from it.
LedPacket readE131Packet(QByteArrayView datagram);
