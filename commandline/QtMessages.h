#pragma once

// Drops Qt's own messages (a warning about an unset runtime directory, say),
// so that stderr holds only the program's own lines. A fatal message, which
// ends the program, is still said on one line after ProgramName. Call it
// before the application object is made.
void SilenceQtMessages(const char* ProgramName);
