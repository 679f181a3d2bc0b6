#include "JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h expects FILE and size_t to be declared

#include <jpeglib.h>

namespace {

// libjpeg reports errors through this manager. Its callbacks never return into the library on a
// failure: they record the message and jump back to the setjmp in Decompress.
struct ErrorManager {
    jpeg_error_mgr Library; // first member, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf Return;
    char Message[JMSG_LENGTH_MAX];
};

// What Decompress reports beside the library's own messages.
enum class Outcome {
    Decoded,
    LibraryError,
    TooLarge,
    WrongComponentCount,
    WrongColourSpace,
    NotSequential,
    OutOfMemory,
    EndsEarly
};

// Caps the library's whole-picture buffers, which a picture whose components come in separate scans
// needs; a single-scan picture needs only a few rows of blocks, bounded by the width check.
constexpr long LibraryMemoryLimit = 16L * 1024 * 1024;

[[noreturn]] void LeaveOnError(j_common_ptr Info)
{
    auto* Errors = reinterpret_cast<ErrorManager*>(Info->err);
    Info->err->format_message(Info, Errors->Message);
    std::longjmp(Errors->Return, 1);
}

// A warning means damaged data (premature end, bad Huffman code, extraneous bytes) that libjpeg would paper
// over with grey; a decorative picture is better refused than shown broken. Trace messages are dropped.
void WarningIsError(j_common_ptr Info, int Level)
{
    if (Level < 0)
        LeaveOnError(Info);
}

void Silent(j_common_ptr) {}

bool AllocateImage(QImage& Image, int Width, int Height)
{
    Image = QImage(Width, Height, QImage::Format_RGB888);
    return !Image.isNull();
}

// The libjpeg part. longjmp leaves this frame from inside the library, so nothing in it may need a
// destructor: the image is the caller's, and it is only touched through AllocateImage and scanLine.
Outcome Decompress(const unsigned char* Data, unsigned long Size, int MaximumWidth, int MaximumHeight,
                   QImage& Image, ErrorManager& Errors, JDIMENSION& Width, JDIMENSION& Height, int& Components)
{
    jpeg_decompress_struct Info;
    Info.err = jpeg_std_error(&Errors.Library);
    Errors.Library.error_exit = LeaveOnError;
    Errors.Library.emit_message = WarningIsError;
    Errors.Library.output_message = Silent;
    if (setjmp(Errors.Return)) {
        jpeg_destroy_decompress(&Info);
        return Outcome::LibraryError;
    }
    jpeg_create_decompress(&Info);
    Info.mem->max_memory_to_use = LibraryMemoryLimit;
    jpeg_mem_src(&Info, Data, Size);
    jpeg_read_header(&Info, TRUE);

    Width = Info.image_width;
    Height = Info.image_height;
    Components = Info.num_components;
    Outcome Refusal = Outcome::Decoded;
    // A negative limit (an invalid QSize) allows nothing rather than everything.
    if (Width > JDIMENSION(std::max(MaximumWidth, 0)) || Height > JDIMENSION(std::max(MaximumHeight, 0)))
        Refusal = Outcome::TooLarge;
    else if (Components != 3)
        Refusal = Outcome::WrongComponentCount;
    else if (Info.jpeg_color_space != JCS_YCbCr && Info.jpeg_color_space != JCS_RGB)
        Refusal = Outcome::WrongColourSpace;
    else if (Info.progressive_mode || Info.arith_code)
        Refusal = Outcome::NotSequential;
    if (Refusal != Outcome::Decoded) {
        jpeg_destroy_decompress(&Info);
        return Refusal;
    }

    if (!AllocateImage(Image, int(Width), int(Height))) {
        jpeg_destroy_decompress(&Info);
        return Outcome::OutOfMemory;
    }
    Info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&Info);
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW Row = Image.scanLine(int(Info.output_scanline));
        // The memory source never suspends, so no row read means the data ran out.
        if (jpeg_read_scanlines(&Info, &Row, 1) != 1) {
            jpeg_destroy_decompress(&Info);
            return Outcome::EndsEarly;
        }
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return Outcome::Decoded;
}

} // namespace

QImage DecodeJpeg(const QByteArray& Data, QSize MaximumSize, QString& Error)
{
    Error.clear();
    if (Data.isEmpty()) {
        Error = QStringLiteral("JPEG picture is empty: no data");
        return {};
    }
    QImage Image;
    ErrorManager Errors{};
    JDIMENSION Width = 0;
    JDIMENSION Height = 0;
    int Components = 0;
    const Outcome Result =
        Decompress(reinterpret_cast<const unsigned char*>(Data.constData()), static_cast<unsigned long>(Data.size()),
                   MaximumSize.width(), MaximumSize.height(), Image, Errors, Width, Height, Components);
    switch (Result) {
    case Outcome::Decoded:
        return Image;
    case Outcome::LibraryError:
        Error = QStringLiteral("JPEG picture cannot be decoded: %1").arg(QString::fromLocal8Bit(Errors.Message));
        break;
    case Outcome::TooLarge:
        Error = QStringLiteral("JPEG picture is %1 × %2 pixels, larger than the allowed %3 × %4")
                    .arg(Width).arg(Height).arg(MaximumSize.width()).arg(MaximumSize.height());
        break;
    case Outcome::WrongComponentCount:
        Error = QStringLiteral("JPEG picture has %1 component(s); only three-component colour pictures are accepted")
                    .arg(Components);
        break;
    case Outcome::WrongColourSpace:
        Error = QStringLiteral("JPEG picture's three components are neither YCbCr nor RGB");
        break;
    case Outcome::NotSequential:
        Error = QStringLiteral("JPEG picture is progressive or arithmetic-coded; only baseline pictures are accepted");
        break;
    case Outcome::OutOfMemory:
        Error = QStringLiteral("JPEG picture of %1 × %2 pixels does not fit in memory").arg(Width).arg(Height);
        break;
    case Outcome::EndsEarly:
        Error = QStringLiteral("JPEG picture data ends before the last row");
        break;
    }
    return {};
}
