#include "DotFace.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>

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
    // Taller first; at one height Latin faces before kanji faces; then by name.
    std::sort(faces.begin(), faces.end(), [](const TDotFace& a, const TDotFace& b) {
        return std::tie(b.PixelSize, a.AverageWidth, a.Name, a.File)
             < std::tie(a.PixelSize, b.AverageWidth, b.Name, b.File);
    });
    return faces;
}

bool HasName(const TDotFace& Face, const QString& Name)
{
    const QString name = Name.toLower();
    return Face.Name == name || Face.Name.section(QLatin1Char('-'), 1) == name;
}

} // namespace

QRawFont TDotFace::Load() const
{
    if (!File.isEmpty())
        return QRawFont(File, PixelSize);
    QFont font(Family);
    font.setPixelSize(PixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return QRawFont::fromFont(font);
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
