/*
 * Walks a string one code point at a time, pairing surrogates through CharacterAt. IsValid stops
 * at the first refused character. Shown copies accepted characters as they are and writes each
 * UTF-16 unit of a refused one as an escape.
 */
#include "MqttString.h"

#include <utility>

namespace MqttString {

namespace {

// The character that starts at Index and the UTF-16 units it takes; a lone
// half of a surrogate pair stands for itself.
std::pair<char32_t, qsizetype> CharacterAt(const QString& Text, qsizetype Index)
{
    const QChar unit = Text.at(Index);
    if (unit.isHighSurrogate() && Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, Text.at(Index + 1)), 2};
    return {unit.unicode(), 1};
}

// Refuses control characters (category Cc, which includes U+0000), noncharacters such as U+FFFE,
// and lone surrogate halves, which CharacterAt passes through as themselves.
bool IsRefused(char32_t Character)
{
    return QChar::category(Character) == QChar::Other_Control || QChar::isNonCharacter(Character)
        || QChar::isSurrogate(Character);
}

} // namespace

bool IsValid(const QString& Text)
{
    for (qsizetype index = 0; index < Text.size();) {
        const auto [character, length] = CharacterAt(Text, index);
        if (IsRefused(character))
            return false;
        index += length;
    }
    return true;
}

QString Shown(const QString& Text)
{
    QString shown;
    for (qsizetype index = 0; index < Text.size();) {
        const auto [character, length] = CharacterAt(Text, index);
        const QString units = Text.mid(index, length);
        if (!IsRefused(character))
            shown += units;
        else
            for (const QChar unit : units)
                shown += QStringLiteral("\\u") + QString::number(unit.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        index += length;
    }
    return shown;
}

} // namespace MqttString
