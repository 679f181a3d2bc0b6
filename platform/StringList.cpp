#include "StringList.h"

#include <stdexcept>
#include <string>

TStringList::TStringList(const QStringList& Lines)
    : FLines(Lines)
{
}

int TStringList::Count() const { return FLines.size(); }

QString TStringList::Strings(int Index) const
{
    CheckIndex(Index, Count() - 1);
    return FLines.at(Index);
}

void TStringList::Add(const QString& S)
{
    FLines.append(S);
    Changed();
}

void TStringList::Insert(int Index, const QString& S)
{
    CheckIndex(Index, Count());
    FLines.insert(Index, S);
    Changed();
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index, Count() - 1);
    FLines.removeAt(Index);
    Changed();
}

void TStringList::Clear()
{
    if (FLines.isEmpty())
        return;
    FLines.clear();
    Changed();
}

void TStringList::Assign(const TStrings& Source)
{
    // Copied aside first, so that a list assigned to itself keeps its lines.
    QStringList lines;
    lines.reserve(Source.Count());
    for (int i = 0; i < Source.Count(); ++i)
        lines.append(Source.Strings(i));
    if (lines == FLines)
        return;
    FLines = std::move(lines);
    Changed();
}

void TStringList::Changed()
{
    if (const auto handler = OnChange)
        handler();
}

void TStringList::CheckIndex(int Index, int Limit) const
{
    if (Index < 0 || Index > Limit)
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}
