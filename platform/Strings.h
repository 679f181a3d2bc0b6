#pragma once

#include "DotPlatformExport.h"

#include <QString>

// An ordered list of lines. Index errors throw std::out_of_range.
class DOTPLATFORM_EXPORT TStrings
{
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual QString Strings(int Index) const = 0;
    virtual void Add(const QString& S) = 0;
    virtual void Insert(int Index, const QString& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    // Replaces every line by a copy of Source's lines, in one step.
    virtual void Assign(const TStrings& Source) = 0;
};
