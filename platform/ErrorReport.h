#pragma once

#include "DotPlatformExport.h"

// The application's error report. Call it inside a catch block: it writes
// one line naming the exception that is being handled to stderr and returns,
// so the program keeps running.
DOTPLATFORM_EXPORT void ApplicationHandleException() noexcept;
