#pragma once
// Runs the demonstration on the headless window system, driven by a script: it plays the
// window system's part (creating the window, delivering clicks, keys and timer events) and
// reads state. It never carries out a procedure of the demonstration itself.

#include <iosfwd>
#include <string>

#include "apps/probe/Session.h"

class Probe {
public:
    enum Status { kFinished = 0, kScriptError = 2, kRuntimeError = 3 };

    // scriptName names the script in error messages; defaultFolder is where ball.bmp is read
    // unless the script says `folder`.
    Probe(std::string scriptName, std::string defaultFolder, std::ostream& out, std::ostream& err);

    // Runs every line; stops at the first error or when the program ends.
    Status run(std::istream& script);

private:
    std::string m_scriptName;
    std::ostream& m_out;
    std::ostream& m_err;
    Session m_session;
};
