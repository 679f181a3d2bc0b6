// The JSON reader of a sign's state and of an alert under libFuzzer: any
// payload is read or refused with TFleetError, and whatever is read is
// written back into a message that reads as the same.
#include "Alert.h"
#include "FleetError.h"
#include "SignState.h"

#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray payload(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    try {
        const TSignState state = TSignState::FromJson(payload);
        if (!(TSignState::FromJson(QJsonDocument(state.ToJson()).toJson()) == state))
            std::abort();
    } catch (const TFleetError&) {
    }
    try {
        const TAlert alert = TAlert::FromJson(payload);
        if (!(TAlert::FromJson(QJsonDocument(alert.ToJson()).toJson()) == alert))
            std::abort();
    } catch (const TFleetError&) {
    }
    return 0;
}
