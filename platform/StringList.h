#pragma once

#include "DotPlatformExport.h"
#include "Strings.h"

#include <QStringList>
#include <functional>

/// An unsorted list of lines held in memory.
class DOTPLATFORM_EXPORT TStringList : public TStrings
{
public:
    TStringList() = default;
    /// A list holding a copy of \a Lines.
    explicit TStringList(const QStringList& Lines);

    int Count() const override;
    QString Strings(int Index) const override;
    void Add(const QString& S) override;
    void Insert(int Index, const QString& S) override;
    void Delete(int Index) override;
    void Clear() override;
    void Assign(const TStrings& Source) override;

    /// Runs after every change of the lines; an Assign or Clear that leaves
    /// them as they were is no change.
    std::function<void()> OnChange;

private:
    void Changed();

    void CheckIndex(int Index, int Limit) const;

    QStringList FLines;
};
