#include "Font.h"

#include <QCache>
#include <QHash>

namespace {

// The Windows Japanese faces are not on Linux; IPA's faces were made to the
// same metrics.
QString InstalledFace(const QString& name)
{
    static const QHash<QString, QString> faces = {
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
    };
    return faces.value(name, name);
}

constexpr int DefaultPixelSize = 12;

QFont FaceFont(const TFont& font)
{
    QFont face(InstalledFace(font.Name()));
    face.setBold(font.Style() & fsBold);
    face.setItalic(font.Style() & fsItalic);
    face.setUnderline(font.Style() & fsUnderline);
    face.setStrikeOut(font.Style() & fsStrikeOut);
    // Whole pixels, as on an LED sign: no grey edges, strokes fitted to the grid.
    face.setStyleStrategy(QFont::NoAntialias);
    face.setHintingPreference(QFont::PreferFullHinting);
    face.setPixelSize(DefaultPixelSize);
    return face;
}

int CellHeight(const QRawFont& raw)
{
    return qRound(raw.ascent()) + qRound(raw.descent());
}

// The smallest em size whose cell is `cell` pixels high. Ascent and descent
// round separately, so whole sizes skip some cells; fractional ones reach them.
qreal PixelSizeForCell(const QFont& face, int cell)
{
    // The sizes found last, a few hundred bytes each.
    static QCache<QString, qreal> known(256);
    const QString key = face.key() + QLatin1Char('/') + QString::number(cell);
    if (const qreal* found = known.object(key))
        return *found;

    QRawFont raw = QRawFont::fromFont(face);
    qreal low = cell * 0.25;  // its cell is lower than `cell`
    qreal high = cell * 2.0;  // its cell is at least `cell`
    for (int step = 0; step < 24 && raw.isValid(); ++step) {
        const qreal middle = (low + high) / 2;
        raw.setPixelSize(middle);
        if (CellHeight(raw) < cell)
            low = middle;
        else
            high = middle;
    }
    known.insert(key, new qreal(high));
    return high;
}

} // namespace

QString TFont::Name() const { return FName; }

void TFont::SetName(const QString& Value)
{
    if (Value == FName)
        return;
    FName = Value;
    Changed();
}

int TFont::Height() const { return FHeight; }

void TFont::SetHeight(int Value)
{
    if (Value == FHeight)
        return;
    FHeight = Value;
    Changed();
}

int TFont::Charset() const { return FCharset; }

void TFont::SetCharset(int Value)
{
    if (Value == FCharset)
        return;
    FCharset = Value;
    Changed();
}

TColor TFont::Color() const { return FColor; }

void TFont::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

TFontStyles TFont::Style() const { return FStyle; }

void TFont::SetStyle(TFontStyles Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Changed();
}

void TFont::Assign(const TFont& Source)
{
    if (&Source == this)
        return;
    FName = Source.FName;
    FHeight = Source.FHeight;
    FCharset = Source.FCharset;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Changed();
}

void TFont::Assign(const QFont& Source)
{
    FName = Source.family();
    const QFontInfo info(Source);
    FHeight = -info.pixelSize();
    FStyle = (Source.bold() ? fsBold : 0) | (Source.italic() ? fsItalic : 0)
           | (Source.underline() ? fsUnderline : 0) | (Source.strikeOut() ? fsStrikeOut : 0);
    Changed();
}

qreal TFont::PixelSize() const
{
    if (FHeight > 0)
        return PixelSizeForCell(FaceFont(*this), FHeight);
    return FHeight < 0 ? -FHeight : DefaultPixelSize;
}

int TFont::Ascent() const
{
    return qRound(ToRawFont().ascent());
}

int TFont::CellHeight() const
{
    return ::CellHeight(ToRawFont());
}

QFont TFont::ToQFont() const
{
    QFont font = FaceFont(*this);
    font.setPixelSize(qMax(1, qRound(PixelSize())));
    return font;
}

QRawFont TFont::ToRawFont() const
{
    QRawFont raw = QRawFont::fromFont(FaceFont(*this));
    raw.setPixelSize(PixelSize());
    return raw;
}

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}
