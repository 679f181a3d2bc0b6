#pragma once

#include "DotPlatformExport.h"

#include <QString>

/// \file
/// The application's error report: one line on stderr an error, after which
/// the program keeps running.

/// The application's error report. Call it inside a catch block: it writes
/// one line naming the exception that is being handled to stderr and returns,
/// so the program keeps running.
DOTPLATFORM_EXPORT void ApplicationHandleException() noexcept;

/// Writes Message to the application's error report as one line, for an error
/// that the program works around: it goes on.
DOTPLATFORM_EXPORT void ApplicationShowError(const QString& Message) noexcept;
