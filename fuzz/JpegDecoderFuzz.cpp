#include "JpegDecoder.h"

#include <QHash>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// libjpeg comes from the system, uninstrumented, so libFuzzer cannot see which of its paths an input took.
// The message it stopped with is a coarse stand-in: each kind of message (its numbers dropped, since they
// name bytes, offsets and sizes) lights one of these counters, which libFuzzer treats as coverage.
__attribute__((used, section("__libfuzzer_extra_counters"))) static uint8_t MessageKinds[4096];

static void CountMessageKind(QString Error)
{
    static const QRegularExpression Numbers(QStringLiteral("0x[0-9a-fA-F]+|[0-9]+"));
    Error.remove(Numbers);
    MessageKinds[qHash(Error) % sizeof(MessageKinds)] = 1;
}

// Whatever the bytes, the decoder hands back either a picture within the limit and no error, or a null
// picture and one error line. Anything else, and any crash, leak or sanitizer report, is a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QSize Limit(1024, 1024);
    QString Error;
    const QImage Picture =
        DecodeJpeg(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)), Limit, Error);
    if (Picture.isNull() == Error.isEmpty())
        std::abort();
    if (Error.contains(QLatin1Char('\n')))
        std::abort();
    if (Picture.width() > Limit.width() || Picture.height() > Limit.height())
        std::abort();
    CountMessageKind(Error);
    return 0;
}
