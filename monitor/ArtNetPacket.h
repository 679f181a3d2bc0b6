#pragma once

#include "LedPacket.h"

// Reads an Art-Net datagram: ArtDmx (the channels of one port address) or
// ArtSync; any other Art-Net packet (ArtPoll, ArtAddress, …) is ignored.
// Every length and field is checked against the datagram before anything is
// read from it.
LedPacket readArtNetPacket(QByteArrayView datagram);
