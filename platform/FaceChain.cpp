#include "FaceChain.h"

#include "DotFace.h"
#include "ErrorReport.h"
#include "FontFile.h"

#include <QCache>
#include <QCoreApplication>
#include <memory>

namespace {

// The board's own face, by the Windows names it was made with: those faces
// were drawn from bitmaps at a sign's sizes, so the dot faces installed come
// before the outline. IPAPGothic named by its own name is that face alone.
bool IsBoardGothic(const QString& Name)
{
    static const QStringList names = {
        QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
    };
    return names.contains(Name);
}

bool IsFontFile(const QString& Name)
{
    return Name.contains(QLatin1Char('/'));
}

int CellOf(const QRawFont& Face)
{
    return qRound(Face.ascent()) + qRound(Face.descent());
}

// A font file at the cell height: a bitmap face comes at its own size, an
// outline face at the em size that gives the cell. Invalid, with Error set,
// when the file cannot be used.
QRawFont LoadFile(const QString& Path, int Cell, QString& Error)
{
    const QRawFont face = TFontFile::Load(Path, Cell, Error);
    if (!face.isValid() || CellOf(face) == Cell || CellOf(face) == 0)
        return face;
    QRawFont scaled = face;
    scaled.setPixelSize(face.pixelSize() * Cell / CellOf(face));
    return qAbs(CellOf(scaled) - Cell) < qAbs(CellOf(face) - Cell) ? scaled : face;
}

// Scripts whose characters stand side by side as they are, without shaping,
// joining or right-to-left order: the scripts a dot face can draw alone.
bool NeedsNoShaping(char32_t Character)
{
    switch (QChar::script(Character)) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return QChar::category(Character) != QChar::Other_Control
            && QChar::direction(Character) != QChar::DirR && QChar::direction(Character) != QChar::DirAL;
    default:
        return false;
    }
}

// Whether Test holds for every character (code point) of Cluster.
template <typename Predicate>
bool AllCharacters(QStringView Cluster, Predicate Test)
{
    for (qsizetype index = 0; index < Cluster.size(); ++index) {
        char32_t character = Cluster[index].unicode();
        if (QChar::isHighSurrogate(character) && index + 1 < Cluster.size()
            && Cluster[index + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(Cluster[index], Cluster[index + 1]);
            ++index;
        }
        if (!Test(character))
            return false;
    }
    return true;
}

} // namespace

TFaceChain::TFaceChain(const TFont& Font)
{
    FOutline.Assign(Font);
    if (IsFontFile(Font.Name())) {
        QString error;
        const QRawFont file = LoadFile(Font.Name(), Font.CellHeight(), error);
        if (file.isValid()) {
            FDotFaces.append(file);
        } else {
            ApplicationShowError(QStringLiteral("font file '%1' not used (%2): the lines are drawn in the default faces")
                                     .arg(Font.Name(), error));
            FOutline.SetName(TFont().Name());
        }
    }
    FCellHeight = FOutline.CellHeight();
    const QString name = FOutline.Name();
    const bool bold = Font.Style() & fsBold;
    const bool named = IsFontFile(name) || TDotFace::IsDotName(name);
    if (named && !IsFontFile(name))
        for (const TDotFace& face : TDotFace::ForRows(FCellHeight, bold, name))
            FWaiting.append({face, false});
    // The faces found for the rows must fit them: some fonts.dir sizes leave
    // out the leading that the face's own ascent and descent take.
    if (named || IsBoardGothic(name))
        for (const TDotFace& face : TDotFace::ForRows(FCellHeight, bold))
            FWaiting.append({face, true});
    // A face is loaded when a character is first looked for in it: the faces
    // after the first are fallbacks that most lines never reach, and a large
    // one (GNU Unifont) holds megabytes. The first sets the baseline.
    HasFace(0);

    if (FDotFaces.isEmpty()) {
        FBaseline = FOutline.Ascent();
    } else {
        const QRawFont& first = FDotFaces.first();
        const int cell = CellOf(first);
        // A shorter face stands in the middle of the rows; a taller one is cut at the bottom.
        FBaseline = qMax(0, (FCellHeight - cell) / 2) + qRound(first.ascent());
        if (named)
            FOutline.SetName(QStringLiteral("IPAPGothic"));
        FOutline.SetHeight(qMin(cell, FCellHeight));
    }
    FOutlineRaw = FOutline.ToRawFont();
}

std::shared_ptr<const TFaceChain> TFaceChain::Of(const TFont& Font)
{
    // Faces hold font engines, which must go before the application does.
    static QCache<QString, std::shared_ptr<const TFaceChain>> chains(CachedChains);
    if (chains.isEmpty())
        qAddPostRoutine([] { chains.clear(); });
    // A font file is the same file however its path is spelled.
    const QString file = IsFontFile(Font.Name()) ? TFontFile::Identity(Font.Name()) : QString();
    const QString face = file.isEmpty() ? QStringLiteral("name ") + Font.Name() : QStringLiteral("file ") + file;
    const QString key = QStringLiteral("%1\n%2/%3").arg(face).arg(Font.Height()).arg(Font.Style());
    if (const std::shared_ptr<const TFaceChain>* chain = chains.object(key))
        return *chain;
    std::shared_ptr<const TFaceChain> chain(new TFaceChain(Font));
    chains.insert(key, new std::shared_ptr<const TFaceChain>(chain));
    return chain;
}

bool TFaceChain::LoadNextFace() const
{
    if (FWaiting.isEmpty())
        return false;
    const WaitingFace waiting = FWaiting.takeFirst();
    const QRawFont face = waiting.Face.Load();
    if (face.isValid() && (!waiting.MustFit || CellOf(face) <= FCellHeight))
        FDotFaces.append(face);
    return true;
}

bool TFaceChain::HasFace(qsizetype Index) const
{
    while (Index >= FDotFaces.size() && LoadNextFace()) {
    }
    return Index < FDotFaces.size();
}

const QList<QRawFont>& TFaceChain::DotFaces() const
{
    while (LoadNextFace()) {
    }
    return FDotFaces;
}

const QRawFont& TFaceChain::DotFace(int Index) const { return FDotFaces[Index]; }

bool TFaceChain::HasDotFaces() const { return !FDotFaces.isEmpty(); }

const TFont& TFaceChain::Outline() const { return FOutline; }

int TFaceChain::FaceOf(QStringView Cluster) const
{
    if (AllCharacters(Cluster, NeedsNoShaping))
        for (qsizetype face = 0; HasFace(face); ++face)
            if (AllCharacters(Cluster, [&](char32_t character) { return FDotFaces[face].supportsCharacter(character); }))
                return int(face);
    const bool inOutline = AllCharacters(Cluster, [this](char32_t character) { return FOutlineRaw.supportsCharacter(character); });
    return inOutline ? OutlineFace : OtherFace;
}

int TFaceChain::Baseline() const { return FBaseline; }

int TFaceChain::CellHeight() const { return FCellHeight; }
