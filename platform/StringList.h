#pragma once

#include "Strings.h"

#include <QStringList>

// An unsorted list of lines held in memory.
class TStringList : public TStrings
{
public:
    TStringList() = default;
    explicit TStringList(const QStringList& Lines);

    int Count() const override;
    QString Strings(int Index) const override;
    void Add(const QString& S) override;
    void Insert(int Index, const QString& S) override;
    void Delete(int Index) override;
    void Clear() override;
    void Assign(const TStrings& Source) override;

private:
    void CheckIndex(int Index, int Limit) const;

    QStringList FLines;
};
