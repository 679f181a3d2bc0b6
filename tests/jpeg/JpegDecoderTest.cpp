#include "JpegDecoder.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The window shows the decoration at 200 × 150; the decoder is told to refuse anything bigger.
const QSize PictureLimit(200, 150);

QByteArray ReadFile(const QString& Path)
{
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
    return File.readAll();
}

QByteArray Decoration() { return ReadFile(QStringLiteral(DECORATION_PICTURE)); }

QByteArray Fixture(const char* Name) { return ReadFile(QStringLiteral(FIXTURE_DIRECTORY "/") + QLatin1String(Name)); }

// Walks the marker segments to the baseline frame header (SOF0) and rewrites the size it declares.
QByteArray WithDeclaredSize(QByteArray Jpeg, quint16 Width, quint16 Height)
{
    qsizetype Position = 2; // after SOI
    while (Position + 4 <= Jpeg.size() && uchar(Jpeg[Position]) == 0xFF) {
        if (uchar(Jpeg[Position + 1]) == 0xC0) {
            // FF C0, length (2), precision (1), height (2), width (2)
            qToBigEndian(Height, Jpeg.data() + Position + 5);
            qToBigEndian(Width, Jpeg.data() + Position + 7);
            return Jpeg;
        }
        Position += 2 + qFromBigEndian<quint16>(Jpeg.constData() + Position + 2);
    }
    ADD_FAILURE() << "no SOF0 frame header found";
    return Jpeg;
}

int Distance(QRgb Actual, QRgb Expected)
{
    return std::max({std::abs(qRed(Actual) - qRed(Expected)), std::abs(qGreen(Actual) - qGreen(Expected)),
                     std::abs(qBlue(Actual) - qBlue(Expected))});
}

TEST(JpegDecoder, DecodesTheDecorationPicture)
{
    QString Error = QStringLiteral("left over from an earlier call");
    const QImage Picture = DecodeJpeg(Decoration(), PictureLimit, Error);

    ASSERT_FALSE(Picture.isNull()) << Error.toStdString();
    EXPECT_TRUE(Error.isEmpty());
    EXPECT_EQ(Picture.size(), QSize(200, 150));
    EXPECT_EQ(Picture.format(), QImage::Format_RGB888);
    // The casing's top-left corner is light grey, the first yellow LED (top of the "L") sits at 48, 24,
    // and the unlit LED left of it is dark red.
    EXPECT_LE(Distance(Picture.pixel(2, 2), qRgb(210, 214, 222)), 16);
    EXPECT_LE(Distance(Picture.pixel(48, 24), qRgb(255, 230, 40)), 40);
    EXPECT_LE(Distance(Picture.pixel(42, 24), qRgb(70, 14, 10)), 40);
}

// small.jpg (YCbCr) and rgb.jpg (RGB components) both hold a 32 × 24 gradient: red grows to the right,
// green downwards, blue stays at 128. Every pixel must come out close to it.
TEST(JpegDecoder, DecodesBothColourSpacesPixelForPixel)
{
    for (const char* Name : {"small.jpg", "rgb.jpg"}) {
        SCOPED_TRACE(Name);
        QString Error;
        const QImage Picture = DecodeJpeg(Fixture(Name), PictureLimit, Error);
        ASSERT_FALSE(Picture.isNull()) << Error.toStdString();
        ASSERT_EQ(Picture.size(), QSize(32, 24));
        int Worst = 0;
        for (int Y = 0; Y < 24; ++Y)
            for (int X = 0; X < 32; ++X)
                Worst = std::max(Worst, Distance(Picture.pixel(X, Y), qRgb(255 * X / 31, 255 * Y / 23, 128)));
        EXPECT_LE(Worst, 24);
    }
}

struct Refusal {
    const char* Case;
    QByteArray Data;
    QSize Limit;
    const char* ErrorPart;
};

TEST(JpegDecoder, RefusesBadPicturesWithOneClearLine)
{
    const QByteArray Picture = Decoration();
    QByteArray CorruptScan = Picture;
    // A restart marker in the middle of the scan, where the picture has none.
    CorruptScan.replace(Picture.size() / 2, 2, QByteArray("\xFF\xD3", 2));

    const Refusal Cases[] = {
        {"empty data", QByteArray(), PictureLimit, "empty"},
        {"garbage", QByteArray("this is not a picture at all"), PictureLimit, "Not a JPEG file"},
        {"only the start marker", QByteArray("\xFF\xD8", 2), PictureLimit, "cannot be decoded"},
        {"cut in half", Picture.left(Picture.size() / 2), PictureLimit, "Premature end"},
        {"cut in the header", Picture.left(100), PictureLimit, "cannot be decoded"},
        {"end marker missing", Picture.chopped(2), PictureLimit, "Premature end"},
        {"corrupt scan data", CorruptScan, PictureLimit, "Corrupt JPEG data"},
        {"claims 65000 × 65000", WithDeclaredSize(Picture, 65000, 65000), PictureLimit,
         "65000 × 65000 pixels, larger than the allowed 200 × 150"},
        {"one pixel too wide", Picture, QSize(199, 150), "200 × 150 pixels, larger than the allowed 199 × 150"},
        {"one pixel too high", Picture, QSize(200, 149), "larger than the allowed 200 × 149"},
        {"an invalid limit", Picture, QSize(), "larger than the allowed -1 × -1"},
        {"grey", Fixture("grey.jpg"), PictureLimit, "has 1 component"},
        {"progressive", Fixture("progressive.jpg"), PictureLimit, "progressive"},
    };
    for (const Refusal& Case : Cases) {
        SCOPED_TRACE(Case.Case);
        QString Error;
        testing::internal::CaptureStderr();
        const QImage Image = DecodeJpeg(Case.Data, Case.Limit, Error);
        const std::string Printed = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(Image.isNull());
        EXPECT_TRUE(Error.contains(QString::fromUtf8(Case.ErrorPart))) << Error.toStdString();
        EXPECT_FALSE(Error.contains(QLatin1Char('\n'))) << Error.toStdString();
        EXPECT_EQ(Printed, "") << "libjpeg wrote to stderr";
    }
}

} // namespace
