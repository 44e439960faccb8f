#pragma once
// Pictures of what the demonstration shows: the main window's client area or the stage, as a
// .bmp file (every build) or a .png file (the build with Qt).

#include <string>

#include "apps/probe/Session.h"

// what: "window" or "stage"; the file's ending says the format. Throws ScriptError for
// anything else, a closed main window or a file that cannot be written.
void dump(Session& session, const std::string& what, const std::string& file);
