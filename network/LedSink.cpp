#include "LedSink.h"

QString TLedSink::ErrorString() const
{
    return FErrorString;
}

bool TLedSink::SendDatagram(const char* Data, int Size, const QHostAddress& Host, quint16 Port)
{
    if (FSocket.writeDatagram(Data, Size, Host, Port) == Size)
        return true;
    FErrorString = FSocket.errorString();
    return false;
}
