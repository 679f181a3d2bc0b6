#include "JpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    return 0;
}
