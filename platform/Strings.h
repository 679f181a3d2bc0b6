#pragma once

#include "DotPlatformExport.h"

#include <QString>

/// An ordered list of lines. Index errors throw std::out_of_range.
class DOTPLATFORM_EXPORT TStrings
{
public:
    virtual ~TStrings() = default;

    /// The number of lines.
    virtual int Count() const = 0;
    /// Line \a Index, 0 to Count() - 1.
    virtual QString Strings(int Index) const = 0;
    /// Appends \a S as the last line.
    virtual void Add(const QString& S) = 0;
    /// Inserts \a S as line \a Index, 0 to Count().
    virtual void Insert(int Index, const QString& S) = 0;
    /// Removes line \a Index.
    virtual void Delete(int Index) = 0;
    /// Removes every line.
    virtual void Clear() = 0;
    /// Replaces every line by a copy of Source's lines, in one step.
    virtual void Assign(const TStrings& Source) = 0;
};
