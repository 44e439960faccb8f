#pragma once
// What a probe script acts on: the settings that come before `load`, then the headless window
// system and the demonstration running on it.

#include <memory>
#include <string>
#include <utility>

#include "platform/numeric/Random.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "windows/Program.h"

class Session {
public:
    explicit Session(std::string defaultFolder) : folder(std::move(defaultFolder)) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes the window system from the settings and starts the demonstration on it.
    void load();
    bool loaded() const { return m_system != nullptr; }
    // Each of these stops the script with its reason when there is nothing to act on.
    void requireLoaded() const;
    platform::headless::HeadlessWindowSystem& system();
    Program& program();
    // The main window, also after it has been closed: for state.
    platform::headless::HeadlessForm& window();
    // The main window while it is open.
    platform::headless::HeadlessForm& mainWindow();

    // The settings `load` uses.
    platform::FixedScreen screen{19200, 12000, 15, 15};
    platform::headless::Decoration frame;
    std::string folder;
    numeric::Random random;

private:
    std::unique_ptr<platform::headless::HeadlessWindowSystem> m_system;
    std::unique_ptr<Program> m_program;
    platform::headless::HeadlessForm* m_window = nullptr;  // kept after unload, for state
};
