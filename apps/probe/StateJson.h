#pragma once
// The whole state of the demonstration under the probe as one line of JSON: screen, window,
// Form1's members, timer, menu, ball sheet, balls, dialog and the count of live blit objects.

#include <string>

#include "apps/probe/Session.h"

// The session must be loaded.
std::string stateJson(Session& session);
