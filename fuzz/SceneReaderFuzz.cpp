// The scene reader and the inline markup under libFuzzer: any payload is read
// or refused with a message, and whatever is read is written back into a
// scene file, or markup, that reads as the same.
#include "SceneMarkup.h"
#include "SceneReader.h"
#include "SceneWriter.h"

#include <cstdint>
#include <cstdlib>

using namespace DotTicker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray payload(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    SceneReader reader;
    if (const std::optional<Scene> scene = reader.read(payload)) {
        if (reader.read(writeScene(*scene)) != scene)
            std::abort();
    } else if (reader.errorString().isEmpty()) {
        std::abort();
    }

    QString error;
    if (const std::optional<QList<SceneRun>> runs = SceneMarkup::parse(QString::fromUtf8(payload), &error)) {
        if (SceneMarkup::parse(SceneMarkup::write(*runs)) != runs)
            std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }
    return 0;
}
