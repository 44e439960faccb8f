#pragma once
// Runs the demonstration on the headless window system, driven by a script: it plays the
// window system's part (creating the window, delivering clicks, keys and timer events) and
// reads state. It never carries out a procedure of the demonstration itself.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/numeric/Random.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "windows/Program.h"

class Probe {
public:
    enum Status { kFinished = 0, kScriptError = 2, kRuntimeError = 3 };

    // scriptName names the script in error messages; defaultFolder is where ball.bmp is read
    // unless the script says `folder`.
    Probe(std::string scriptName, std::string defaultFolder, std::ostream& out, std::ostream& err);
    ~Probe();

    // Runs every line; stops at the first error or when the program ends.
    Status run(std::istream& script);

private:
    struct ScriptError {
        std::string message;
    };

    void command(const std::vector<std::string>& words, const std::string& line);
    void printState();
    void dump(const std::string& what, const std::string& file);
    platform::headless::HeadlessForm& mainWindow();
    void requireLoaded();

    std::string m_scriptName;
    std::ostream& m_out;
    std::ostream& m_err;
    platform::FixedScreen m_screen{19200, 12000, 15, 15};
    platform::headless::Decoration m_frame;
    std::string m_folder;
    numeric::Random m_random;
    std::unique_ptr<platform::headless::HeadlessWindowSystem> m_system;
    std::unique_ptr<Program> m_program;
    platform::headless::HeadlessForm* m_window = nullptr;  // kept after unload, for state
};
