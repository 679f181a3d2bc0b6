#include "DotFace.h"

#include "FontFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <tuple>

namespace {

// The TrueType faces drawn on a pixel grid that fontconfig lists by family.
struct GridFace
{
    const char* Name;
    const char* Family;
    int PixelSize;
};
constexpr GridFace GridFaces[] = {
    {"misaki-gothic", "MisakiGothic", 8},
    {"misaki-mincho", "MisakiMincho", 8},
};

// A font from a fonts.dir line: "file -foundry-family-weight-slant-setwidth-
// style-pixels-points-resx-resy-spacing-averagewidth-registry-encoding".
bool ReadFontsDirLine(const QString& Folder, const QString& Line, TDotFace& Face)
{
    const int space = Line.indexOf(QLatin1Char(' '));
    if (space <= 0)
        return false;
    const QStringList fields = Line.mid(space + 1).trimmed().split(QLatin1Char('-'));
    if (fields.size() != 15)
        return false;
    const QString registry = fields[13].toLower();
    const bool unicode = (registry == QLatin1String("iso10646") || registry == QLatin1String("iso8859"))
                         && fields[14] == QLatin1String("1");
    const QString weight = fields[3].toLower();
    if (!unicode || fields[4].toLower() != QLatin1String("r")
        || (weight != QLatin1String("medium") && weight != QLatin1String("bold")))
        return false;
    Face.Name = (fields[1] + QLatin1Char('-') + fields[2]).toLower();
    Face.File = Folder + QLatin1Char('/') + Line.left(space);
    Face.PixelSize = fields[7].toInt();
    Face.AverageWidth = fields[12].toInt();
    Face.Bold = weight == QLatin1String("bold");
    return Face.PixelSize > 0 && QFileInfo::exists(Face.File);
}

// Where a face stands among the faces of its height. A Latin letter needs
// five dots of ink and a dot beside it (m, w): Latin faces a cell of six dots
// wide or wider come first, then narrower ones (the half-width Latin of faces
// made for kana and kanji, four dots of ink), then kanji faces, whose cells
// are about as wide as high.
int WidthRank(const TDotFace& Face)
{
    if (Face.AverageWidth >= 8 * Face.PixelSize)
        return 2;
    return Face.AverageWidth >= 60 ? 0 : 1;
}

QList<TDotFace> FindInstalled()
{
    QList<TDotFace> faces;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        QDirIterator folders(data + QStringLiteral("/fonts"), {QStringLiteral("fonts.dir")}, QDir::Files,
                             QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (folders.hasNext()) {
            QFile list(folders.next());
            if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QString folder = QFileInfo(list).absolutePath();
            QTextStream lines(&list);
            lines.readLine();  // the number of fonts
            TDotFace face;
            while (!lines.atEnd())
                if (ReadFontsDirLine(folder, lines.readLine(), face))
                    faces.append(face);
        }
    }
    const QStringList families = QFontDatabase::families();
    for (const GridFace& grid : GridFaces) {
        if (!families.contains(QLatin1String(grid.Family)))
            continue;
        TDotFace face;
        face.Name = QLatin1String(grid.Name);
        face.Family = QLatin1String(grid.Family);
        face.PixelSize = grid.PixelSize;
        face.AverageWidth = 10 * grid.PixelSize;  // a kanji face, with half-width Latin
        faces.append(face);
    }
    // Taller first; at one height in WidthRank's order, narrowest first;
    // then by name.
    std::sort(faces.begin(), faces.end(), [](const TDotFace& a, const TDotFace& b) {
        return std::tuple(b.PixelSize, WidthRank(a), a.AverageWidth, a.Name, a.File)
             < std::tuple(a.PixelSize, WidthRank(b), b.AverageWidth, b.Name, b.File);
    });
    return faces;
}

QString Letters(char16_t First, char16_t Last)
{
    QString letters;
    for (char16_t letter = First; letter <= Last; ++letter)
        letters += QChar(letter);
    return letters;
}

// Each script and the letters a face must have to draw it.
const QList<std::pair<QString, QString>>& ScriptLetters()
{
    static const QList<std::pair<QString, QString>> scripts = {
        {QStringLiteral("Latin"), Letters(u'A', u'Z') + Letters(u'a', u'z')},
        {QStringLiteral("Greek"), Letters(u'Α', u'Ρ') + Letters(u'Σ', u'Ω') + Letters(u'α', u'ω')},
        {QStringLiteral("Cyrillic"), Letters(u'А', u'я')},
        {QStringLiteral("kana"), Letters(u'ぁ', u'ん') + Letters(u'ァ', u'ヶ')},
        {QStringLiteral("kanji"), QStringLiteral("一右雨円王音下火花貝学気九休玉金空月犬見五口校左三山子四糸字耳七車手十出女小"
                                                 "上森人水正生青夕石赤千川先早草足村大男竹中虫町天田土二日入年白八百文木本名目立力林六")},
        {QStringLiteral("Hangul"), QStringLiteral("가나다라마바사아자차카타파하한국어글")},
    };
    return scripts;
}

bool HasName(const TDotFace& Face, const QString& Name)
{
    const QString name = Name.toLower();
    return Face.Name == name || Face.Name.section(QLatin1Char('-'), 1) == name;
}

} // namespace

QRawFont TDotFace::Load() const
{
    if (!File.isEmpty()) {
        QString error;
        return TFontFile::Load(File, PixelSize, error);
    }
    QFont font(Family);
    font.setPixelSize(PixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return QRawFont::fromFont(font);
}

QStringList TDotFace::Scripts() const
{
    const QRawFont face = Load();
    QStringList scripts;
    for (const auto& [script, letters] : ScriptLetters())
        if (face.isValid() && std::all_of(letters.cbegin(), letters.cend(), [&face](QChar letter) { return face.supportsCharacter(letter); }))
            scripts.append(script);
    return scripts;
}

const QList<TDotFace>& TDotFace::Installed()
{
    static const QList<TDotFace> faces = FindInstalled();
    return faces;
}

QList<TDotFace> TDotFace::ForRows(int Rows, bool Bold, const QString& Name)
{
    QList<TDotFace> candidates;
    for (const TDotFace& face : Installed())
        if (face.Bold == Bold && (Name.isEmpty() || HasName(face, Name)))
            candidates.append(face);
    if (candidates.isEmpty())
        return candidates;
    // Installed() lists taller faces first: the first that fits sets the size.
    const auto fits = std::find_if(candidates.cbegin(), candidates.cend(),
                                   [Rows](const TDotFace& face) { return face.PixelSize <= Rows; });
    if (fits == candidates.cend() && Name.isEmpty())
        return {};
    const int tallest = fits != candidates.cend() ? fits->PixelSize : candidates.last().PixelSize;
    // Unnamed faces may be up to two dots shorter than the rows; a named
    // family comes in the one size chosen.
    const int shortest = Name.isEmpty() ? Rows - 2 : tallest;
    QList<TDotFace> faces;
    for (const TDotFace& face : candidates)
        if (face.PixelSize <= tallest && face.PixelSize >= shortest)
            faces.append(face);
    return faces;
}

bool TDotFace::IsDotName(const QString& Name)
{
    return std::any_of(Installed().cbegin(), Installed().cend(),
                       [&Name](const TDotFace& face) { return HasName(face, Name); });
}
